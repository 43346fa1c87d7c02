#pragma once

#include <QString>
#include <QtGlobal>

namespace services
{

// Puts a downloaded top-sites list in place of the list file the service answers from.
//
// The download may be the list itself (CSV) or a .zip or .gz holding it; the list is taken out
// into a temporary file beside the list file, read as the service would read it, and renamed
// over the list file only when it holds domains and at least half as many as the list that
// answers now: a truncated or mistaken download never replaces a good list.
class ListInstaller
{
public:
    // The most bytes a list may take once unpacked; the largest public lists take under 100 MB.
    static constexpr qint64 kMaxListBytes = qint64(1) << 30;

    // What installing one download came to.
    struct Result {
        bool ok = false;
        qsizetype domains = 0; // in the new list, when it was read
        QString error;         // why the list file was left as it was
    };

    // Installs the list in the file at downloadPath over listPath, unless it holds fewer than
    // half of currentDomains. Safe to run on any thread.
    static Result install(const QString &downloadPath, const QString &listPath,
                          qsizetype currentDomains);

private:
    static bool unpack(const QString &downloadPath, const QString &targetPath, QString *error);
};

} // namespace services
