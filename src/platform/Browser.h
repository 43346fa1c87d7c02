#pragma once

class QUrl;
class QWidget;

namespace browser
{

// Opens an address in the web browser, and tells the user when no browser could take it.
void open(QWidget *parent, const QUrl &url);

} // namespace browser
