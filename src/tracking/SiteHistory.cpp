/*
 * Turns a history answer into past days to log. A non-200 answer is Failed only when it is JSON
 * with an "error" field, giving its message or else the error text; any other page is NotOffered.
 * A 200 answer must be a JSON object whose "ranks" array has strictly increasing dates, none past
 * tomorrow, each with a whole rank. Any bad entry fails the whole answer, and days from today on
 * are dropped.
 */
#include "SiteHistory.h"

#include "util/DateStamp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <limits>

namespace
{

SiteHistory::Reading failed(const QString &why)
{
    return {SiteHistory::Outcome::Failed, {}, why};
}

// A date written exactly as YYYY-MM-DD.
QDate dateOf(const QJsonValue &value)
{
    // A non-string reads as empty and fails the length check before Qt parses the text.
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
    // The negated range test also refuses NaN; the round trip through qint32 then refuses
    // fractions, so 12.5 fails and 1234 passes.
    if (!(number >= 1 && number <= double(std::numeric_limits<qint32>::max())) ||
        number != double(qint32(number)))
        return std::nullopt;
    return qint32(number);
}

} // namespace

SiteHistory::Reading SiteHistory::read(int status, const QByteArray &answer, const QDate &today)
{
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(answer, &parseError);
    const QJsonObject object = json.object();
    if (status != 200) {
        // The service's own failures say why; any other page comes from a service without
        // history requests.
        const QString message = object.value(QLatin1String("message")).toString();
        // Anything without the service's error shape, whether unparsable or lacking "error", gives
        // a default Reading, which is NotOffered.
        if (parseError.error != QJsonParseError::NoError ||
            !object.contains(QLatin1String("error")))
            return {};
        return failed(message.isEmpty() ? object.value(QLatin1String("error")).toString()
                                        : message);
    }
    const QJsonValue ranks = object.value(QLatin1String("ranks"));
    if (parseError.error != QJsonParseError::NoError || !json.isObject())
        return {};
    if (!ranks.isArray())
        return failed(QStringLiteral("the rank service's answer holds no days"));
    Reading reading{Outcome::Days, {}, {}};
    QDate previous;
    for (const QJsonValue &entry : ranks.toArray()) {
        const QDate date = dateOf(entry.toObject().value(QLatin1String("date")));
        const auto rank = rankOf(entry.toObject().value(QLatin1String("rank")));
        if (!entry.isObject() || !date.isValid() || !rank)
            return failed(QStringLiteral("the rank service's answer holds a day that is not a "
                                         "date and a rank"));
        // Requiring each date to come after the last one also rejects a day given twice.
        if (previous.isValid() && date <= previous)
            return failed(QStringLiteral("the rank service's answer gives its days out of order"));
        if (date > today.addDays(1))
            return failed(QStringLiteral("the rank service's answer gives days to come"));
        previous = date;
        // Today's and tomorrow's entries have already passed the order and validity checks but are
        // not kept.
        if (date < today)
            reading.days.append({code::DateStampOf(date), *rank});
    }
    return reading;
}
