#pragma once

class QUrl;
class QWidget;

namespace browser
{

// Whether an address is one for a web browser: http or https. Anything else (a file, a
// script, another program's scheme) is no site to open.
bool isWebAddress(const QUrl &url);

// Opens an http or https address in the web browser, and tells the user when it is no such
// address or no browser could take it.
void open(QWidget *parent, const QUrl &url);

} // namespace browser
