#pragma once

#include "RankTable.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace services
{

// The small HTML pages the service answers with.
class HtmlPages
{
public:
    // An error page in the chart API's form: its title starts with "Error", which is what
    // clients look for, and a line says what was wrong.
    static QByteArray error(int status, const QString &reason, const QString &message);

    // The site information page: the domain found and its rank, or that the list lacks it.
    static QByteArray siteInfo(const QString &siteText,
                               const std::optional<RankTable::Match> &match, qsizetype listSize);
};

} // namespace services
