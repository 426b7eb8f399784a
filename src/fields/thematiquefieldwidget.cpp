#include "thematiquefieldwidget.h"

#include "lineeditwithbutton.h"
#include "session/failurebox.h"
#include "session/steprunner.h"
#include "store/sqlstatement.h"
#include "thematiquedialog.h"

#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>

ThematiqueFieldWidget::ThematiqueFieldWidget(QWidget *parent) : AbstractFieldWidget(parent)
{
    setWidget(lineEditWithButton(":/icons/small/search.png", &edit, &pickButton));
    pickButton->setToolTip(fieldButtonTip(tr("Choisir les thématiques dans la liste")));
    connect(pickButton, &QToolButton::clicked, this, &ThematiqueFieldWidget::showThematiquesList);
}

void ThematiqueFieldWidget::setValue(const QVariant &value)
{
    edit->setText(value.toString());
}

QVariant ThematiqueFieldWidget::value()
{
    return edit->text();
}

void ThematiqueFieldWidget::showThematiquesList()
{
    QList<ThematiqueDialog::Theme> themes;
    bool read = false;
    QSqlError error;
    // Once more after the connection is brought back (StepRunner).
    read = StepRunner::read(
        window(), tr("Lecture des thématiques"),
        [&](QSqlError *) {
            themes.clear();
            QSqlQuery query;
            query.setForwardOnly(true);
            read = SqlStatement::exec(query, "SELECT cnu, nom FROM thematiques ORDER BY nom, id");
            while (read && query.next())
                themes << ThematiqueDialog::Theme{query.value(0).toString(), query.value(1).toString()};
            if (read && query.lastError().isValid())
                read = false;
            error = query.lastError();
            return read;
        },
        &error);
    if (!read) {
        // An empty list would look like a table without themes.
        FailureBox::show(window(), tr("Thématiques"), tr("Les thématiques n'ont pas pu être lues."), error);
        return;
    }
    // A child of the form's window: centred and modal over it.
    ThematiqueDialog dialog(themes, edit->text(), window());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString chosen = dialog.value();
    if (chosen == edit->text())
        return;
    edit->setText(chosen);
    emit changed();
}
