/*
 * Escapes text for SQL string literals by doubling each single quote.
 */
#include "SqlText.h"

namespace code
{

QString ScrubSQL(const QString &text)
{
    QString scrubbed = text;
    scrubbed.replace(QLatin1Char('\''), QStringLiteral("''"));
    return scrubbed;
}

} // namespace code
