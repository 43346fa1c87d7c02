#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The export of a site's observations: a text file with one line per observation, the date, a
// tab and the rank as plain digits, every line ended by the platform's text line delimiter.
class ExportFile
{
public:
    // Writes the dates and ranks (in step) to `path`. An existing file there is replaced only
    // by a complete new one; on failure it is left as it was, no partial file remains, and
    // `error` says why.
    static bool write(const QString &path, const QStringList &dates, const QList<qint32> &ranks,
                      QString *error);
};
