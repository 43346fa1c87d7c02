#include "DesktopPlatform.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

namespace
{
const QString kTitle = QStringLiteral("Tallyhawk");
}

void DesktopPlatform::message(QWidget *parent, const QString &text)
{
    QMessageBox::information(parent, kTitle, text);
}

bool DesktopPlatform::question(QWidget *parent, const QString &text, bool defaultYes)
{
    const auto answer =
        QMessageBox::question(parent, kTitle, text, QMessageBox::Yes | QMessageBox::No,
                              defaultYes ? QMessageBox::Yes : QMessageBox::No);
    return answer == QMessageBox::Yes;
}

void DesktopPlatform::beep()
{
    QApplication::beep();
}

void DesktopPlatform::quit(int status)
{
    QApplication::closeAllWindows();
    QCoreApplication::exit(status);
}

void DesktopPlatform::openUrl(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}
