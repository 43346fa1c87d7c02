/*
 * Holds three service base addresses, each in a function-local static. Each is read once from its
 * environment variable on first use, falling back to a built-in default. The setters replace the
 * value for the rest of the run.
 */
#include "Endpoints.h"

#include <QtGlobal>

namespace
{

QString fromEnvironment(const char *variable, const QString &fallback)
{
    QString base = qEnvironmentVariable(variable).trimmed();
    if (base.isEmpty())
        return fallback;
    // Trailing slashes are removed, so a base entered with two of them loses both. A variable that
    // is blank after trimming counts as unset.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QString &rankBase()
{
    static QString base =
        fromEnvironment("TALLYHAWK_RANK_SERVICE", QStringLiteral("http://data.alexa.com"));
    return base;
}

QString &chartBase()
{
    static QString base =
        fromEnvironment("TALLYHAWK_CHART_SERVICE", QStringLiteral("http://chart.apis.google.com"));
    return base;
}

QString &siteInfoBase()
{
    static QString base =
        fromEnvironment("TALLYHAWK_SITEINFO_SERVICE", QStringLiteral("http://www.alexa.com"));
    return base;
}

} // namespace

QString Endpoints::rankService()
{
    return rankBase();
}

void Endpoints::setRankService(const QString &base)
{
    rankBase() = base;
}

QString Endpoints::chartService()
{
    return chartBase();
}

void Endpoints::setChartService(const QString &base)
{
    chartBase() = base;
}

QString Endpoints::siteInfoService()
{
    return siteInfoBase();
}

void Endpoints::setSiteInfoService(const QString &base)
{
    siteInfoBase() = base;
}
