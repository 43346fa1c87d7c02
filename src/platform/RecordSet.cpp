/*
 * Stores a query's rows as one flat list. Each field is found from its row and column index. A
 * missing column reads as a shared invalid QVariant, which the typed getters turn into empty text
 * or 0.
 */
#include "RecordSet.h"

namespace
{
const QVariant kNull;
} // namespace

RecordSet::RecordSet(QStringList columns, QVariantList values)
    : m_columns(std::move(columns)), m_values(std::move(values))
{
}

int RecordSet::column(const QString &field) const
{
    for (qsizetype i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

const QVariant &RecordSet::value(qsizetype row, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return kNull;
    // Row 2, column 1 with three columns is index 2 × 3 + 1 = 7.
    return m_values.at(row * m_columns.size() + column);
}

QString RecordSet::text(qsizetype row, int column) const
{
    const QVariant &field = value(row, column);
    // Most fields are text or whole numbers: read them without a general conversion.
    if (field.typeId() == QMetaType::QString)
        return field.value<QString>();
    return field.isNull() ? QString() : field.toString();
}

qint64 RecordSet::integer(qsizetype row, int column) const
{
    const QVariant &field = value(row, column);
    if (field.typeId() == QMetaType::LongLong)
        return field.value<qlonglong>();
    return field.isNull() ? 0 : field.toLongLong();
}
