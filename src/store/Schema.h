#pragma once

#include <QStringList>

namespace store
{

// The table statements, in the order they are created.
QStringList tableStatements();
// The index statements, in the order they are created.
QStringList indexStatements();
// Indexes that only speed up reading: created where missing each time the database is opened,
// so that files made before them gain them too.
QStringList readingIndexStatements();
// The names of those indexes.
QStringList readingIndexNames();

} // namespace store
