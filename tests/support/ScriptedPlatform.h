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
    // Expects a message that begins with `start`, such as one that ends with a system error.
    void expectMessageStarting(const QString &start) { m_expectedStarts << start; }
    void answerNext(bool yes) { m_answers << yes; }

    void message(QWidget *parent, const QString &text) override;
    bool question(QWidget *parent, const QString &text, bool defaultYes) override;
    void beep() override { ++beeps; }
    void quit(int status) override { quitStatus = status; }
    bool openUrl(const QUrl &url) override
    {
        opened << url;
        return !browserFails;
    }
    // The colour picker answers from answerColour(); nothing means the user cancelled.
    void answerColour(std::optional<QColor> colour) { m_colours << colour; }
    std::optional<QColor> pickColour(QWidget *parent, const QString &prompt,
                                     const QColor &start) override;
    // The save dialog answers from answerSave(); an empty path means the user cancelled.
    void answerSave(const QString &path) { m_savePaths << path; }
    QString saveFileName(QWidget *parent, const QString &typeName,
                         const QString &proposedName) override;

    QStringList messages;  // every message text, in order
    QStringList questions; // every question text, in order
    QList<bool> questionDefaults;
    // Runs while a question is open, as events would in a modal dialog's loop.
    std::function<void()> whileAsking;
    QList<QUrl> opened;
    bool browserFails = false; // openUrl() reports that no browser took the address
    QStringList colourPrompts;
    QList<QColor> colourStarts;
    QStringList saveTypes;     // the file-type name of every save dialog
    QStringList saveProposals; // the proposed file name of every save dialog
    std::optional<int> quitStatus;
    int beeps = 0;

private:
    QStringList m_expected;
    QStringList m_expectedStarts;
    QList<bool> m_answers;
    QList<std::optional<QColor>> m_colours;
    QStringList m_savePaths;
};
