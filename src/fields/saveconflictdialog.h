#ifndef SAVECONFLICTDIALOG_H
#define SAVECONFLICTDIALOG_H

#include <QDialog>
#include <QList>
#include <QString>

class QTreeWidget;

// Shown when a save finds that another client changed, since the form was
// loaded, fields that this user changed too, or deleted the record: field
// by field the loaded value, theirs and mine, and what to do about it.
class SaveConflictDialog : public QDialog
{
    Q_OBJECT
public:
    enum Choice {
        Back,
        KeepMine,
        TakeTheirs
    };

    struct Row {
        QString field;
        QString loaded;
        QString theirs;
        QString mine;
    };

    // deleted: the record is gone; keeping mine stores it as a new record,
    // and there is nothing of theirs to take.
    SaveConflictDialog(const QList<Row> &rows, bool deleted, QWidget *parent = nullptr);

    Choice choice() const { return m_choice; }
    QTreeWidget *tree() const { return m_tree; }

private:
    void choose(Choice choice);

    QTreeWidget *m_tree;
    Choice m_choice = Back;
};

#endif // SAVECONFLICTDIALOG_H
