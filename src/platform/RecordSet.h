#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The rows of one SELECT, read into memory so that the statement is finished before anyone
// looks at them and no connection holds a lock between events. The values are kept row after
// row in one list; a field is reached by its column's index, or by its name.
class RecordSet
{
public:
    RecordSet() = default;
    // `values` holds the rows one after another, each with one value per column.
    RecordSet(QStringList columns, QVariantList values);

    bool isEmpty() const { return m_values.isEmpty(); }
    qsizetype count() const { return m_columns.isEmpty() ? 0 : m_values.size() / m_columns.size(); }

    // The index of a column by name (compared without regard to case), or -1.
    int column(const QString &field) const;

    // A field as text; NULL, or a column that does not exist, reads as the empty text.
    QString text(qsizetype row, int column) const;
    QString text(qsizetype row, const QString &field) const { return text(row, column(field)); }
    // A field as an integer; NULL, or a column that does not exist, reads as 0.
    qint64 integer(qsizetype row, int column) const;
    qint64 integer(qsizetype row, const QString &field) const
    {
        return integer(row, column(field));
    }

private:
    const QVariant &value(qsizetype row, int column) const;

    QStringList m_columns;
    QVariantList m_values;
};
