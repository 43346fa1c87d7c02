#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QtGlobal>

#include <functional>
#include <optional>
#include <span>
#include <string_view>

namespace services
{

// The domains of one top-sites list with their ranks.
//
// All domain names live in one text buffer (the list file as read, lower-cased in place) and
// the hash keys are views into it: a million-line list then costs one large allocation
// instead of a million small ones, which keeps loading fast and memory near the file size.
// The table is therefore move-only: copying the buffer would leave the views behind.
class RankTable
{
public:
    // One domain's place in the loaded list and in the list loaded before it (0: not in it).
    struct Entry {
        qint32 rank = 0;
        qint32 previousRank = 0;

        // The signed change against the list loaded before; 0 when there is none.
        qint32 delta() const { return previousRank > 0 ? rank - previousRank : 0; }
    };

    // A domain found in the table by one of the names asked for.
    struct Match {
        QByteArray domain;
        Entry entry;
    };

    explicit RankTable(QByteArray text = {});
    RankTable(RankTable &&) noexcept = default;
    RankTable &operator=(RankTable &&) noexcept = default;
    RankTable(const RankTable &) = delete;
    RankTable &operator=(const RankTable &) = delete;

    // The text that domain views passed to insert() must point into, writable so that a
    // reader can normalise the names where they stand.
    std::span<char> buffer() { return {m_text.data(), size_t(m_text.size())}; }
    void reserve(qsizetype domains) { m_entries.reserve(domains); }

    // Adds a domain unless it is already present (a list's first, best rank wins).
    // Returns false for a duplicate.
    bool insert(QByteArrayView domain, Entry entry);

    qsizetype size() const { return m_entries.size(); }
    std::optional<Entry> find(QByteArrayView domain) const;

    // The first of names (most specific first) that the table holds.
    std::optional<Match> findFirst(const QList<QByteArrayView> &names) const;

private:
    // A domain as a key, hashed as the standard library hashes strings: for names this short
    // that takes a fraction of qHash's time, which counts in a list of a million. The seed that
    // qHash adds against crafted keys is not needed: keys come from the list, never from
    // requests, which only look names up.
    struct Key {
        QByteArrayView name;
        bool operator==(const Key &) const = default;
        friend size_t qHash(Key key, size_t) noexcept
        {
            return std::hash<std::string_view>()(
                std::string_view(key.name.data(), size_t(key.name.size())));
        }
    };

    QByteArray m_text;
    QHash<Key, Entry> m_entries;
};

} // namespace services
