#ifndef FORMDIALOG_H
#define FORMDIALOG_H

#include <QDialog>

class AbstractForm;
class QPushButton;

// Hosts one form with "save" and "annuler". Browsers show it as a page of
// their stacked widget rather than as a window.
class FormDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FormDialog(AbstractForm *form, QWidget *parent = nullptr);

    AbstractForm *hostedForm() const { return form; }

public slots:
    void save();

private:
    AbstractForm *form;
    QPushButton *saveButton;
    QPushButton *cancelButton;
};

#endif // FORMDIALOG_H
