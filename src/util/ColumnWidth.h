#pragma once

#include <QHash>
#include <QStringList>

class QFontMetrics;
class QTreeView;

namespace code
{

// The width a column of `view` needs so that neither its heading, with room for the sort
// indicator, nor any of `texts` is cut, in the view's current font and style.
int FittingColumnWidth(const QTreeView &view, int column, const QStringList &texts = {});
// Widens every column of `view` narrower than its fitting width, given per column the widest
// texts it will hold; a stretched last column is left to the view.
void WidenColumnsToFit(QTreeView &view, const QHash<int, QStringList> &texts);
// `pattern` with each digit replaced by the widest digit of `metrics`: the widest text of its
// shape, such as a date stamp or a grouped number.
QString WidestDigits(const QString &pattern, const QFontMetrics &metrics);

} // namespace code
