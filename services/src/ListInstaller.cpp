#include "ListInstaller.h"

#include "RankListReader.h"

#include <QFile>
#include <QTemporaryFile>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace services
{

namespace
{

struct ArchiveFree {
    void operator()(archive *reader) const { archive_read_free(reader); }
};
using ArchiveReader = std::unique_ptr<archive, ArchiveFree>;

QString archiveError(archive *reader)
{
    const char *text = archive_error_string(reader);
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("unreadable archive");
}

// A reader that takes a zip's first file, a gzip stream's content, or any other file as it is.
ArchiveReader openReader(const QString &path, QString *error)
{
    ArchiveReader reader(archive_read_new());
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_format_zip(reader.get());
    // The raw format bids last: a file that is no zip (a CSV, or a gzip stream's content) is
    // read as it stands.
    archive_read_support_format_raw(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(path).constData(), 64 * 1024) !=
        ARCHIVE_OK) {
        *error = archiveError(reader.get());
        return nullptr;
    }
    return reader;
}

// Moves reader to its first regular file; false with the reason in error when it has none.
bool firstFile(archive *reader, QString *error)
{
    archive_entry *entry = nullptr;
    int status;
    while ((status = archive_read_next_header(reader, &entry)) == ARCHIVE_OK) {
        if (archive_entry_filetype(entry) == AE_IFREG)
            return true;
    }
    *error =
        status == ARCHIVE_EOF ? QStringLiteral("the archive holds no file") : archiveError(reader);
    return false;
}

bool copyData(archive *reader, QFile &target, QString *error)
{
    char block[64 * 1024];
    for (;;) {
        const la_ssize_t read = archive_read_data(reader, block, sizeof block);
        if (read == 0)
            return true;
        if (read < 0) {
            *error = archiveError(reader);
            return false;
        }
        if (target.size() + read > ListInstaller::kMaxListBytes) {
            *error = QStringLiteral("the list is larger than %1 MB")
                         .arg(ListInstaller::kMaxListBytes >> 20);
            return false;
        }
        if (target.write(block, read) != read) {
            *error = target.errorString();
            return false;
        }
    }
}

} // namespace

bool ListInstaller::unpack(const QString &downloadPath, const QString &targetPath, QString *error)
{
    QFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = target.errorString();
        return false;
    }
    const ArchiveReader reader = openReader(downloadPath, error);
    return reader && firstFile(reader.get(), error) && copyData(reader.get(), target, error) &&
           target.flush();
}

ListInstaller::Result ListInstaller::install(const QString &downloadPath, const QString &listPath,
                                             qsizetype currentDomains)
{
    Result result;
    // Beside the list file, so that the rename replaces it in one step.
    QTemporaryFile next(listPath + QStringLiteral(".new-XXXXXX"));
    if (!next.open()) {
        result.error =
            QStringLiteral("can't write beside %1: %2").arg(listPath, next.errorString());
        return result;
    }
    next.close();
    if (!unpack(downloadPath, next.fileName(), &result.error))
        return result;
    RankListReader::Stats stats;
    if (!RankListReader::readFile(next.fileName(), nullptr, &stats, &result.error))
        return result;
    result.domains = stats.domains;
    if (stats.domains * 2 < currentDomains) {
        result.error = QStringLiteral("the new list holds %1 domains, fewer than half of the %2 "
                                      "loaded now")
                           .arg(stats.domains)
                           .arg(currentDomains);
        return result;
    }
    next.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // rename() replaces the old file in one step; readers see the old list or the new one.
    if (std::rename(QFile::encodeName(next.fileName()).constData(),
                    QFile::encodeName(listPath).constData()) != 0) {
        result.error = QStringLiteral("can't rename %1 over %2: %3")
                           .arg(next.fileName(), listPath, QString::fromLocal8Bit(strerror(errno)));
        return result;
    }
    next.setAutoRemove(false);
    result.ok = true;
    return result;
}

} // namespace services
