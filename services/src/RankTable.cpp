#include "RankTable.h"

namespace services
{

RankTable::RankTable(QByteArray text) : m_text(std::move(text))
{
    // Detach now so that views handed out by buffer() stay valid for the table's life.
    m_text.detach();
}

bool RankTable::insert(QByteArrayView domain, Entry entry)
{
    // One lookup: operator[] adds a default entry only when the domain is new.
    const qsizetype before = m_entries.size();
    Entry &slot = m_entries[Key{domain}];
    if (m_entries.size() == before)
        return false;
    slot = entry;
    return true;
}

std::optional<RankTable::Entry> RankTable::find(QByteArrayView domain) const
{
    const auto it = m_entries.constFind(Key{domain});
    if (it == m_entries.constEnd())
        return std::nullopt;
    return it.value();
}

std::optional<RankTable::Match> RankTable::findFirst(const QList<QByteArrayView> &names) const
{
    for (const QByteArrayView name : names) {
        if (const auto entry = find(name))
            return Match{name.toByteArray(), *entry};
    }
    return std::nullopt;
}

} // namespace services
