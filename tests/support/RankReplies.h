#pragma once

#include <QByteArray>

// Rank replies in the form the rank service sends them: an XML declaration and a comment line
// ended by CRLF, the ALEXA root, line feeds inside, no newline at the end.
namespace RankReplies
{

// The site a rank request asks about, from the request's path and query; empty for any other
// request.
inline QByteArray siteOf(const QByteArray &target)
{
    const QByteArray prefix = "/data?cli=10&url=";
    return target.startsWith(prefix) ? QByteArray::fromPercentEncoding(target.mid(prefix.size()))
                                     : QByteArray();
}

inline QByteArray known(const QByteArray &domain, qint64 rank, bool withCountry = true)
{
    QByteArray body =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
        "<!-- Need more Alexa data?  Find our APIs here: https://aws.amazon.com/alexa/ -->\r\n"
        "<ALEXA VER=\"0.9\" URL=\"" +
        domain + "/\" HOME=\"0\" AID=\"=\" IDN=\"" + domain +
        "/\">\n"
        "<SD><POPULARITY URL=\"" +
        domain + "/\" TEXT=\"" + QByteArray::number(rank) +
        "\" SOURCE=\"panel\"/><REACH RANK=\"14430\"/><RANK DELTA=\"+947\"/>";
    if (withCountry)
        body += "<COUNTRY CODE=\"IN\" NAME=\"India\" RANK=\"4951\"/>";
    body += "</SD></ALEXA>";
    return body;
}

inline QByteArray unknownRoot(const QByteArray &domain)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
           "<!-- Need more Alexa data?  Find our APIs here: https://aws.amazon.com/alexa/ -->\r\n"
           "<ALEXA VER=\"0.9\" URL=\"" +
           domain + "/\" HOME=\"0\" AID=\"=\" IDN=\"" + domain +
           "/\">\n"
           "</ALEXA>";
}

inline QByteArray unknown404()
{
    return "<ALEXA VER=\"0.9\" URL=\"404\"/>\r\n"; // 30 bytes
}

} // namespace RankReplies
