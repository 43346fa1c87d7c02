/*
 * Recolours a site list cell's text before it is drawn, adjusting the row's foreground colour
 * against the background that cell will actually get.
 */
#include "SiteListDelegate.h"

#include "util/Contrast.h"

#include <QColor>

void SiteListDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant colour = index.data(Qt::ForegroundRole);
    // Rows without a colour keep the style's own text colours.
    if (!colour.isValid())
        return;
    // The row's colour keeps its hue but stays readable on the background it is drawn on.
    QPalette::ColorRole background = QPalette::Base;
    if (option->state & QStyle::State_Selected)
        background = QPalette::Highlight;
    else if (option->features & QStyleOptionViewItem::Alternate)
        background = QPalette::AlternateBase;
    // All three groups are set, so the colour holds when the window loses focus or the list is
    // disabled; HighlightedText covers selected rows.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor textColour =
            code::ReadableOn(colour.value<QColor>(), option->palette.color(group, background));
        option->palette.setColor(group, QPalette::Text, textColour);
        option->palette.setColor(group, QPalette::HighlightedText, textColour);
    }
}
