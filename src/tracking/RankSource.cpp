/*
 * Turns the rank service's status document into a RankSource, and a RankSource into the status
 * bar's words. read() requires the list, download and domains fields to match known values and
 * rejects the whole document if any one fails; provider and error are optional, and date is
 * optional but must be valid when present. describe(), unranked() and notInList() then build
 * English text from the fields. The demo list is worded separately, since its size is no "top".
 */
#include "RankSource.h"

#include "util/NumberFormat.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace
{

// Matches the exact lowercase text only; a missing or non-string field reads as an empty string
// and gives nullopt.
std::optional<RankSource::List> listOf(const QString &text)
{
    if (text == QLatin1String("downloaded"))
        return RankSource::List::Downloaded;
    if (text == QLatin1String("file"))
        return RankSource::List::File;
    if (text == QLatin1String("demo"))
        return RankSource::List::Demo;
    return std::nullopt;
}

std::optional<RankSource::Download> downloadOf(const QString &text)
{
    // Built once, on first use; an unknown or absent state gives nullopt.
    static const QHash<QString, RankSource::Download> states = {
        {QStringLiteral("off"), RankSource::Download::Off},
        {QStringLiteral("never"), RankSource::Download::Never},
        {QStringLiteral("pending"), RankSource::Download::Pending},
        {QStringLiteral("ok"), RankSource::Download::Ok},
        {QStringLiteral("failed"), RankSource::Download::Failed}};
    const auto found = states.constFind(text);
    if (found == states.constEnd())
        return std::nullopt;
    return *found;
}

// A whole number of domains: JSON numbers are doubles, and a fraction or a negative is no count.
std::optional<qint64> countOf(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The 1e15 bound keeps the cast to qint64 defined, and the round trip rejects fractions: 3.5
    // casts to 3 and fails the comparison, while 1000000 passes.
    if (number < 0 || number > 1e15 || number != double(qint64(number)))
        return std::nullopt;
    return qint64(number);
}

} // namespace

std::optional<RankSource> RankSource::read(const QByteArray &document)
{
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(document, &parseError);
    if (parseError.error != QJsonParseError::NoError || !json.isObject())
        return std::nullopt;
    const QJsonObject object = json.object();
    const auto list = listOf(object.value(QLatin1String("list")).toString());
    const auto download = downloadOf(object.value(QLatin1String("download")).toString());
    const auto domains = countOf(object.value(QLatin1String("domains")));
    // All three required fields must be recognised, or the bytes are not treated as a status
    // document.
    if (!list || !download || !domains)
        return std::nullopt;
    RankSource source;
    source.list = *list;
    source.download = *download;
    source.domains = *domains;
    source.provider = object.value(QLatin1String("provider")).toString();
    source.error = object.value(QLatin1String("error")).toString();
    // A date that is present but is not a string or not a YYYY-MM-DD date rejects the document; an
    // absent one stays invalid, and describe() then leaves it out.
    if (const QJsonValue date = object.value(QLatin1String("date")); !date.isUndefined()) {
        source.date = QDate::fromString(date.toString(), Qt::ISODate);
        if (!source.date.isValid())
            return std::nullopt;
    }
    return source;
}

QString RankSource::describe() const
{
    // Only a count of exactly 1 takes the singular; every other count, 0 included, is formatted by
    // FormatRank.
    const QString size = domains == 1
                             ? QStringLiteral("1 site")
                             : QStringLiteral("%1 sites").arg(code::FormatRank(double(domains)));
    const QString failure = error.isEmpty()
                                ? QStringLiteral("the last download failed")
                                : QStringLiteral("the last download failed: %1").arg(error);
    // For the demo list, the text gives the size and the reason the download state implies, e.g.
    // Off gives "Ranks from the demo list, N sites: no list address is set".
    if (list == List::Demo) {
        QString why;
        switch (download) {
        case Download::Off:
            why = QStringLiteral("no list address is set");
            break;
        case Download::Never:
        case Download::Pending:
        case Download::Ok:
            why = QStringLiteral("no list downloaded yet");
            break;
        case Download::Failed:
            why = failure;
            break;
        }
        return QStringLiteral("Ranks from the demo list, %1: %2").arg(size, why);
    }
    // The provider goes in when known and the date when valid, e.g. provider P, no date and 500
    // domains give "Ranks from the P list, 500 sites".
    QString text = provider.isEmpty() ? QStringLiteral("Ranks from the list")
                                      : QStringLiteral("Ranks from the %1 list").arg(provider);
    // Month names in English, as the rest of the window's texts.
    if (date.isValid())
        text += QStringLiteral(" of ") + date.toString(QStringLiteral("d MMM yyyy"));
    text += QStringLiteral(", ") + size;
    // A kept list that could not be refreshed is older than it should be.
    if (download == Download::Failed)
        text += QStringLiteral("; ") + failure;
    return text;
}

// A count of 1 takes "site is", any other "sites are", followed by notInList()'s wording.
QString RankSource::unranked(int count) const
{
    const QString sites =
        count == 1 ? QStringLiteral("1 site is") : QStringLiteral("%1 sites are").arg(count);
    return sites + QLatin1Char(' ') + notInList();
}

QString RankSource::notInList() const
{
    // The demo list's few dozen made-up entries are no "top" of anything.
    if (list == List::Demo)
        return QStringLiteral("not in the demo list");
    return QStringLiteral("not in the top ") + code::FormatRank(double(domains));
}
