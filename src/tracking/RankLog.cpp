#include "RankLog.h"

#include "RankReply.h"
#include "platform/SqlConnection.h"
#include "util/DateStamp.h"
#include "util/TextNumber.h"

RankLog::Observation RankLog::FetchLastRank(SqlConnection &db, qint32 siteId, const QString &date)
{
    const auto rows = db.select(QStringLiteral("Select * from Log where SiteID=") +
                                    QString::number(siteId) + QStringLiteral(" and LogDate=?"),
                                {date});
    if (!rows || rows->isEmpty())
        return {};
    return {qint32(rows->integer(0, QStringLiteral("Rank"))),
            qint32(rows->integer(0, QStringLiteral("MyDelta")))};
}

void RankLog::SaveRank(SqlConnection &db, const QString &rankCell, const QString &deltaCell,
                       const QString &siteIdCell)
{
    if (rankCell == QString::number(code::kNoRank))
        return;
    const QString date = code::DateStamp();
    const QString siteId = QString::number(code::NumericValue(siteIdCell));
    const qint32 rank = qint32(code::NumericValue(rankCell));
    const auto rows = db.select(QStringLiteral("Select * from Log where LogDate='") + date +
                                QStringLiteral("' and SiteID=") + siteId);
    if (!rows || rows->isEmpty()) {
        db.insertRecord(QStringLiteral("Log"),
                        {{QStringLiteral("LogDate"), date},
                         {QStringLiteral("Rank"), rank},
                         {QStringLiteral("MyDelta"), qint32(code::NumericValue(deltaCell))},
                         {QStringLiteral("SiteID"), siteId.toLongLong()}});
        db.execute(QStringLiteral("Update Site Set LastUpdate='") + date +
                   QStringLiteral("' where ID=") + siteId);
    } else {
        db.updateRecord(QStringLiteral("Log"), rows->integer(0, QStringLiteral("ID")),
                        {{QStringLiteral("Rank"), rank}});
    }
    db.commit();
}

void RankLog::SaveCategoryDate(SqlConnection &db, const QString &categoryId)
{
    db.execute(QStringLiteral("Update Category Set LastUpdate='") + code::DateStamp() +
               QStringLiteral("' where ID=") + QString::number(code::NumericValue(categoryId)));
    db.commit();
}

QStringList RankLog::JumpMarkers(const QList<qint64> &ranks)
{
    QStringList markers;
    markers.reserve(ranks.size());
    for (qsizetype i = 0; i < ranks.size(); ++i) {
        QString marker;
        if (i + 1 < ranks.size() && ranks.at(i + 1) < ranks.at(i))
            marker = QStringLiteral("red");
        if (i > 0 && ranks.at(i) < ranks.at(i - 1))
            marker = QStringLiteral("blue");
        markers << marker;
    }
    return markers;
}
