#pragma once

#include <QHash>
#include <QString>

namespace services
{

// Named values sent as an HTML form encodes them, in a URL query or a POST body:
// "name=value" pairs joined by "&", "+" standing for a space and %XX for any byte.
class FormValues
{
public:
    // Adds the pairs of encoded text; a name given again replaces its earlier value.
    void add(const QString &encoded);

    bool contains(const QString &name) const { return m_values.contains(name); }
    QString value(const QString &name) const { return m_values.value(name); }
    QList<QString> names() const { return m_values.keys(); }

private:
    QHash<QString, QString> m_values;
};

} // namespace services
