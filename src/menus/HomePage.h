#pragma once

#include <QString>

namespace code
{

// The product's home page, opened by the Help menu and the About window's link.
inline const QString kHomePage = QStringLiteral("https://www.tallyhawk.app/");

} // namespace code
