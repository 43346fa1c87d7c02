#pragma once

#include "RankLineParser.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <vector>

namespace services
{

// Checks a list as its text streams in, before it is installed: counts its distinct domains
// and refuses, as soon as it shows, a list that is mostly lines without a domain (a file of
// empty lines) or mostly domains named before. It keeps only a hash of each domain, so that
// checking costs a fraction of the memory of loading the list.
class ListCheck
{
public:
    // Adds the next piece of text; false, with the reason in error, once the list is refused.
    bool add(QByteArrayView text, QString *error);
    // Ends the text; false, with the reason in error, when the list is refused.
    bool finish(QString *error);

    qsizetype domains() const { return m_distinct; }

private:
    // More lines than this without a domain, or repeating one, are tolerated in any list.
    static constexpr qsizetype kSlack = 10000;
    // A line longer than this is no line of a list; it is skipped without being kept.
    static constexpr qsizetype kMaxLineBytes = 4096;

    void addLine(std::span<char> line);
    void countDistinct();
    bool verdict(QString *error) const;

    RankLineParser m_parser;
    QByteArray m_partial; // the start of a line whose end has not arrived
    bool m_overlong = false;
    qsizetype m_lines = 0;
    qsizetype m_withoutDomain = 0;
    qsizetype m_domainLines = 0;
    // Distinct domains and repeated domain lines, as of the last count.
    qsizetype m_distinct = 0;
    qsizetype m_repeated = 0;
    std::vector<size_t> m_hashes; // sorted and unique up to m_sortedUpTo
    size_t m_sortedUpTo = 0;
};

} // namespace services
