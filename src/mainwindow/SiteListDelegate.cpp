#include "SiteListDelegate.h"

#include <QColor>

void SiteListDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant colour = index.data(Qt::ForegroundRole);
    if (!colour.isValid())
        return;
    const QColor textColour = colour.value<QColor>();
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        option->palette.setColor(group, QPalette::Text, textColour);
        option->palette.setColor(group, QPalette::HighlightedText, textColour);
    }
}
