#pragma once

#include "RankTable.h"

#include <QByteArray>

namespace services
{

// The XML replies of the rank data service, in the form its clients read.
class RankXml
{
public:
    // A reply for a domain the list holds: the root element with one SD element carrying the
    // rank (POPULARITY TEXT), the reach rank and the change against the list loaded before.
    static QByteArray known(const QByteArray &domain, const RankTable::Entry &entry);

    // A reply for a site the list does not hold: the root element alone, without SD.
    static QByteArray unknown(const QByteArray &host);
};

} // namespace services
