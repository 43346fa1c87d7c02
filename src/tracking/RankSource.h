#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

// Where the rank service's ranks come from, as its status document (GET /status) tells: which
// list answers, its provider, date and size, and how its downloads fare.
struct RankSource {
    enum class List { Downloaded, File, Demo };
    enum class Download { Off, Never, Pending, Ok, Failed };

    List list = List::Demo;
    QString provider; // empty when the service doesn't know it
    QDate date;       // invalid for the demo list
    qint64 domains = 0;
    Download download = Download::Off;
    QString error; // why the last download failed

    // The status document, or nothing when the bytes are not one (not JSON, or not of its
    // shape): a rank service without it is told apart from one that has it.
    static std::optional<RankSource> read(const QByteArray &document);

    // Where ranks come from, in words: "Ranks from the Tranco list of 12 Dec 2026,
    // 1,000,000 sites", or for the demo list, that it answers and why.
    QString describe() const;
    // Sites without a rank, explained: "2 sites are not in the top 1,000,000".
    QString unranked(int count) const;
    // Why one site has no rank: "not in the top 1,000,000", or "not in the demo list".
    QString notInList() const;
};
