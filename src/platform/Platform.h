#pragma once

#include <QColor>
#include <QString>

#include <memory>
#include <optional>

class QWidget;
class QUrl;

// The few services that put something in front of the user or end the process. The program
// installs DesktopPlatform; tests install a scripted double so that no dialog ever blocks.
class Platform
{
public:
    virtual ~Platform() = default;

    // A message box with an OK button.
    virtual void message(QWidget *parent, const QString &text) = 0;
    // A question with Yes and No buttons; true means Yes.
    virtual bool question(QWidget *parent, const QString &text, bool defaultYes) = 0;
    virtual void beep() = 0;
    // Closes every window and ends the event loop with the given exit status.
    virtual void quit(int status) = 0;
    // Opens an address in the default web browser; false when no browser took it.
    virtual bool openUrl(const QUrl &url) = 0;
    // The colour picker: the confirmed colour, or nothing when the user cancelled.
    virtual std::optional<QColor> pickColour(QWidget *parent, const QString &prompt,
                                             const QColor &start) = 0;
    // The save-file dialog for a file of the given type: the chosen path, or an empty string
    // when the user cancelled.
    virtual QString saveFileName(QWidget *parent, const QString &typeName,
                                 const QString &proposedName) = 0;

    static Platform &instance();
    // Replaces the platform in use; returns the one it replaced.
    static std::unique_ptr<Platform> install(std::unique_ptr<Platform> platform);
};
