#include "RecordSet.h"

#include <QVariant>

RecordSet::RecordSet(QList<QSqlRecord> rows) : m_rows(std::move(rows)) {}

QString RecordSet::text(qsizetype row, const QString &field) const
{
    const QVariant value = m_rows.at(row).value(field);
    return value.isNull() ? QString() : value.toString();
}

qint64 RecordSet::integer(qsizetype row, const QString &field) const
{
    const QVariant value = m_rows.at(row).value(field);
    return value.isNull() ? 0 : value.toLongLong();
}
