#ifndef ABSTRACTFIELDWIDGET_H
#define ABSTRACTFIELDWIDGET_H

#include <QVariant>
#include <QWidget>

// One column's editor plus its completion state (FieldStates: to do, valid,
// error, not applicable). Subclasses lay in their editor with setWidget() and exchange
// the column's value through setValue() and value().
class AbstractFieldWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AbstractFieldWidget(QWidget *parent = nullptr);

    virtual void setValue(const QVariant &value) = 0;
    virtual QVariant value() = 0;

    // Reads again what the editor offers (the rows of a choice list) before
    // a record is loaded: other clients may have added some meanwhile. In two
    // steps, so that the read runs off the window's thread (WindowWork):
    // readChoices() touches no widget, applyChoices() then shows what it
    // read. refreshChoices() does both.
    virtual void readChoices() { }
    virtual void applyChoices() { }
    void refreshChoices();
    // Why what is typed cannot be stored (text that matches no choice, a
    // number out of range); empty when it can.
    virtual QString inputError() { return QString(); }
    // Frames the editor in red, the reason as its tooltip; an empty reason clears the mark.
    void markInputProblem(const QString &reason);
    // The same for what the form finds beyond the editor (a value its
    // column cannot hold, the record's rules: FieldRules), shown after the
    // editor's own reason and cleared apart from it.
    void markRuleProblem(const QString &reason);
    QString ruleProblem() const { return m_ruleProblem; }
    // What the number or date counts in, beside the editor: "mois".
    void setUnit(const QString &unit);

    // Any integer is kept as given, also one read back from the database.
    void setState(int state);
    int state() const { return m_state; }

    QWidget *editor() const { return widget; }

signals:
    void stateChanged();
    void changed();

public slots:
    // To do, valid, error, not applicable, to do again (FieldStates::next).
    void toogleState();

protected:
    void setWidget(QWidget *editor);
    // The part of the editor that markInputProblem() frames, when the editor
    // is a container (a line edit and its button).
    void setMarkedWidget(QWidget *marked) { markedWidget = marked; }

private:
    QWidget *widget = nullptr;
    QWidget *markedWidget = nullptr;
    void showProblems();

    QString ownProblem;
    QString m_ruleProblem;
    QString shownProblem;
    QString unmarkedToolTip;
    int m_state = 0;
};

#endif // ABSTRACTFIELDWIDGET_H
