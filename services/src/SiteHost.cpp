#include "SiteHost.h"

#include <QUrl>

namespace services
{

QByteArray SiteHost::fromSiteText(QStringView siteText)
{
    const QString trimmed = siteText.trimmed().toString();
    if (trimmed.isEmpty())
        return {};
    // fromUserInput supplies a missing scheme and tells "host:port" from "scheme:path".
    const QUrl url = QUrl::fromUserInput(trimmed);
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1().toLower();
    while (host.endsWith('.'))
        host.chop(1);
    if (!isValidLength(host))
        return {};
    return host;
}

bool SiteHost::isValidLength(QByteArrayView host)
{
    if (host.size() > kMaxHostLength)
        return false;
    qsizetype labelStart = 0;
    for (;;) {
        const qsizetype dot = host.indexOf('.', labelStart);
        const qsizetype labelEnd = dot < 0 ? host.size() : dot;
        if (labelEnd - labelStart > kMaxLabelLength)
            return false;
        if (dot < 0)
            return true;
        labelStart = dot + 1;
    }
}

QList<QByteArrayView> SiteHost::lookupNames(QByteArrayView host)
{
    QList<QByteArrayView> names;
    if (host.isEmpty())
        return names;
    names.append(host);
    qsizetype start = 0;
    for (;;) {
        const qsizetype dot = host.indexOf('.', start);
        // Stop before the last label: a name of one label is never looked up on its own.
        if (dot < 0 || host.indexOf('.', dot + 1) < 0)
            break;
        start = dot + 1;
        names.append(host.sliced(start));
    }
    return names;
}

} // namespace services
