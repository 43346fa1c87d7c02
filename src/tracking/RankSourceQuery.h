#pragma once

#include "RankSource.h"

#include <QObject>

class HttpClient;

// Asks the rank service where its ranks come from (its status document, beside the rank
// requests). A service that answers with anything else, or not in time, is told nothing
// about: known() is emitted only for a status document.
class RankSourceQuery : public QObject
{
    Q_OBJECT

public:
    // A status document is a few hundred bytes; it comes from this machine or nowhere.
    static constexpr qint64 kMaxDocumentSize = 16 * 1024;
    static constexpr int kTimeoutMs = 5000;

    explicit RankSourceQuery(QObject *parent = nullptr);

    // Sends the question, abandoning one in flight.
    void ask();

Q_SIGNALS:
    void known(const RankSource &source);

private:
    HttpClient *m_client;
};
