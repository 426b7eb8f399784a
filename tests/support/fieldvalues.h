#ifndef FIELDVALUES_H
#define FIELDVALUES_H

#include <QDate>
#include <QString>
#include <QTextDocument>
#include <QVariant>
#include <QWidget>

// What the field widgets' tests compare and look at.

// A date field's value when it holds none: a null date, bound as NULL.
inline QVariant nullDate()
{
    return QVariant(QMetaType::fromType<QDate>());
}

// Whether an editor shows its text as one that cannot be stored.
inline bool isMarked(QWidget *editor)
{
    return editor->property("invalidInput").toBool();
}

// What older versions stored: the whole document of the rich text edit.
inline QString fullDocument(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    return document.toHtml();
}

#endif // FIELDVALUES_H
