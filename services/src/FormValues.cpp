#include "FormValues.h"

#include <QUrl>
#include <QUrlQuery>

namespace services
{

namespace
{

QString decode(QString encoded)
{
    // "+" is a space only in its raw form; a "+" the sender meant is written %2B.
    encoded.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(encoded.toUtf8());
}

} // namespace

void FormValues::add(const QString &encoded)
{
    const QUrlQuery query(encoded);
    const auto items = query.queryItems(QUrl::FullyEncoded);
    for (const auto &[name, value] : items)
        m_values.insert(decode(name), decode(value));
}

} // namespace services
