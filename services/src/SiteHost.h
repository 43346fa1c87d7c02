#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QStringView>

namespace services
{

// Turns the site text a client asks about into the names to look up in a rank list.
class SiteHost
{
public:
    // The longest host name and the longest label DNS allows.
    static constexpr qsizetype kMaxHostLength = 253;
    static constexpr qsizetype kMaxLabelLength = 63;

    // The host of a site text given with or without a scheme, without its port, path, query
    // and trailing dot, in lower case and in its ASCII (punycode) form, as the lists write it.
    // Empty when the text holds no usable host, or one longer than DNS allows.
    static QByteArray fromSiteText(QStringView siteText);

    // The host itself, then the host with its leading labels removed one at a time down to its
    // registrable domain, the public suffix and one label more: www.shop.example.co.uk,
    // shop.example.co.uk, example.co.uk and never co.uk. A host that is itself a public suffix,
    // or an IP address, is the only name. The names are views into host, which must outlive
    // them.
    static QList<QByteArrayView> lookupNames(const QByteArray &host);

private:
    static bool isValidLength(QByteArrayView host);
    static bool isIpAddress(const QByteArray &host);
};

} // namespace services
