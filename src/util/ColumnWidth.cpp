/*
 * Measures text as the style draws it, so tree view columns can be widened to fit.
 * FittingColumnWidth takes the larger of the heading's width and each cell text's width.
 * WidenColumnsToFit applies that width to each column, only ever growing it, and skips a
 * stretching last column. WidestDigits makes sample text for numbers not yet shown.
 */
#include "ColumnWidth.h"

#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QTreeView>

namespace
{
int HeadingWidth(const QHeaderView &header, const QString &heading)
{
    QStyleOptionHeader option;
    option.initFrom(&header);
    option.orientation = Qt::Horizontal;
    option.state |= QStyle::State_Horizontal | QStyle::State_Raised;
    option.text = heading;
    // The header measures its headings in bold, as some styles draw them.
    QFont bold = header.font();
    bold.setBold(true);
    option.fontMetrics = QFontMetrics(bold);
    const QSize text =
        header.style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), &header);
    // Any column can become the sorted one, and the indicator takes a square beside the text.
    return text.width() + text.height() + header.style()->pixelMetric(QStyle::PM_HeaderMargin);
}

int CellWidth(const QTreeView &view, const QString &text)
{
    QStyleOptionViewItem option;
    // Measured against the viewport, where items are painted; with eliding off, the full text
    // width counts.
    option.initFrom(view.viewport());
    option.font = view.font();
    option.fontMetrics = QFontMetrics(view.font());
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = text;
    option.textElideMode = Qt::ElideNone;
    return view.style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), &view).width();
}
} // namespace

namespace code
{

int FittingColumnWidth(const QTreeView &view, int column, const QStringList &texts)
{
    const QString heading =
        view.model() ? view.model()->headerData(column, Qt::Horizontal).toString() : QString();
    // With no model, or no texts for the column, the width is the heading's alone.
    int width = HeadingWidth(*view.header(), heading);
    for (const QString &text : texts)
        width = std::max(width, CellWidth(view, text));
    return width;
}

void WidenColumnsToFit(QTreeView &view, const QHash<int, QStringList> &texts)
{
    QHeaderView *header = view.header();
    const int last = header->count() - 1;
    for (int column = 0; column <= last; ++column) {
        // A stretching last section is sized by the header to fill the remaining space, so it is
        // left alone.
        if (column == last && header->stretchLastSection())
            continue;
        const int fitting = FittingColumnWidth(view, column, texts.value(column));
        // Only ever widens a column, so a column already wider than needed keeps its width.
        if (header->sectionSize(column) < fitting)
            header->resizeSection(column, fitting);
    }
}

QString WidestDigits(const QString &pattern, const QFontMetrics &metrics)
{
    QChar widest = QLatin1Char('0');
    // Keeps the first digit with the largest advance; e.g. if 8 is widest, "12,345" becomes
    // "88,888".
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(digit);
    }
    QString text = pattern;
    for (QChar &c : text) {
        if (c.isDigit())
            c = widest;
    }
    return text;
}

} // namespace code
