#include "RankTable.h"

namespace services
{

RankTable::RankTable(QByteArray text) : m_text(std::move(text))
{
    // Detach now so that views handed out by buffer() stay valid for the table's life.
    m_text.detach();
}

bool RankTable::insert(QByteArrayView domain, RankEntry entry)
{
    // One lookup: operator[] adds a default entry only when the domain is new.
    const qsizetype before = m_entries.size();
    RankEntry &slot = m_entries[domain];
    if (m_entries.size() == before)
        return false;
    slot = entry;
    return true;
}

std::optional<RankEntry> RankTable::find(QByteArrayView domain) const
{
    const auto it = m_entries.constFind(domain);
    if (it == m_entries.constEnd())
        return std::nullopt;
    return it.value();
}

std::optional<RankMatch> RankTable::findFirst(const QList<QByteArray> &names) const
{
    for (const QByteArray &name : names) {
        if (const auto entry = find(name))
            return RankMatch{name, *entry};
    }
    return std::nullopt;
}

} // namespace services
