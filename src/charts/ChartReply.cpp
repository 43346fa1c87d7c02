#include "ChartReply.h"

#include <QDir>
#include <QTemporaryFile>

namespace
{

ChartReply::Result failed(const QString &message, bool beep = false)
{
    return {QImage(), message, beep};
}

} // namespace

ChartReply::Result ChartReply::serviceError()
{
    return failed(
        QStringLiteral("Sorry, couldn't make the graph. Got an error from the Google Chart API."));
}

ChartReply::Result ChartReply::read(const QByteArray &content, const QString &folder)
{
    // The service answers a request it can't draw with an HTML page, whatever its status.
    if (content.toLower().contains("<title>error"))
        return serviceError();
    if (folder.isEmpty() || !QDir(folder).exists())
        return failed(
            QStringLiteral("Couldn't create temporary chart file in application data folder."),
            true);

    // A new file with a name nobody chose: it is created exclusively, so no link or file of
    // another copy standing in the folder is ever opened, and it goes when `file` does.
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("chart-XXXXXX.png")));
    const bool written =
        file.open() && file.write(content) == content.size() && file.flush() && file.seek(0);
    QImage picture;
    const bool loaded = written && picture.load(&file, nullptr);
    if (!written)
        return failed(QStringLiteral("FetchChart.PageReceived couldn't open file."));
    // A page that is no picture is as good as the service's error page.
    if (!loaded)
        return serviceError();
    return {picture, QString(), false};
}
