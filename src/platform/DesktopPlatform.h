#pragma once

#include "Platform.h"

// The platform as the user sees it: Qt message boxes, the system beep and browser.
class DesktopPlatform : public Platform
{
public:
    void message(QWidget *parent, const QString &text) override;
    bool question(QWidget *parent, const QString &text, bool defaultYes) override;
    void beep() override;
    void quit(int status) override;
    bool openUrl(const QUrl &url) override;
    std::optional<QColor> pickColour(QWidget *parent, const QString &prompt,
                                     const QColor &start) override;
    QString saveFileName(QWidget *parent, const QString &typeName,
                         const QString &proposedName) override;
};
