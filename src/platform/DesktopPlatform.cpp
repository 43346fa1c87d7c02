/*
 * Implements the platform calls with Qt's stock dialogs and services, each titled with the same
 * title constant. Answers come back as plain values, such as a bool, an optional colour or a file
 * name, so callers need no dialog types of their own.
 */
#include "DesktopPlatform.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>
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
    // Every window is closed before the event loop is told to exit with the given status.
    QApplication::closeAllWindows();
    QCoreApplication::exit(status);
}

bool DesktopPlatform::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

std::optional<QColor> DesktopPlatform::pickColour(QWidget *parent, const QString &prompt,
                                                  const QColor &start)
{
    const QColor chosen = QColorDialog::getColor(start, parent, prompt);
    // An invalid colour means the dialog was cancelled.
    if (!chosen.isValid())
        return std::nullopt;
    // The colour is rebuilt from red, green and blue only, so any alpha the dialog returned is
    // dropped.
    return QColor(chosen.red(), chosen.green(), chosen.blue());
}

QString DesktopPlatform::saveFileName(QWidget *parent, const QString &typeName,
                                      const QString &proposedName)
{
    // The proposed name starts in the user's documents folder, as a desktop save dialog does.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The pattern matches any name, so the type name only labels the filter.
    const QString filter = typeName + QStringLiteral(" (*)");
    return QFileDialog::getSaveFileName(parent, QString(), QDir(folder).filePath(proposedName),
                                        filter);
}
