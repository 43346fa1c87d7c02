#pragma once

#include <QTreeView>

class SiteListModel;

// The site list box: a single-selection list of rows with headings, sorted through its model's
// compare handler, that accepts dropped text.
class SiteListView : public QTreeView
{
    Q_OBJECT

public:
    explicit SiteListView(SiteListModel *model, QWidget *parent = nullptr);

    SiteListModel *siteModel() const { return m_model; }

    // Column widths as text, such as "175,225,75,*": pixels, "*" for the remaining width.
    void setColumnWidths(const QString &widths);
    void setSortColumn(int column);
    void setSortDirection(Qt::SortOrder order);
    // Sorts by the sort column and direction.
    void sortRows();

    // The selected row, or -1.
    int selectedRow() const;
    void setSelectedRow(int row);

Q_SIGNALS:
    void textDropped(const QString &text);
    // A double click anywhere in the list, on a row or not.
    void listDoubleClicked();
    // Enter, Return or F2 with a row selected.
    void editRequested();
    // Delete with a row selected.
    void deleteRequested();
    // The context menu asked for by the mouse, the Menu key or Shift+F10, to open at `globalPos`.
    void contextMenuWanted(const QPoint &globalPos);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // Where a menu asked for from the keyboard opens: below the selected row's start.
    QPoint keyboardMenuPosition() const;

    SiteListModel *m_model;
};
