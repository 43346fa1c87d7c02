/*
 * Accepts only http and https addresses before handing them to the platform, and tells the user
 * through the platform when either the check or the opening fails.
 */
#include "Browser.h"

#include "Platform.h"

#include <QUrl>

namespace browser
{

bool isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

void open(QWidget *parent, const QUrl &url)
{
    Platform &platform = Platform::instance();
    if (!isWebAddress(url) || !platform.openUrl(url))
        platform.message(parent,
                         QStringLiteral("Couldn't open %1 in a web browser.").arg(url.toString()));
}

} // namespace browser
