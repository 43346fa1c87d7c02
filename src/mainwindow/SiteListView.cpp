/*
 * Turns a tree view over the site list model into a flat list where one whole row is selected at a
 * time and nothing is edited in place, and passes user input on to the owning window as signals.
 * Clicking a heading moves the header's sort indicator, and that indicator's signal sorts the
 * model. setSortColumn and setSortDirection move the indicator with the signal blocked, so nothing
 * is sorted until sortRows is called. Dropped text or links, Enter or F2, Delete, double clicks
 * and menu requests are not acted on here; they are emitted as signals.
 */
#include "SiteListView.h"

#include "SiteListDelegate.h"
#include "SiteListModel.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QMimeData>

namespace
{
// Only plain text or URLs count, and a null MIME object is refused, so the drag handlers can pass
// theirs unchecked.
bool carriesText(const QMimeData *mime)
{
    return mime && (mime->hasText() || mime->hasUrls());
}

// Text wins when both text and URLs are present; with only URLs, the first URL becomes the text,
// and an empty URL list gives an empty string. The argument is dereferenced unguarded, so callers
// check carriesText first.
QString droppedText(const QMimeData *mime)
{
    if (mime->hasText())
        return mime->text();
    return mime->urls().isEmpty() ? QString() : mime->urls().constFirst().toString();
}
} // namespace

SiteListView::SiteListView(SiteListModel *model, QWidget *parent)
    : QTreeView(parent), m_model(model)
{
    setModel(model);
    setItemDelegate(new SiteListDelegate(this));
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    // Only a whole row can be selected and no trigger opens an editor; keyPressEvent turns Enter
    // and F2 into editRequested instead.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setDragEnabled(false);
    setDropIndicatorShown(false);
    header()->setSectionsClickable(true);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    // Section -1 starts the list with no column marked as sorted.
    header()->setSortIndicator(-1, Qt::AscendingOrder);
    header()->setSortIndicatorShown(true);
    // Each change of the indicator by the user resorts the model at once; the setters below block
    // this signal.
    connect(header(), &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) { m_model->sort(column, order); });
}

void SiteListView::setColumnWidths(const QString &widths)
{
    // Example: "175,225,75,*" on a four-column model sets sections 0 to 2 to those pixel widths
    // and stretches the last one. Parts beyond the model's column count are ignored. A "*" on any
    // other column only leaves stretching off, and a part that is not a number resizes its section
    // to 0.
    const QStringList parts = widths.split(QLatin1Char(','));
    // Stretching is reset first, so only a "*" on the last column turns it back on.
    header()->setStretchLastSection(false);
    for (int column = 0; column < parts.size() && column < m_model->columnCount(); ++column) {
        const QString part = parts.at(column).trimmed();
        if (part == QLatin1String("*"))
            header()->setStretchLastSection(column == m_model->columnCount() - 1);
        else
            header()->resizeSection(column, part.toInt());
    }
}

void SiteListView::setSortColumn(int column)
{
    // With the blocker, moving the indicator does not resort; the caller sets the column and the
    // direction, then sorts once with sortRows.
    const QSignalBlocker quiet(header());
    header()->setSortIndicator(column, header()->sortIndicatorOrder());
}

void SiteListView::setSortDirection(Qt::SortOrder order)
{
    const QSignalBlocker quiet(header());
    header()->setSortIndicator(header()->sortIndicatorSection(), order);
}

void SiteListView::sortRows()
{
    // Reads the indicator back, so it sorts by whatever the setters or the last heading click left
    // there.
    m_model->sort(header()->sortIndicatorSection(), header()->sortIndicatorOrder());
}

int SiteListView::selectedRow() const
{
    // With single selection, at most one row is selected; the first one, if any, is returned.
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void SiteListView::setSelectedRow(int row)
{
    // A row out of range, such as -1, clears the selection instead.
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    const QModelIndex index = m_model->index(row, 0);
    // Making the row current as well as selected moves the keyboard focus with it, and Rows
    // selects every cell of the line.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    scrollTo(index);
}

void SiteListView::dragEnterEvent(QDragEnterEvent *event)
{
    // Accepting text or links here and in dragMoveEvent lets the drag go on over the view; other
    // data is left unaccepted.
    if (carriesText(event->mimeData()))
        event->acceptProposedAction();
}

void SiteListView::dragMoveEvent(QDragMoveEvent *event)
{
    if (carriesText(event->mimeData()))
        event->acceptProposedAction();
}

void SiteListView::dropEvent(QDropEvent *event)
{
    if (!carriesText(event->mimeData()))
        return;
    event->acceptProposedAction();
    // The view inserts nothing itself; whoever listens decides what the dropped text means.
    Q_EMIT textDropped(droppedText(event->mimeData()));
}

void SiteListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base handler runs first, so the click's change of selection is in place when
    // listDoubleClicked is emitted.
    QTreeView::mouseDoubleClickEvent(event);
    Q_EMIT listDoubleClicked();
}

void SiteListView::keyPressEvent(QKeyEvent *event)
{
    const bool rowSelected = selectedRow() >= 0;
    // The keypad flag is dropped so that Enter on the keypad counts as having no modifier.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    // Edit and delete keys act only with a row selected and no modifier; otherwise they fall
    // through to the tree view's own handling further down.
    if (modifiers == Qt::NoModifier && rowSelected) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_F2:
            Q_EMIT editRequested();
            return;
        case Qt::Key_Delete:
            Q_EMIT deleteRequested();
            return;
        default:
            break;
        }
    }
    // Menu, or Shift+F10, asks for the menu even with no row selected; keyboardMenuPosition then
    // falls back to the viewport's corner.
    if ((event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
        (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
        Q_EMIT contextMenuWanted(keyboardMenuPosition());
        return;
    }
    // All other keys, such as the arrow keys, keep the tree view's usual navigation.
    QTreeView::keyPressEvent(event);
}

void SiteListView::contextMenuEvent(QContextMenuEvent *event)
{
    // Accepting the event stops it from going on to the parent, so only the emitted signal leads
    // to a menu.
    event->accept();
    Q_EMIT contextMenuWanted(event->reason() == QContextMenuEvent::Keyboard ? keyboardMenuPosition()
                                                                            : event->globalPos());
}

QPoint SiteListView::keyboardMenuPosition() const
{
    // With no row selected the rectangle stays invalid and the menu opens at the viewport's
    // top-left corner; otherwise it opens at the bottom-left of the row's first cell, mapped to
    // screen coordinates.
    const int row = selectedRow();
    const QRect rect = row >= 0 ? visualRect(m_model->index(row, 0)) : QRect();
    return viewport()->mapToGlobal(rect.isValid() ? rect.bottomLeft() : QPoint(0, 0));
}
