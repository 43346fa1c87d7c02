#pragma once

#include <QList>
#include <QSqlRecord>
#include <QString>

// The rows of one SELECT, read into memory so that the statement is finished before anyone
// looks at them and no connection holds a lock between events.
class RecordSet
{
public:
    RecordSet() = default;
    explicit RecordSet(QList<QSqlRecord> rows);

    bool isEmpty() const { return m_rows.isEmpty(); }
    qsizetype count() const { return m_rows.size(); }

    // A field as text; NULL reads as the empty text.
    QString text(qsizetype row, const QString &field) const;
    // A field as an integer; NULL reads as 0.
    qint64 integer(qsizetype row, const QString &field) const;

private:
    QList<QSqlRecord> m_rows;
};
