#include "DroppedLink.h"

#include "platform/Browser.h"
#include "util/Credentials.h"

#include <QUrl>

namespace
{
// Searching from the ninth character steps over the slashes of "http://" and "https://".
constexpr qsizetype kFirstSlashSearched = 8;
// No link a browser drags is longer; a longer text is no address to keep.
constexpr qsizetype kLongestDrop = 2048;

// The index of the last '.' or '/' before `end`, or -1.
qsizetype lastSeparatorBefore(const QString &text, qsizetype end)
{
    for (qsizetype i = end - 1; i >= 0; --i) {
        if (text.at(i) == QLatin1Char('.') || text.at(i) == QLatin1Char('/'))
            return i;
    }
    return -1;
}
} // namespace

std::optional<DroppedLink> DroppedLink::read(const QString &dropped)
{
    // A bare host reads as an http address, as a browser reads it.
    if (dropped.size() > kLongestDrop || !browser::isWebAddress(QUrl::fromUserInput(dropped)))
        return std::nullopt;
    // A user name and password are the link's secrets, not the site's address.
    const QString text = code::WithoutCredentials(dropped);
    const qsizetype slash = text.indexOf(QLatin1Char('/'), kFirstSlashSearched);
    if (slash < 0)
        return std::nullopt;
    DroppedLink link;
    link.url = text.left(slash);
    const qsizetype dot = text.lastIndexOf(QLatin1Char('.'), slash);
    if (dot < 0) {
        // No dot before the slash (a host such as localhost): the host as it stands.
        link.name = link.url.mid(link.url.lastIndexOf(QLatin1Char('/')) + 1);
        return link;
    }
    const qsizetype start = lastSeparatorBefore(text, dot) + 1;
    link.name = titleCase(text.mid(start, dot - start));
    return link;
}

QString DroppedLink::titleCase(const QString &text)
{
    QString result = text.toLower();
    bool wordStart = true;
    for (QChar &c : result) {
        if (wordStart && c.isLetter())
            c = c.toUpper();
        wordStart = c.isSpace();
    }
    return result;
}
