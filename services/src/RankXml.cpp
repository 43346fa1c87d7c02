#include "RankXml.h"

#include <QXmlStreamWriter>

namespace services
{

namespace
{

QString signedNumber(qint32 value)
{
    return (value >= 0 ? QStringLiteral("+") : QString()) + QString::number(value);
}

// The root element's attributes; the clients key on the domain written with a final "/".
void writeRootAttributes(QXmlStreamWriter &xml, const QByteArray &domain)
{
    const QString url = QString::fromLatin1(domain) + QLatin1Char('/');
    xml.writeAttribute(QStringLiteral("VER"), QStringLiteral("0.9"));
    xml.writeAttribute(QStringLiteral("URL"), url);
    xml.writeAttribute(QStringLiteral("HOME"), QStringLiteral("0"));
    xml.writeAttribute(QStringLiteral("AID"), QStringLiteral("="));
    xml.writeAttribute(QStringLiteral("IDN"), url);
}

void writeSiteData(QXmlStreamWriter &xml, const QByteArray &domain, const RankEntry &entry)
{
    const QString rank = QString::number(entry.rank);
    xml.writeStartElement(QStringLiteral("SD"));
    xml.writeEmptyElement(QStringLiteral("POPULARITY"));
    xml.writeAttribute(QStringLiteral("URL"), QString::fromLatin1(domain) + QLatin1Char('/'));
    xml.writeAttribute(QStringLiteral("TEXT"), rank);
    xml.writeAttribute(QStringLiteral("SOURCE"), QStringLiteral("panel"));
    // A top-sites list has one figure per domain, so the reach rank repeats it.
    xml.writeEmptyElement(QStringLiteral("REACH"));
    xml.writeAttribute(QStringLiteral("RANK"), rank);
    xml.writeEmptyElement(QStringLiteral("RANK"));
    xml.writeAttribute(QStringLiteral("DELTA"), signedNumber(entry.delta()));
    xml.writeEndElement();
}

QByteArray document(const QByteArray &domain, const RankEntry *entry)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument();
    xml.writeCharacters(QStringLiteral("\n"));
    xml.writeStartElement(QStringLiteral("ALEXA"));
    writeRootAttributes(xml, domain);
    if (entry)
        writeSiteData(xml, domain, *entry);
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

} // namespace

QByteArray RankXml::known(const QByteArray &domain, const RankEntry &entry)
{
    return document(domain, &entry);
}

QByteArray RankXml::unknown(const QByteArray &host)
{
    return document(host, nullptr);
}

} // namespace services
