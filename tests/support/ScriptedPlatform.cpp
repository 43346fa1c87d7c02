/*
 * Test double for the Platform interface. Instead of showing dialogs, it records each prompt in
 * public lists and answers from queues that tests fill in advance. It fails the running test
 * through QTest::qFail when a message is unexpected or a queue is empty. install and uninstall
 * swap it in and out of Platform, keeping aside the platform that was present before the first
 * install.
 */
#include "ScriptedPlatform.h"

#include "TestEnvironment.h"

#include <QTest>

namespace
{
// A function-local static keeps the replaced platform across installs within the process.
std::unique_ptr<Platform> &previous()
{
    static std::unique_ptr<Platform> platform;
    return platform;
}
} // namespace

ScriptedPlatform::ScriptedPlatform() = default;
ScriptedPlatform::~ScriptedPlatform() = default;

ScriptedPlatform *ScriptedPlatform::install()
{
    auto platform = std::make_unique<ScriptedPlatform>();
    ScriptedPlatform *raw = platform.get();
    std::unique_ptr<Platform> replaced = Platform::install(std::move(platform));
    // Only the platform replaced by the first install is kept; a later install replaces one double
    // with another, and the old one is destroyed with replaced.
    if (!previous())
        previous() = std::move(replaced);
    return raw;
}

void ScriptedPlatform::uninstall()
{
    // Windows left open could put a real dialog up once the double is gone.
    TestEnvironment::closeAllWindows();
    // Moving out leaves previous() null, so the next install saves whatever it replaces again.
    if (previous())
        Platform::install(std::move(previous()));
}

void ScriptedPlatform::message(QWidget *, const QString &text)
{
    // The text is recorded before the checks, so even an unexpected message appears in messages.
    messages << text;
    // Exact expectations are tried before prefix ones, and each expectation is consumed by a
    // single matching message.
    if (m_expected.removeOne(text))
        return;
    for (qsizetype i = 0; i < m_expectedStarts.size(); ++i) {
        if (text.startsWith(m_expectedStarts.at(i))) {
            m_expectedStarts.removeAt(i);
            return;
        }
    }
    // qFail records the failure and returns, so the caller carries on as if the message were
    // shown.
    QTest::qFail(qPrintable(QStringLiteral("Unexpected message: ") + text), __FILE__, __LINE__);
}

std::optional<QColor> ScriptedPlatform::pickColour(QWidget *, const QString &prompt,
                                                   const QColor &start)
{
    colourPrompts << prompt;
    colourStarts << start;
    // The prompt is recorded even when no colour is queued; in that case the test fails and
    // nullopt is returned.
    if (m_colours.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("Unanswered colour picker: ") + prompt), __FILE__,
                     __LINE__);
        return std::nullopt;
    }
    return m_colours.takeFirst();
}

QString ScriptedPlatform::saveFileName(QWidget *, const QString &typeName,
                                       const QString &proposedName)
{
    saveTypes << typeName;
    saveProposals << proposedName;
    if (m_savePaths.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("Unanswered save dialog: ") + proposedName),
                     __FILE__, __LINE__);
        return {};
    }
    return m_savePaths.takeFirst();
}

bool ScriptedPlatform::question(QWidget *, const QString &text, bool defaultYes)
{
    questions << text;
    questionDefaults << defaultYes;
    // whileAsking runs once while the question is open; it is cleared before the call, so a
    // question asked from inside it does not run it again.
    if (whileAsking)
        std::exchange(whileAsking, nullptr)();
    if (m_answers.isEmpty()) {
        QTest::qFail(qPrintable(QStringLiteral("Unanswered question: ") + text), __FILE__,
                     __LINE__);
        return false;
    }
    // Answers are consumed in the order they were queued.
    return m_answers.takeFirst();
}
