#pragma once

#include <QStyledItemDelegate>

// Draws a cell's text in the colour its row asks for, on selected rows too, made readable on
// the row's background.
class SiteListDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
