#include "RankXml.h"

#include <QString>
#include <QStringBuilder>

namespace services
{

namespace
{

// The replies are small and fixed in shape, so they are put together from their parts: an
// XML writer took four times as long as the rest of a request. Names from the lists and from
// QUrl hosts hold no XML special characters; anything else is escaped all the same.
QByteArray attributeText(const QByteArray &name)
{
    for (const char c : name) {
        if (c == '<' || c == '>' || c == '&' || c == '"')
            return QString::fromLatin1(name).toHtmlEscaped().toLatin1();
    }
    return name;
}

QByteArray signedNumber(qint32 value)
{
    const QByteArray number = QByteArray::number(value);
    return value >= 0 ? '+' + number : number;
}

// The root element's start tag; the clients key on the domain written with a final "/".
QByteArray rootStart(const QByteArray &url)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ALEXA VER=\"0.9\" URL=\"" % url %
           "\" HOME=\"0\" AID=\"=\" IDN=\"" % url % "\"";
}

} // namespace

QByteArray RankXml::known(const QByteArray &domain, const RankTable::Entry &entry)
{
    const QByteArray url = attributeText(domain) + '/';
    const QByteArray rank = QByteArray::number(entry.rank);
    // A top-sites list has one figure per domain, so the reach rank repeats it.
    // QStringBuilder's % joins the parts with one allocation.
    return rootStart(url) % "><SD><POPULARITY URL=\"" % url % "\" TEXT=\"" % rank %
           "\" SOURCE=\"panel\"/><REACH RANK=\"" % rank % "\"/><RANK DELTA=\"" %
           signedNumber(entry.delta()) % "\"/></SD></ALEXA>\n";
}

QByteArray RankXml::unknown(const QByteArray &host)
{
    return rootStart(attributeText(host) + '/') % "/>\n";
}

} // namespace services
