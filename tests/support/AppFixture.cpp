#include "AppFixture.h"

#include "ScriptedHttpServer.h"
#include "ScriptedPlatform.h"
#include "TestEnvironment.h"
#include "app/App.h"

AppFixture::AppFixture()
    : m_platform(ScriptedPlatform::install()), m_env(std::make_unique<TestEnvironment>())
{
    m_env->createDatabase();
    m_app = std::make_unique<App>(m_env->folder());
    m_server = std::make_unique<ScriptedHttpServer>();
}

AppFixture::~AppFixture()
{
    TestEnvironment::closeAllWindows();
    m_server.reset();
    m_app.reset();
    m_env.reset();
    ScriptedPlatform::uninstall();
}
