#pragma once

#include <QStringList>

#include <memory>

class App;
class Main;
class ScriptedHttpServer;
class ScriptedPlatform;
class TestEnvironment;

// A whole program for one test: the scripted platform, a fresh folder with a seeded database,
// the application object and a loopback server. It is taken down in the order the windows
// need: windows first, then the server, the program, its folder and the platform.
class AppFixture
{
public:
    AppFixture();
    ~AppFixture();
    AppFixture(const AppFixture &) = delete;
    AppFixture &operator=(const AppFixture &) = delete;

    ScriptedPlatform *platform() const { return m_platform; }
    TestEnvironment *environment() const { return m_env.get(); }
    App *app() const { return m_app.get(); }
    ScriptedHttpServer *server() const { return m_server.get(); }

    // Points the rank service at the loopback server and answers every rank request with this
    // rank for the site asked about.
    void answerEveryRank(qint64 rank);
    // One column of the main window's site list, top to bottom.
    static QStringList column(const Main &main, int column);

private:
    ScriptedPlatform *m_platform = nullptr;
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<App> m_app;
    std::unique_ptr<ScriptedHttpServer> m_server;
};
