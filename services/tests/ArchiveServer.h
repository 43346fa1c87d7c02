#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHttpServer>
#include <QList>
#include <QString>

// A stand-in on 127.0.0.1 for a list provider's archive of daily ranks: answers
// GET /api/ranks/domain/DOMAIN from what was published for the domain (by default an empty
// history), and notes when each query came.
class ArchiveServer
{
public:
    struct Query {
        QString domain;
        qint64 atMs = 0; // since the server started
    };

    ArchiveServer();

    bool ok() const { return m_port != 0; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    void publish(const QString &domain, const QByteArray &body, int status = 200);
    const QList<Query> &queries() const { return m_queries; }

    // {"ranks":[...]} for days counted back from `last` (inclusive), the rank of each day
    // `first` and one more every day back.
    static QByteArray history(const QString &last, int days, int first);

private:
    struct Answer {
        QByteArray body;
        int status = 200;
    };

    QHttpServer m_http;
    QHash<QString, Answer> m_answers;
    QList<Query> m_queries;
    QElapsedTimer m_clock;
    quint16 m_port = 0;
};
