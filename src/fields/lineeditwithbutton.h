#ifndef LINEEDITWITHBUTTON_H
#define LINEEDITWITHBUTTON_H

#include <QString>

class QLineEdit;
class QToolButton;
class QUrl;
class QWidget;

// The editor of the link, mail and theme fields: a line edit with a tool
// button after it, in a container the caller lays in (and so owns).
QWidget *lineEditWithButton(const QString &icon, QLineEdit **edit, QToolButton **button);

// Hands the link to the desktop; when no program takes it, a message box
// over parent says failure, for the user not to wait for a window.
void openOrTell(const QUrl &url, const QString &failure, QWidget *parent);

#endif // LINEEDITWITHBUTTON_H
