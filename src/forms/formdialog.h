#ifndef FORMDIALOG_H
#define FORMDIALOG_H

#include <QDialog>

class AbstractForm;
class QPushButton;

// Hosts one form with "save" and "annuler". Browsers show it as a page of
// their stacked widget rather than as a window. Leaving it with a modified
// form, by "annuler", Escape or closing, asks whether to save first.
class FormDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FormDialog(AbstractForm *form, QWidget *parent = nullptr);

    AbstractForm *hostedForm() const { return form; }

    // True when the dialog may go: the form unmodified, saved, or its
    // changes discarded; false when the user stays. *saved tells whether it
    // was saved on the way.
    bool maybeLeave(bool *saved = nullptr);
    // Finishes the dialog when maybeLeave() allows; true when it did.
    bool leave();

public slots:
    void save();
    void reject() override;
    // The hosted record's history, from the audit trail.
    void showHistory();

private:
    // The dialog of the form the focus is in: this one or one inside it.
    FormDialog *innermost();

    AbstractForm *form;
    QPushButton *saveButton;
    QPushButton *cancelButton;
};

#endif // FORMDIALOG_H
