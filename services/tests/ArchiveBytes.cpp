/*
 * Builds zip and gzip archives in memory with libarchive. Both go through one writer routine that
 * sizes a buffer up front, lets a callback pick the format and filters, writes each name and
 * content pair as an entry, and trims the buffer to the bytes libarchive reports as used.
 */
#include "ArchiveBytes.h"

#include <QList>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace
{

struct ArchiveFree {
    void operator()(archive *writer) const { archive_write_free(writer); }
};
struct EntryFree {
    void operator()(archive_entry *entry) const { archive_entry_free(entry); }
};

// Writes the files with a writer set up by prepare().
template <typename Prepare>
QByteArray write(const QList<std::pair<QByteArray, QByteArray>> &files, Prepare prepare)
{
    // The memory writer fills a fixed buffer, so its size is estimated before opening: 4096 bytes,
    // plus twice each content and 512 per entry. One 1000-byte file gives 4096 + 2000 + 512 = 6608
    // bytes.
    qsizetype total = 4096;
    for (const auto &file : files)
        total += file.second.size() * 2 + 512;
    QByteArray bytes(total, Qt::Uninitialized);
    size_t used = 0;
    // The writer is freed on every return, including the early one when opening fails.
    const std::unique_ptr<archive, ArchiveFree> writer(archive_write_new());
    prepare(writer.get());
    if (archive_write_open_memory(writer.get(), bytes.data(), size_t(bytes.size()), &used) !=
        ARCHIVE_OK)
        return {};
    for (const auto &[name, content] : files) {
        const std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
        archive_entry_set_pathname(entry.get(), name.constData());
        // A name ending in '/' becomes a directory entry.
        archive_entry_set_filetype(entry.get(), name.endsWith('/') ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_size(entry.get(), content.size());
        archive_write_header(writer.get(), entry.get());
        archive_write_data(writer.get(), content.constData(), size_t(content.size()));
    }
    // Closing writes the archive's last bytes, so used is complete only afterwards.
    archive_write_close(writer.get());
    bytes.truncate(qsizetype(used));
    return bytes;
}

} // namespace

QByteArray ArchiveBytes::zip(const QList<std::pair<QByteArray, QByteArray>> &files)
{
    return write(files, [](archive *writer) { archive_write_set_format_zip(writer); });
}

QByteArray ArchiveBytes::gzip(const QByteArray &content)
{
    // The raw format writes only the data of its single entry, so the result is content compressed
    // by the gzip filter.
    return write({{"top-1m.csv", content}}, [](archive *writer) {
        archive_write_set_format_raw(writer);
        archive_write_add_filter_gzip(writer);
    });
}
