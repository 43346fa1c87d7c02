#include "ListInstaller.h"

#include "ListCheck.h"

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

// Copies the reader's data into target, checking it as it goes; the number of domains, or
// nothing with the reason in error.
std::optional<qsizetype> copyData(archive *reader, QFile &target, qint64 maxBytes, QString *error)
{
    ListCheck check;
    char block[64 * 1024];
    for (;;) {
        const la_ssize_t read = archive_read_data(reader, block, sizeof block);
        if (read == 0)
            break;
        if (read < 0) {
            *error = archiveError(reader);
            return std::nullopt;
        }
        if (target.size() + read > maxBytes) {
            *error = QStringLiteral("the list is larger than %1 MB").arg(maxBytes >> 20);
            return std::nullopt;
        }
        if (!check.add(QByteArrayView(block, read), error))
            return std::nullopt;
        if (target.write(block, read) != read) {
            *error = target.errorString();
            return std::nullopt;
        }
    }
    if (!check.finish(error))
        return std::nullopt;
    return check.domains();
}

} // namespace

std::optional<qsizetype> ListInstaller::unpack(const QString &downloadPath,
                                               const QString &targetPath, qint64 maxListBytes,
                                               QString *error)
{
    QFile target(targetPath);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = target.errorString();
        return std::nullopt;
    }
    const ArchiveReader reader = openReader(downloadPath, error);
    if (!reader || !firstFile(reader.get(), error))
        return std::nullopt;
    const auto domains = copyData(reader.get(), target, maxListBytes, error);
    if (domains && !target.flush()) {
        *error = target.errorString();
        return std::nullopt;
    }
    return domains;
}

ListInstaller::Result ListInstaller::install(const QString &downloadPath, const QString &listPath,
                                             qsizetype currentDomains, qint64 maxListBytes)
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
    const auto domains = unpack(downloadPath, next.fileName(), maxListBytes, &result.error);
    if (!domains)
        return result;
    result.domains = *domains;
    if (*domains * 2 < currentDomains) {
        result.error = QStringLiteral("the new list holds %1 domains, fewer than half of the %2 "
                                      "loaded now")
                           .arg(*domains)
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
