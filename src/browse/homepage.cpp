#include "homepage.h"

#include "fields/abstractfieldwidget.h"
#include "fields/fieldlistwidget.h"
#include "forms/abstractform.h"
#include "forms/formdialog.h"
#include "recordforms.h"
#include "session/failurebox.h"
#include "session/reconnector.h"
#include "session/steprunner.h"
#include "session/windowwork.h"
#include "store/currentuser.h"
#include "store/sqlfailure.h"
#include "store/sqlhelper.h"
#include "study/fieldquestions.h"
#include "study/tabletitles.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace {

QString shortDate(const QDate &date)
{
    return date.isValid() ? QLocale().toString(date, QLocale::ShortFormat) : QString();
}

void keepRecord(QTreeWidgetItem *item, const HomeItems::Record &record)
{
    item->setData(0, HomePage::TableRole, record.table);
    item->setData(0, HomePage::IdRole, record.id);
    item->setData(0, HomePage::FieldRole, record.field);
    item->setData(0, HomePage::FieldLabelRole, record.fieldLabel);
}

} // namespace

HomePage::HomePage(QWidget *parent, const QList<HomeItems::DeadlineSource> &deadlines)
    : QWidget(parent), deadlineSources(deadlines), stack(new QStackedWidget(this)), page(new QWidget(stack))
{
    setObjectName("homePage");
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(stack);
    stack->addWidget(page);

    auto *heading = new QLabel(tr("Accueil"), page);
    heading->setObjectName("homeHeading");
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    heading->setFont(font);
    reloadButton = new QPushButton(tr("actualiser"), page);
    reloadButton->setObjectName("homeReloadButton");
    reloadButton->setShortcut(QKeySequence::Refresh);
    reloadButton->setToolTip(
        tr("Lire la page à nouveau (%1)").arg(reloadButton->shortcut().toString(QKeySequence::NativeText)));
    connect(reloadButton, &QPushButton::clicked, this, &HomePage::reload);
    auto *top = new QHBoxLayout;
    top->addWidget(heading);
    top->addStretch();
    top->addWidget(reloadButton);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    this->tasks = makeSection("tasks", tr("Vos tâches"), {tr("fiche"), tr("table"), tr("en erreur"), tr("à faire")});
    questions = makeSection("questions", tr("Questions en attente de vous"),
                            {tr("fiche"), tr("table"), tr("champ"), tr("statut"), tr("à vous de"), tr("posée par"),
                             tr("dernière activité")});
    this->deadlines = makeSection("deadlines", tr("Échéances des %1 prochains jours").arg(HomeItems::deadlineDays),
                                  {tr("échéance"), tr("objet"), tr("fiche")});
    lateCentres = makeSection("lateCentres", tr("Centres en retard de recrutement"),
                              {tr("centre"), tr("protocole"), tr("prévus"), tr("inclus"), tr("fin des inclusions"),
                               tr("objectif atteint le")});
    for (const Section *section : {&this->tasks, &questions, &this->deadlines, &lateCentres})
        layout->addWidget(section->box, 1);
    layout->addStretch(0);
    // Without a register of deadlines there is nothing to say about them.
    this->deadlines.box->setVisible(!deadlineSources.isEmpty());

    reload();
}

HomePage::Section HomePage::makeSection(const QString &name, const QString &title, const QStringList &headers)
{
    Section section;
    section.title = title;
    section.box = new QGroupBox(title, page);
    section.box->setObjectName(name + "Box");
    section.note = new QLabel(section.box);
    section.note->setObjectName(name + "Note");
    section.note->setWordWrap(true);
    section.note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    section.tree = new QTreeWidget(section.box);
    section.tree->setObjectName(name + "Tree");
    section.tree->setHeaderLabels(headers);
    section.tree->setRootIsDecorated(false);
    section.tree->setAllColumnsShowFocus(true);
    section.tree->setUniformRowHeights(true);
    section.tree->setAlternatingRowColors(true);
    section.tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    section.tree->setToolTip(
        tr("%1 ou double-clic : ouvrir la fiche").arg(QKeySequence(Qt::Key_Return).toString(QKeySequence::NativeText)));
    connect(section.tree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) { openItem(item); });
    auto *box = new QVBoxLayout(section.box);
    box->addWidget(section.note);
    box->addWidget(section.tree, 1);
    return section;
}

void HomePage::reload()
{
    if (openForm())
        return;
    HomeItems::Items items;
    const int userId = CurrentUser::id();
    const QString login = CurrentUser::login();
    const QDate today = QDate::currentDate();
    const QList<HomeItems::DeadlineSource> sources = deadlineSources;
    WindowWork::Outcome outcome = WindowWork::Outcome::Done;
    const auto readIt = [&] {
        outcome = WindowWork::run(window(), tr("Lecture de la page d'accueil"),
                                  [&] { items = HomeItems::read(userId, login, today, sources); });
    };
    readIt();
    const auto lost = [&items] {
        for (const QSqlError &error :
             {items.tasks.error, items.questions.error, items.deadlines.error, items.lateCentres.error}) {
            if (error.isValid() && Reconnector::isLost(error))
                return true;
        }
        return false;
    };
    if (outcome == WindowWork::Outcome::Done && lost() && Reconnector::instance()->restore(this))
        readIt();
    showItems(items, outcome == WindowWork::Outcome::GivenUp ? tr("la lecture a été abandonnée.") : QString());
}

template <typename T>
bool HomePage::showPart(Section &section, const HomeItems::Part<T> &part, const QString &none,
                        const QString &interrupted)
{
    section.tree->clear();
    if (!part.read) {
        QString why = interrupted;
        if (why.isEmpty())
            why = SqlFailure::sentence(part.error);
        if (why.isEmpty())
            why = part.error.text();
        section.box->setTitle(section.title);
        section.note->setText(tr("Cette partie n'a pas pu être lue : %1").arg(why));
        section.note->setStyleSheet("color: #a00000");
        section.note->show();
        section.tree->hide();
        return false;
    }
    section.box->setTitle(QString("%1 (%2)").arg(section.title).arg(part.rows.size()));
    section.note->setText(none);
    section.note->setStyleSheet("color: palette(mid)");
    section.note->setVisible(part.rows.isEmpty());
    section.tree->setVisible(!part.rows.isEmpty());
    return true;
}

void HomePage::showItems(const HomeItems::Items &items, const QString &interrupted)
{
    if (showPart(tasks, items.tasks, tr("Aucune fiche suivie n'a de champ à faire ou en erreur."), interrupted)) {
        for (const HomeItems::Task &task : items.tasks.rows) {
            auto *item = new QTreeWidgetItem(tasks.tree,
                                             {task.record.name, TableTitles::record(task.record.table),
                                              QString::number(task.errors), QString::number(task.todo)});
            keepRecord(item, task.record);
        }
    }
    if (showPart(questions, items.questions, tr("Aucune question n'attend de réponse ou de clôture de votre part."),
                 interrupted)) {
        for (const HomeItems::Question &question : items.questions.rows) {
            const bool answered = question.status == FieldQuestions::Answered;
            auto *item = new QTreeWidgetItem(
                questions.tree,
                {question.record.name, TableTitles::record(question.record.table),
                 question.record.fieldLabel.isEmpty() ? question.record.field : question.record.fieldLabel,
                 FieldQuestions::statusText(question.status), answered ? tr("fermer ou relancer") : tr("répondre"),
                 question.askedLogin, QLocale().toString(question.lastAt.toLocalTime(), QLocale::ShortFormat)});
            keepRecord(item, question.record);
        }
    }
    if (showPart(deadlines, items.deadlines,
                 tr("Aucune échéance dans les %1 prochains jours.").arg(HomeItems::deadlineDays), interrupted)) {
        for (const HomeItems::Deadline &deadline : items.deadlines.rows) {
            auto *item =
                new QTreeWidgetItem(deadlines.tree, {shortDate(deadline.due), deadline.what, deadline.record.name});
            keepRecord(item, deadline.record);
        }
    }
    if (showPart(lateCentres, items.lateCentres, tr("Aucun centre en retard de recrutement."), interrupted)) {
        for (const HomeItems::LateCentre &centre : items.lateCentres.rows) {
            auto *item = new QTreeWidgetItem(
                lateCentres.tree,
                {centre.record.name, centre.protocol, QString::number(centre.planned), QString::number(centre.included),
                 shortDate(centre.plannedEnd),
                 centre.targetDate.isValid() ? shortDate(centre.targetDate) : tr("jamais, à ce rythme")});
            keepRecord(item, centre.record);
        }
    }
    // A part with rows takes the room; the others keep to their sentence.
    auto *layout = static_cast<QVBoxLayout *>(page->layout());
    bool anyRows = false;
    for (const Section *section : {&tasks, &questions, &deadlines, &lateCentres}) {
        const bool rows = !section->tree->isHidden() && !section->box->isHidden();
        layout->setStretchFactor(section->box, rows ? 1 : 0);
        anyRows = anyRows || rows;
    }
    layout->setStretch(layout->count() - 1, anyRows ? 0 : 1);
}

void HomePage::focusFirstItem()
{
    for (const Section *section : {&tasks, &questions, &deadlines, &lateCentres}) {
        if (section->box->isHidden() || section->tree->isHidden() || section->tree->topLevelItemCount() == 0)
            continue;
        if (!section->tree->currentItem())
            section->tree->setCurrentItem(section->tree->topLevelItem(0));
        section->tree->setFocus(Qt::OtherFocusReason);
        return;
    }
    reloadButton->setFocus(Qt::OtherFocusReason);
}

AbstractForm *HomePage::formFor(const QString &table)
{
    if (AbstractForm *made = forms.value(table))
        return made;
    AbstractForm *made = RecordForms::make(table, this);
    if (made)
        forms.insert(table, made);
    return made;
}

AbstractForm *HomePage::openForm() const
{
    auto *dialog = qobject_cast<FormDialog *>(stack->currentWidget());
    return dialog ? dialog->hostedForm() : nullptr;
}

bool HomePage::maybeLeave()
{
    auto *dialog = qobject_cast<FormDialog *>(stack->currentWidget());
    if (!dialog)
        return true;
    leaving = true;
    const bool left = dialog->leave();
    leaving = false;
    return left;
}

void HomePage::openItem(QTreeWidgetItem *item)
{
    if (!item || openForm())
        return;
    const QString table = item->data(0, TableRole).toString();
    const int id = item->data(0, IdRole).toInt();
    const QString field = item->data(0, FieldRole).toString();
    const QString label = item->data(0, FieldLabelRole).toString();
    AbstractForm *form = formFor(table);
    if (!form) {
        QMessageBox::information(
            this, tr("ouvrir la fiche"),
            tr("Les fiches de la table « %1 » ne s'ouvrent pas d'ici.").arg(TableTitles::table(table)));
        return;
    }
    // Read as it is now: it may have changed, or gone, since the page.
    QSqlRecord record;
    bool found = false;
    if (!RecordForms::readToOpen(this, table, id, &record, &found))
        return;
    if (!found) {
        QMessageBox::information(this, tr("ouvrir la fiche"),
                                 tr("Cette fiche (%1 %2) n'existe plus : elle a été supprimée.")
                                     .arg(TableTitles::record(table), item->text(0)));
        reload();
        return;
    }
    form->load(record);
    auto *dialog = new FormDialog(form);
    form->show();
    stack->addWidget(dialog);
    stack->setCurrentWidget(dialog);
    connect(dialog, &QDialog::finished, this, &HomePage::back);
    if (!field.isEmpty()) {
        RecordForms::showField(this, form, field, label);
        return;
    }
    // The cursor in the record's first field, as a list's edit puts it.
    for (FieldListWidget *fields : form->findChildren<FieldListWidget *>()) {
        if (!fields->isVisibleTo(dialog))
            continue;
        for (const QString &name : fields->fieldNames()) {
            AbstractFieldWidget *widget = fields->fieldWidget(name);
            QWidget *editor = widget ? widget->editor() : nullptr;
            if (editor && editor->isEnabled() && (editor->focusPolicy() & Qt::TabFocus)) {
                editor->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
        return;
    }
}

void HomePage::back(int result)
{
    auto *dialog = qobject_cast<FormDialog *>(sender());
    if (result == QDialog::Accepted)
        emit recordSaved();
    stack->setCurrentWidget(page);
    if (dialog) {
        AbstractForm *form = dialog->hostedForm();
        if (form && form->parent() == dialog) {
            form->hide();
            form->setParent(this);
        }
        stack->removeWidget(dialog);
        dialog->deleteLater();
    }
    if (leaving)
        return;
    // What was done in the form may have settled an item.
    reload();
    focusFirstItem();
}
