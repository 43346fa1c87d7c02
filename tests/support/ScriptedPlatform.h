#pragma once

#include "platform/Platform.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// A platform double: records every message and question, answers questions from a script,
// and fails the running test on a message it was not told to expect. It installs itself for
// its lifetime.
class ScriptedPlatform : public Platform
{
public:
    ScriptedPlatform();
    ~ScriptedPlatform() override;

    // Creates a double and installs it; the returned pointer stays valid until uninstall().
    static ScriptedPlatform *install();
    // Closes every window, then puts the previous platform back.
    static void uninstall();

    void expectMessage(const QString &text) { m_expected << text; }
    void answerNext(bool yes) { m_answers << yes; }

    void message(QWidget *parent, const QString &text) override;
    bool question(QWidget *parent, const QString &text, bool defaultYes) override;
    void beep() override { ++beeps; }
    void quit(int status) override { quitStatus = status; }
    void openUrl(const QUrl &url) override { opened << url; }

    QStringList messages;  // every message text, in order
    QStringList questions; // every question text, in order
    QList<bool> questionDefaults;
    // Runs while a question is open, as events would in a modal dialog's loop.
    std::function<void()> whileAsking;
    QList<QUrl> opened;
    std::optional<int> quitStatus;
    int beeps = 0;

private:
    QStringList m_expected;
    QList<bool> m_answers;
};
