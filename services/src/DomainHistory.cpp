/*
 * Reads the archive's JSON reply into a list of days and writes the service's JSON answer from
 * such a list. dateOf and rankOf check each entry's fields. read gives up on the first entry that
 * fails them or repeats a day, so callers get either every day, sorted, or nothing with a reason.
 */
#include "DomainHistory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <limits>

namespace services
{

namespace
{

// A date written exactly as YYYY-MM-DD: Qt's ISO reader would also take other forms.
QDate dateOf(const QJsonValue &value)
{
    // A value that is not a string yields an empty text, which fails the length check.
    const QString text = value.toString();
    if (text.size() != 10 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-'))
        return {};
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
}

// JSON numbers are doubles: a rank is one that holds a whole number in range.
std::optional<qint32> rankOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The negated range test also rejects NaN, since every comparison with it is false. The round
    // trip through qint32 rejects fractions: 2.5 becomes 2, which differs from 2.5.
    if (!(number >= 1 && number <= double(std::numeric_limits<qint32>::max())) ||
        number != double(qint32(number)))
        return std::nullopt;
    return qint32(number);
}

} // namespace

std::optional<QList<DomainHistory::Day>> DomainHistory::read(const QByteArray &reply,
                                                             QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(reply, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("the reply is not JSON: %1").arg(parseError.errorString());
        return std::nullopt;
    }
    // A document that is not an object gives an empty object here, so this lookup is harmless
    // before isObject is tested.
    const QJsonValue ranks = json.object().value(QLatin1String("ranks"));
    if (!json.isObject() || !ranks.isArray()) {
        *error = QStringLiteral("the reply holds no list of ranks");
        return std::nullopt;
    }
    QList<Day> days;
    QSet<qint64> seen;
    // One bad entry fails the whole reply; no partial list is ever returned.
    for (const QJsonValue &entry : ranks.toArray()) {
        const QJsonObject object = entry.toObject();
        const QDate date = dateOf(object.value(QLatin1String("date")));
        const auto rank = rankOf(object.value(QLatin1String("rank")));
        // A non-object entry already gives an empty object above, so its date and rank come out
        // invalid as well.
        if (!entry.isObject() || !date.isValid() || !rank) {
            *error = QStringLiteral("the reply holds an entry that is not a date and a rank");
            return std::nullopt;
        }
        // Dates are keyed by Julian day number, so a repeat is caught wherever it appears in the
        // unsorted reply.
        if (seen.contains(date.toJulianDay())) {
            *error = QStringLiteral("the reply gives %1 twice").arg(date.toString(Qt::ISODate));
            return std::nullopt;
        }
        seen.insert(date.toJulianDay());
        days.append({date, *rank});
    }
    // Sorting comes only after every entry has passed, which is why the reply may list days in any
    // order.
    std::sort(days.begin(), days.end(), [](const Day &a, const Day &b) { return a.date < b.date; });
    return days;
}

// Dates go out as ISO YYYY-MM-DD, and the domain's bytes are read as Latin-1.
QByteArray DomainHistory::answer(const QByteArray &domain, const QList<Day> &days)
{
    QJsonArray ranks;
    for (const Day &day : days)
        ranks.append(QJsonObject{{QStringLiteral("date"), day.date.toString(Qt::ISODate)},
                                 {QStringLiteral("rank"), day.rank}});
    const QJsonObject object{{QStringLiteral("domain"), QString::fromLatin1(domain)},
                             {QStringLiteral("ranks"), ranks}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace services
