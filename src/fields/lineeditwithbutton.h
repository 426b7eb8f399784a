#ifndef LINEEDITWITHBUTTON_H
#define LINEEDITWITHBUTTON_H

#include <QString>

class QLineEdit;
class QToolButton;
class QWidget;

// The editor of the link, mail and theme fields: a line edit with a tool
// button after it, in a container the caller lays in (and so owns).
QWidget *lineEditWithButton(const QString &icon, QLineEdit **edit, QToolButton **button);

#endif // LINEEDITWITHBUTTON_H
