#include "SiteHost.h"

#include <QUrl>

#include <arpa/inet.h>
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
    const QStringView trimmed = siteText.trimmed();
    if (trimmed.isEmpty())
        return {};
    // A text without a scheme is read as an http address, so that "host:port" is not taken for
    // a scheme and a path. (QUrl::fromUserInput does the same, parsing the text twice over.)
    const bool hasScheme = trimmed.contains(QLatin1String("://"));
    const QUrl url(hasScheme ? trimmed.toString() : QLatin1String("http://") + trimmed.toString(),
                   QUrl::TolerantMode);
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
    in6_addr address;
    return inet_pton(AF_INET, host.constData(), &address) == 1 ||
           inet_pton(AF_INET6, host.constData(), &address) == 1;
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
