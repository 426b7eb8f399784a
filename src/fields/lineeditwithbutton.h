#ifndef LINEEDITWITHBUTTON_H
#define LINEEDITWITHBUTTON_H

#include <QList>
#include <QString>

class QKeySequence;
class QLineEdit;
class QToolButton;
class QUrl;
class QWidget;

// The editor of the link, mail and theme fields: a line edit with a tool
// button after it, in a container the caller lays in (and so owns). The
// button is out of the Tab chain; fieldButtonKeys() in the line press it.
QWidget *lineEditWithButton(const QString &icon, QLineEdit **edit, QToolButton **button);
// Alt+Down and F4, as for a combo box's list and a date's calendar.
QList<QKeySequence> fieldButtonKeys();
// The button's tooltip: what it does, and its key.
QString fieldButtonTip(const QString &what);

// Hands the link to the desktop; when no program takes it, a message box
// over parent says failure, for the user not to wait for a window.
void openOrTell(const QUrl &url, const QString &failure, QWidget *parent);

#endif // LINEEDITWITHBUTTON_H
