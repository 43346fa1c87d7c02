#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <optional>
#include <span>

namespace services
{

// Reads the lines of a top-sites list one at a time: finds a header naming the columns,
// parses each line's rank and domain, and lower-cases the domain where it stands so that a
// caller holding the text can keep a view of it.
class RankLineParser
{
public:
    // What one line is.
    enum class Kind {
        Ignored, // blank, or a comment
        Header,  // names the columns of the lines after it
        Skipped, // gives no positive rank or no domain
        Domain,
    };
    struct Line {
        Kind kind = Kind::Ignored;
        QByteArrayView domain; // normalised, inside the text given; with Kind::Domain only
        qint32 rank = 0;
    };

    // Parses one line, given without its line end. The domain is normalised in place.
    Line parse(std::span<char> line);

private:
    // Where the rank and the domain stand in a line.
    struct Columns {
        int rank = 0;
        int domain = 1;
    };

    static QByteArrayView field(QByteArrayView line, int index);
    static std::optional<qint32> parseRank(QByteArrayView text);
    static std::optional<Columns> headerColumns(QByteArrayView line);
    static bool isDomainText(QByteArrayView text);
    static QByteArrayView normaliseInPlace(std::span<char> line, QByteArrayView domain);

    Columns m_columns;
    bool m_headerSeen = false;
};

} // namespace services
