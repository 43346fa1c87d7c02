#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The chart request for a site's logged ranks: which of them can be charted, and the request
// URL that asks the chart service for the picture.
class RankChart
{
public:
    // The most recent observations a chart shows at most.
    static constexpr qsizetype kMaxPoints = 100;

    enum class Verdict {
        NoRows,   // nothing logged
        TooFew,   // a single observation
        NoChange, // every charted rank equals the first one
        Chartable,
    };

    // Whether a site's logged ranks, oldest first, make a chart.
    static Verdict check(const QList<qint32> &ranks);
    // The request URL: `base`, "/chart?" and the chart's parameters, for the dates and ranks
    // (in step, oldest first) of a chartable site.
    static QString url(const QString &base, const QString &siteName, const QStringList &dates,
                       const QList<qint32> &ranks);
    // The site's name as the chart title parameter: spaces become "+", and characters that
    // would end or change the parameter ("&", "#", "%", "+", "=") and anything outside
    // printable ASCII are percent-encoded.
    static QString title(const QString &siteName);

private:
    // Index of the first charted observation.
    static qsizetype start(qsizetype count);
};
