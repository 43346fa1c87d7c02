#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Reads the chart service's reply into a picture. The picture goes through the temporary file
// "temp.png" in the program's folder, which is deleted as soon as it has been read.
class ChartReply
{
public:
    static constexpr const char *kTempFileName = "temp.png";

    struct Result {
        QImage picture;  // null on failure
        QString failure; // the message to show when there is no picture
        bool beep = false;
    };

    static Result read(const QByteArray &content, const QString &folder);
};
