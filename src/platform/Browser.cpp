#include "Browser.h"

#include "Platform.h"

#include <QUrl>

namespace browser
{

void open(QWidget *parent, const QUrl &url)
{
    Platform &platform = Platform::instance();
    if (!platform.openUrl(url))
        platform.message(parent,
                         QStringLiteral("Couldn't open %1 in a web browser.").arg(url.toString()));
}

} // namespace browser
