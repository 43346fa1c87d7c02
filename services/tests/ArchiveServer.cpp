#include "ArchiveServer.h"

#include <QDate>
#include <QHttpServerResponse>

ArchiveServer::ArchiveServer()
{
    // The clock starts before the route exists, so atMs counts from construction.
    m_clock.start();
    m_http.route(QStringLiteral("/api/ranks/domain/<arg>"), [this](const QString &domain) {
        m_queries.append({domain, m_clock.elapsed()});
        const Answer answer = m_answers.value(domain, {QByteArrayLiteral("{\"ranks\":[]}"), 200});
        return QHttpServerResponse(QByteArrayLiteral("application/json"), answer.body,
                                   QHttpServerResponse::StatusCode(answer.status));
    });
    // Port 0 lets the system pick a free port; a failed listen leaves m_port at 0, which ok()
    // reports.
    m_port = m_http.listen(QHostAddress(QHostAddress::LocalHost), 0);
}

void ArchiveServer::publish(const QString &domain, const QByteArray &body, int status)
{
    m_answers.insert(domain, {body, status});
}

QByteArray ArchiveServer::history(const QString &last, int days, int first)
{
    const QDate lastDay = QDate::fromString(last, Qt::ISODate);
    QByteArray body = "{\"ranks\":[";
    // With days 3 and first 5, the ranks are 5, 6 and 7, for the last day and the two days before
    // it.
    for (int i = 0; i < days; ++i) {
        if (i > 0)
            body += ',';
        body += "{\"date\":\"" + lastDay.addDays(-i).toString(Qt::ISODate).toLatin1() +
                "\",\"rank\":" + QByteArray::number(first + i) + '}';
    }
    return body + "]}";
}
