#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace services
{

// Puts a downloaded top-sites list in place of the list file the service answers from.
//
// The download may be the list itself (CSV) or a .zip or .gz holding it; the list is taken out
// into a temporary file beside the list file, checked as it streams out (ListCheck), and
// renamed over the list file only when it holds domains and at least half as many as the list
// that answers now: a truncated or mistaken download never replaces a good list. Unpacking
// stops at the first sign that the list is not one, or at maxListBytes.
class ListInstaller
{
public:
    // What installing one download came to.
    struct Result {
        bool ok = false;
        qsizetype domains = 0; // in the new list, when it was read
        QString error;         // why the list file was left as it was
    };

    // Installs the list in the file at downloadPath over listPath, unless it holds fewer than
    // half of currentDomains or more than maxListBytes. Safe to run on any thread.
    static Result install(const QString &downloadPath, const QString &listPath,
                          qsizetype currentDomains, qint64 maxListBytes);

private:
    // Unpacks the list into targetPath; the number of its domains, or nothing with the reason
    // in error.
    static std::optional<qsizetype> unpack(const QString &downloadPath, const QString &targetPath,
                                           qint64 maxListBytes, QString *error);
};

} // namespace services
