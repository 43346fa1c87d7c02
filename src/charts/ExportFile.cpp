/*
 * Writes date and rank pairs to a QSaveFile, which puts everything in a temporary file and
 * replaces the target only when commit succeeds.
 */
#include "ExportFile.h"

#include <QSaveFile>
#include <QTextStream>

bool ExportFile::write(const QString &path, const QStringList &dates, const QList<qint32> &ranks,
                       QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        *error = file.errorString();
        return false;
    }
    QTextStream out(&file);
    // Stops at the shorter list, so any date or rank without a partner is left out.
    for (qsizetype i = 0; i < dates.size() && i < ranks.size(); ++i)
        out << dates.at(i) << '\t' << ranks.at(i) << '\n';
    out.flush();
    // An unfinished file is discarded, never put in place of the old one.
    if (out.status() != QTextStream::Ok || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}
