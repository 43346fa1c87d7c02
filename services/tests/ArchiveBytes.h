#pragma once

#include <QByteArray>

// Archives made in memory, as list publishers serve them.
namespace ArchiveBytes
{

// A zip holding files of the given names and contents, in order.
QByteArray zip(const QList<std::pair<QByteArray, QByteArray>> &files);
// A gzip stream of content.
QByteArray gzip(const QByteArray &content);

} // namespace ArchiveBytes
