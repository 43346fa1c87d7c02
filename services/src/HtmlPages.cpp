/*
 * Builds small UTF-8 HTML pages from one frame holding a title and body paragraphs, filled in for
 * error reports and for a site's rank lookup. Every caller's text is HTML-escaped, either by
 * paragraph or for the title, before it enters the markup.
 */
#include "HtmlPages.h"

#include <QLocale>

namespace services
{

namespace
{

QByteArray page(const QString &title, const QString &body)
{
    // The body is inserted unescaped because it is already markup made by paragraph.
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "</head>\n<body>\n%2</body></html>\n")
        .arg(title.toHtmlEscaped(), body)
        .toUtf8();
}

QString paragraph(const QString &text)
{
    return QStringLiteral("<p>%1</p>\n").arg(text.toHtmlEscaped());
}

} // namespace

QByteArray HtmlPages::error(int status, const QString &reason, const QString &message)
{
    // The same line serves as title and first paragraph, for example "Error 400 (Bad Request)".
    const QString title = QStringLiteral("Error %1 (%2)").arg(status).arg(reason);
    return page(title, paragraph(title) + paragraph(message));
}

QByteArray HtmlPages::siteInfo(const QString &siteText,
                               const std::optional<RankTable::Match> &match, qsizetype listSize)
{
    // The English locale adds group separators, so 1000000 becomes 1,000,000.
    const QLocale english(QLocale::English);
    const QString listLine =
        QStringLiteral("The loaded list holds %1 domains.").arg(english.toString(listSize));
    if (!match) {
        const QString site = siteText.isEmpty() ? QStringLiteral("(no site given)") : siteText;
        return page(QStringLiteral("Site information: %1").arg(site),
                    paragraph(QStringLiteral("The loaded list does not hold %1.").arg(site)) +
                        paragraph(listLine));
    }
    const QString domain = QString::fromLatin1(match->domain);
    const RankTable::Entry &entry = match->entry;
    QString body = paragraph(QStringLiteral("Domain: %1").arg(domain)) +
                   paragraph(QStringLiteral("Rank: %1").arg(english.toString(entry.rank)));
    // A previous rank gets its own line only when it is positive.
    if (entry.previousRank > 0)
        body += paragraph(QStringLiteral("Rank in the list loaded before: %1")
                              .arg(english.toString(entry.previousRank)));
    return page(QStringLiteral("Site information: %1").arg(domain), body + paragraph(listLine));
}

} // namespace services
