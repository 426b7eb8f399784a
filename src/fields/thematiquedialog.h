#ifndef THEMATIQUEDIALOG_H
#define THEMATIQUEDIALOG_H

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QTreeWidget;

// The choice of a protocol's themes among those of the table thematiques,
// several at once, those of the field's value ticked. A theme of the value
// that the table no longer holds stays ticked, said to be missing, until
// the user unticks it. Only OK changes the value; as stored, the names
// joined by commas ("A,B").
class ThematiqueDialog : public QDialog
{
    Q_OBJECT
public:
    struct Theme {
        QString cnu;
        QString name;
    };

    ThematiqueDialog(const QList<Theme> &themes, const QString &value, QWidget *parent = nullptr);

    // The value for the choice ticked: the one given when the same themes
    // are ticked; else those of the value still ticked, in its order, then
    // those newly ticked, in the list's.
    QString value() const;
    QTreeWidget *tree() const { return m_tree; }

    // The themes a value names: split at its commas, trimmed, empty ones
    // left out.
    static QStringList themesOf(const QString &value);

private:
    QTreeWidget *m_tree;
    QString m_value;
};

#endif // THEMATIQUEDIALOG_H
