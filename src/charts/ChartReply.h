#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Reads the chart service's reply into a picture. The picture goes through a temporary file of
// its own in the program's folder ("chart-XXXXXX.png", created new, never through a link and
// never shared with another copy of the program), which is deleted as soon as it has been read.
class ChartReply
{
public:
    // The longest chart reply read, in bytes: the pictures the program asks for are a few
    // kilobytes, so a longer reply is no chart and is not read at all.
    static constexpr qint64 kMaxReplySize = 1024 * 1024;

    struct Result {
        QImage picture;  // null on failure
        QString failure; // the message to show when there is no picture
        bool beep = false;
    };

    static Result read(const QByteArray &content, const QString &folder);
    // What a reply that brings no usable picture says: an error page, a page that is no
    // picture, a reply too long to be a chart.
    static Result serviceError();
};
