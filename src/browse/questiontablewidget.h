#ifndef QUESTIONTABLEWIDGET_H
#define QUESTIONTABLEWIDGET_H

#include "abstractformtablewidget.h"

#include <QHash>

class QCheckBox;
class QToolButton;

// Every question on every record's fields, as a work list: the record as
// its users know it, with its centre and protocol where it has them, the
// question's status, age and last activity. Check boxes narrow it to the
// user's questions, their centres' and the unclosed ones. Questions are
// the records' evidence: the list adds and deletes none. Opening a row
// shows its record's form at the field, with the field's question window.
class QuestionTableWidget : public AbstractFormTableWidget
{
    Q_OBJECT
public:
    explicit QuestionTableWidget(QWidget *parent = nullptr);

    QCheckBox *mineCheckBox() const { return mine; }
    QCheckBox *myCentresCheckBox() const { return myCentres; }
    QCheckBox *unclosedCheckBox() const { return unclosed; }

public slots:
    void addRecord() override { }
    void remRecord() override { }
    // The selected question's record in its own form, the field in view
    // with its question open.
    void editRecord() override;

private:
    // The list's statement for the boxes ticked, on the session's engine.
    QString statement() const;
    // The form the record's own list uses, made once per table; null for
    // a table without one.
    AbstractForm *formFor(const QString &table);
    // The field in view and focused, then its question window.

    QCheckBox *mine;
    QCheckBox *myCentres;
    QCheckBox *unclosed;
    QToolButton *openButton;
    QHash<QString, AbstractForm *> forms;
};

#endif // QUESTIONTABLEWIDGET_H
