#include "ChartReply.h"

#include <QDir>
#include <QFile>

namespace
{

const QString kServiceError =
    QStringLiteral("Sorry, couldn't make the graph. Got an error from the Google Chart API.");

ChartReply::Result failed(const QString &message, bool beep = false)
{
    return {QImage(), message, beep};
}

} // namespace

ChartReply::Result ChartReply::read(const QByteArray &content, const QString &folder)
{
    // The service answers a request it can't draw with an HTML page, whatever its status.
    if (content.toLower().contains("<title>error"))
        return failed(kServiceError);
    if (folder.isEmpty() || !QDir(folder).exists())
        return failed(
            QStringLiteral("Couldn't create temporary chart file in application data folder."),
            true);

    const QString path = QDir(folder).filePath(QString::fromLatin1(kTempFileName));
    QFile file(path);
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                         file.write(content) == content.size() && file.flush();
    file.close();
    QImage picture;
    const bool loaded = written && picture.load(path);
    QFile::remove(path);
    if (!written)
        return failed(QStringLiteral("FetchChart.PageReceived couldn't open file."));
    // A page that is no picture is as good as the service's error page.
    if (!loaded)
        return failed(kServiceError);
    return {picture, QString(), false};
}
