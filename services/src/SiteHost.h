#pragma once

#include <QByteArray>
#include <QList>
#include <QStringView>

namespace services
{

// Turns the site text a client asks about into the names to look up in a rank list.
class SiteHost
{
public:
    // The host of a site text given with or without a scheme, without its port, path, query
    // and trailing dot, in lower case and in its ASCII (punycode) form, as the lists write it.
    // Empty when the text holds no usable host.
    static QByteArray fromSiteText(QStringView siteText);

    // The host itself, then the host with its leading labels removed one at a time while at
    // least two labels remain: www.example.co.uk, example.co.uk, co.uk.
    static QList<QByteArray> lookupNames(const QByteArray &host);
};

} // namespace services
