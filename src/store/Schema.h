#pragma once

#include <QStringList>

namespace store
{

// The table statements, in the order they are created.
QStringList tableStatements();
// The index statements, in the order they are created.
QStringList indexStatements();

} // namespace store
