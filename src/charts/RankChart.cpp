/*
 * Builds the chart service request for a site's ranks. check decides whether the charted
 * observations vary enough to draw, and url turns the same observations into the query string.
 * Both use start, so they always look at the same window of at most kMaxPoints newest values.
 * title encodes the site name byte by byte from its UTF-8 form.
 */
#include "RankChart.h"

#include "util/NumberFormat.h"

#include <algorithm>

namespace
{

// Printable ASCII that cannot end the parameter or change how it is read.
bool keptAsWritten(uchar byte)
{
    if (byte < 0x21 || byte > 0x7e)
        return false;
    return !QByteArrayView("&#%+=").contains(char(byte));
}

} // namespace

// With 250 observations the chart starts at index 150; with 30 it starts at 0.
qsizetype RankChart::start(qsizetype count)
{
    return std::max<qsizetype>(0, count - kMaxPoints);
}

RankChart::Verdict RankChart::check(const QList<qint32> &ranks)
{
    if (ranks.isEmpty())
        return Verdict::NoRows;
    if (ranks.size() < 2)
        return Verdict::TooFew;
    // Ranks before the window are ignored, so a site whose last kMaxPoints ranks are all equal
    // gets NoChange even if older ranks differ.
    const auto charted = ranks.constBegin() + start(ranks.size());
    const bool unchanged =
        std::all_of(charted, ranks.constEnd(), [&](qint32 rank) { return rank == *charted; });
    return unchanged ? Verdict::NoChange : Verdict::Chartable;
}

QString RankChart::title(const QString &siteName)
{
    QString text;
    const QByteArray bytes = siteName.toUtf8();
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const uchar byte = uchar(c);
        // Each byte of a multi-byte character is encoded on its own, so "é" becomes "%C3%A9" and
        // "&" becomes "%26".
        if (byte == ' ')
            text += QLatin1Char('+');
        else if (keptAsWritten(byte))
            text += QLatin1Char(c);
        else
            text += QStringLiteral("%%1").arg(uint(byte), 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

QString RankChart::url(const QString &base, const QString &siteName, const QStringList &dates,
                       const QList<qint32> &ranks)
{
    const qsizetype first = start(ranks.size());
    const qsizetype last = ranks.size() - 1;

    // The scale is inverted (maximum first) so that better, smaller ranks plot higher.
    double maximum = 0;
    // This starting minimum is above any qint32, so the first rank always replaces it.
    double minimum = 999999999999.0;
    QStringList data;
    data.reserve(last - first + 1);
    for (qsizetype i = first; i <= last; ++i) {
        const double rank = ranks.at(i);
        maximum = std::max(maximum, rank);
        minimum = std::min(minimum, rank);
        data << code::FormatWholeOrZero(rank);
    }
    // Six labels from the bottom of the inverted axis to its top.
    const double step = (maximum - minimum) / 5;
    // For ranks from 100 to 600 the step is 100, and the labels read 600, 500, 400, 300, 200, 100.
    QStringList labels{code::FormatWholeOrZero(maximum)};
    for (int i = 4; i >= 1; --i)
        labels << code::FormatWholeOrZero(minimum + i * step);
    labels << code::FormatWholeOrZero(minimum);

    // chds gives the data range as maximum then minimum to match the inverted axis, and only the
    // first and last charted dates label the x axis.
    return base + QStringLiteral("/chart?") + QStringLiteral("cht=lc") + QStringLiteral("&chtt=") +
           title(siteName) + QStringLiteral("&chts=000000,12") + QStringLiteral("&chxt=x,y") +
           QStringLiteral("&chs=500x250") + QStringLiteral("&chma=40,5,10,15") +
           QStringLiteral("&chco=00FF00") + QStringLiteral("&chds=") + code::FormatWhole(maximum) +
           QLatin1Char(',') + code::FormatWhole(minimum) + QStringLiteral("&chxl=0:|") +
           dates.value(first) + QLatin1Char('|') + dates.value(last) + QStringLiteral("|1:|") +
           labels.join(QLatin1Char('|')) + QStringLiteral("&chxs=1N*sz0*,000000,11,0,lt") +
           QStringLiteral("&chd=t:") + data.join(QLatin1Char(','));
}
