#pragma once

#include <QString>

// Where the partner services are: a scheme, a host and an optional port each, read once from
// the environment when first asked.
class Endpoints
{
public:
    // The rank data service: TALLYHAWK_RANK_SERVICE, by default the historical endpoint.
    static QString rankService();
    static void setRankService(const QString &base);
    // The chart service: TALLYHAWK_CHART_SERVICE, by default the historical endpoint.
    static QString chartService();
    static void setChartService(const QString &base);
    // The site information pages: TALLYHAWK_SITEINFO_SERVICE, by default the historical host.
    static QString siteInfoService();
    static void setSiteInfoService(const QString &base);
};
