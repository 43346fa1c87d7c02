/*
 * Builds and takes down the whole-program fixture and provides two helpers for tests. The
 * constructor installs the scripted platform first, seeds a database in a fresh folder, and only
 * then creates App on that folder, followed by the loopback server.
 */
#include "AppFixture.h"

#include "RankReplies.h"
#include "ScriptedHttpServer.h"
#include "ScriptedPlatform.h"
#include "TestEnvironment.h"
#include "app/App.h"
#include "mainwindow/Main.h"
#include "mainwindow/SiteListModel.h"
#include "platform/Endpoints.h"

AppFixture::AppFixture()
    : m_platform(ScriptedPlatform::install()), m_env(std::make_unique<TestEnvironment>())
{
    m_env->createDatabase();
    m_app = std::make_unique<App>(m_env->folder());
    m_server = std::make_unique<ScriptedHttpServer>();
}

// Windows close while the program and server still exist, and the scripted platform is removed
// only after everything that could use it is gone.
AppFixture::~AppFixture()
{
    TestEnvironment::closeAllWindows();
    m_server.reset();
    m_app.reset();
    m_env.reset();
    ScriptedPlatform::uninstall();
}

// siteOf yields an empty domain for any target that is not a rank request, and such a request
// still gets a 200 reply.
void AppFixture::answerEveryRank(qint64 rank)
{
    m_server->setScript([rank](const QByteArray &target) {
        return ScriptedHttpServer::Reply{200, "text/xml",
                                         RankReplies::known(RankReplies::siteOf(target), rank)};
    });
    Endpoints::setRankService(m_server->base());
}

// Reads the rows through the model at call time, so the result reflects the list as it is now.
QStringList AppFixture::column(const Main &main, int column)
{
    QStringList cells;
    for (int row = 0; row < main.siteModel()->rowCount(); ++row)
        cells << main.siteModel()->cell(row, column);
    return cells;
}
