#include "SiteHost.h"

#include <QHostAddress>
#include <QUrl>

#include <libpsl.h>

#include <memory>

namespace services
{

namespace
{

// The Public Suffix List as the system ships it, loaded once for the whole process: the
// newer of the library's built-in copy and the distribution's file.
const psl_ctx_t *publicSuffixList()
{
    static const std::unique_ptr<psl_ctx_t, decltype(&psl_free)> list(psl_latest(nullptr),
                                                                      &psl_free);
    return list ? list.get() : psl_builtin();
}

} // namespace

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

bool SiteHost::isIpAddress(const QByteArray &host)
{
    // QUrl writes IPv6 hosts without their brackets and IPv4 ones in dotted decimal.
    return !QHostAddress(QString::fromLatin1(host)).isNull();
}

QList<QByteArrayView> SiteHost::lookupNames(const QByteArray &host)
{
    QList<QByteArrayView> names;
    if (host.isEmpty())
        return names;
    names.append(host);
    if (isIpAddress(host))
        return names;
    // A view into host (null-terminated), or nothing when host is a public suffix itself.
    const char *registrable = psl_registrable_domain(publicSuffixList(), host.constData());
    if (!registrable)
        return names;
    const qsizetype last = registrable - host.constData();
    qsizetype start = 0;
    while (start < last) {
        start = host.indexOf('.', start) + 1;
        names.append(QByteArrayView(host).sliced(start));
    }
    return names;
}

} // namespace services
