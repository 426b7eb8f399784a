#include "questiontablewidget.h"
#include "ui_abstractformtablewidget.h"

#include "fields/abstractfieldwidget.h"
#include "fields/fieldlistwidget.h"
#include "fullcentreform.h"
#include "list/sqltablemodel.h"
#include "questionstatusdelegate.h"
#include "recordforms.h"
#include "session/failurebox.h"
#include "session/steprunner.h"
#include "store/currentuser.h"
#include "store/schema.h"
#include "store/sqlhelper.h"
#include "store/sqlstatement.h"
#include "study/fieldquestions.h"
#include "study/recordnames.h"
#include "study/tabletitles.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace {

// The tables whose records have forms, hence fields that take questions.
const QStringList &questionedTables()
{
    static const QStringList tables = {"promoteurs",     "protocoles",        "centres",        "patients",
                                       "annuaires",      "annuaires_centres", "etablissements", "promoteur_types",
                                       "phases",         "type_essaies",      "reseaux",        "thematiques",
                                       "statuts_patient"};
    return tables;
}

} // namespace

QuestionTableWidget::QuestionTableWidget(QWidget *parent) : AbstractFormTableWidget(FieldQuestions::tableName, parent)
{
    // Read-only: a question is stepped in its window beside the form.
    for (QWidget *button : {static_cast<QWidget *>(ui->addButton), static_cast<QWidget *>(ui->editButton),
                            static_cast<QWidget *>(ui->remButton), static_cast<QWidget *>(ui->addTagButton),
                            static_cast<QWidget *>(ui->remTagButton)})
        button->hide();
    // The trail keeps the steps under the records' tables, not here.
    if (auto *history = findChild<QToolButton *>("exportHistoryButton"))
        history->hide();

    openButton = new QToolButton(ui->page1);
    openButton->setObjectName("openRecordButton");
    openButton->setText(tr("ouvrir la fiche"));
    openButton->setToolTip(tr("La fiche de la question choisie, au champ en question (%1 ou double-clic)")
                               .arg(QKeySequence(Qt::Key_Return).toString(QKeySequence::NativeText)));
    addBesideExport(openButton, false);
    connect(openButton, &QToolButton::clicked, this, &QuestionTableWidget::editRecord);

    mine = new QCheckBox(tr("mes questions"), ui->page1);
    mine->setObjectName("mineCheckBox");
    mine->setToolTip(tr("Les questions que vous avez posées ou auxquelles vous avez écrit"));
    myCentres = new QCheckBox(tr("mes centres"), ui->page1);
    myCentres->setObjectName("myCentresCheckBox");
    myCentres->setToolTip(tr("Les questions sur les centres dont vous êtes du personnel, leurs patients et "
                             "leur personnel"));
    unclosed = new QCheckBox(tr("ouvertes seulement"), ui->page1);
    unclosed->setObjectName("unclosedCheckBox");
    unclosed->setToolTip(tr("Les questions ouvertes ou répondues, pas encore fermées"));
    auto *row = new QHBoxLayout;
    row->addWidget(mine);
    row->addWidget(myCentres);
    row->addWidget(unclosed);
    row->addStretch();
    if (auto *box = qobject_cast<QBoxLayout *>(ui->tableView->parentWidget()->layout()))
        box->insertLayout(box->indexOf(ui->tableView), row);
    for (QCheckBox *check : {mine, myCentres, unclosed})
        connect(check, &QCheckBox::toggled, this, [this] { setQuery(statement()); });
    pressOnKeys(mine, QKeySequence(Qt::ALT | Qt::Key_M));
    pressOnKeys(myCentres, QKeySequence(Qt::ALT | Qt::Key_C));
    pressOnKeys(unclosed, QKeySequence(Qt::ALT | Qt::Key_O));

    // Tinted by status: a question has no field states to be complete by.
    ui->tableView->setItemDelegate(new QuestionStatusDelegate(tableModel(), this));
    setQuery(statement());
}

QString QuestionTableWidget::statement() const
{
    const QSqlDatabase db = QSqlDatabase::database();
    const QSqlDriver *driver = db.driver();
    const QString engine = Schema::engineForDriver(db.driverName());
    const auto literal = [driver](const QVariant &value) { return SqlStatement::literal(driver, value); };
    const auto concatenated = [&engine](const QStringList &parts) {
        return engine == "mysql" ? "CONCAT(" + parts.join(", ") + ")" : "(" + parts.join(" || ") + ")";
    };

    QStringList titles;
    QStringList names;
    for (const QString &table : questionedTables()) {
        titles << QString("WHEN %1 THEN %2").arg(literal(table), literal(TableTitles::table(table)));
        names << QString("WHEN %1 THEN %2")
                     .arg(literal(table), RecordNames::nameExpression(table, engine, "q.record_id"));
    }
    const QString gone = concatenated({literal(tr("n° ")), "q.record_id"});

    // Whole days from the question to its close, or to now; the times are UTC.
    QString age;
    if (engine == "postgresql")
        age = "CAST(EXTRACT(DAY FROM COALESCE(q.closed_at, CURRENT_TIMESTAMP AT TIME ZONE 'UTC') - q.asked_at) "
              "AS INTEGER)";
    else if (engine == "mysql")
        age = "TIMESTAMPDIFF(DAY, q.asked_at, COALESCE(q.closed_at, UTC_TIMESTAMP(3)))";
    else
        age = "CAST(julianday(COALESCE(q.closed_at, 'now')) - julianday(q.asked_at) AS INTEGER)";
    const QString lastDay = engine == "sqlite" ? "date(q.last_at)" : "CAST(q.last_at AS DATE)";

    QStringList where;
    const QString login = CurrentUser::login();
    const int userId = CurrentUser::id();
    if (mine && mine->isChecked()) {
        // By login: on a file every login is its one local user. An
        // account's own row counts too where the login found one.
        QString asked = "q.asked_login = " + literal(login);
        QString wrote = "m.user_login = " + literal(login);
        if (userId != CurrentUser::fallbackId) {
            asked += " OR q.asked_by = " + literal(userId);
            wrote += " OR m.user_id = " + literal(userId);
        }
        where << QString("(%1 OR EXISTS (SELECT 1 FROM %2 m WHERE m.question_id = q.id AND (%3)))")
                     .arg(asked, FieldQuestions::messagesTable, wrote);
    }
    if (myCentres && myCentres->isChecked())
        where << "qc.id IN (SELECT sc.centre_id FROM annuaires_centres sc JOIN utilisateurs su "
                 "ON su.annuaire_id = sc.annuaire_id WHERE su.id = "
                + literal(userId) + ")";
    if (unclosed && unclosed->isChecked())
        where << "q.status <> " + literal(int(FieldQuestions::Closed));

    QStringList statuses;
    for (int status : {FieldQuestions::Open, FieldQuestions::Answered, FieldQuestions::Closed})
        statuses << QString("WHEN %1 THEN %2").arg(status).arg(literal(FieldQuestions::statusText(status)));

    // One statement: each record named by a lookup of its own row, its
    // centre and protocol through the patient or staff link it is.
    return QString("SELECT q.id, CASE q.table_name %1 ELSE q.table_name END AS \"table\", "
                   "COALESCE(CASE q.table_name %2 END, %3) AS \"fiche\", q.field_label AS \"champ\", "
                   "qc.numero AS \"centre\", qr.nom AS \"protocole\", CASE q.status %4 END AS \"statut\", "
                   "%5 AS \"age_jours\", q.asked_login AS \"posee_par\", %6 AS \"derniere_activite\" "
                   "FROM %7 q "
                   "LEFT JOIN patients qp ON q.table_name = 'patients' AND qp.id = q.record_id "
                   "LEFT JOIN annuaires_centres qs ON q.table_name = 'annuaires_centres' AND qs.id = q.record_id "
                   "LEFT JOIN centres qc ON qc.id = CASE q.table_name WHEN 'centres' THEN q.record_id "
                   "WHEN 'patients' THEN qp.centre_id WHEN 'annuaires_centres' THEN qs.centre_id END "
                   "LEFT JOIN protocoles qr ON qr.id = CASE WHEN q.table_name = 'protocoles' THEN q.record_id "
                   "ELSE qc.protocole_id END "
                   "%8%9")
        .arg(titles.join(' '), names.join(' '), gone, statuses.join(' '), age, lastDay, FieldQuestions::tableName,
             where.isEmpty() ? QString() : "WHERE " + where.join(" AND ") + " ",
             // The view sorts by id anyway; on PostgreSQL a sort of the whole
             // result would hold back its first rows until the last is made.
             engine == "postgresql" ? QString() : QStringLiteral("ORDER BY q.id"));
}

AbstractForm *QuestionTableWidget::formFor(const QString &table)
{
    if (AbstractForm *made = forms.value(table))
        return made;
    AbstractForm *made = RecordForms::make(table, this);
    if (made)
        forms.insert(table, made);
    return made;
}

void QuestionTableWidget::editRecord()
{
    const QModelIndexList rows = ui->tableView->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    const QString questionId = rows.first().data(SqlTableModel::IdRole).toString();
    bool numeric = false;
    const int id = questionId.toInt(&numeric);
    if (!numeric)
        return;

    // The question's record, read with it: it may have gone since the list.
    QString table;
    int recordId = 0;
    QString field;
    QString label;
    bool questionFound = false;
    bool recordFound = false;
    bool read = false;
    QSqlRecord record;
    QSqlError error;
    // Once more after the connection is brought back (StepRunner).
    read = StepRunner::read(
        window(), tr("Lecture de la fiche"),
        [&](QSqlError *) {
            QSqlQuery query;
            query.setForwardOnly(true);
            read = SqlStatement::exec(query,
                                      QString("SELECT table_name, record_id, field_name, field_label FROM %1 "
                                              "WHERE id = ?")
                                          .arg(FieldQuestions::tableName),
                                      {id});
            if (!read) {
                error = query.lastError();
                return read;
            }
            questionFound = query.next();
            if (!questionFound)
                return read;
            table = query.value(0).toString();
            recordId = query.value(1).toInt();
            field = query.value(2).toString();
            label = query.value(3).toString();
            query.finish();
            if (!questionedTables().contains(table))
                return read;
            read = SqlHelper::readRecord(table, recordId, &record, &recordFound);
            if (!read)
                error = SqlHelper::lastError();
            return read;
        },
        &error);
    if (!read) {
        FailureBox::show(this, tr("error"), tr("La fiche n'a pas pu être lue."), error);
        return;
    }
    if (!questionFound) {
        QMessageBox::information(this, tr("ouvrir la fiche"), tr("Cette question n'existe plus."));
        model->refreshRows({questionId});
        return;
    }
    AbstractForm *recordForm = formFor(table);
    if (!recordForm) {
        QMessageBox::information(
            this, tr("ouvrir la fiche"),
            tr("Les fiches de la table « %1 » ne s'ouvrent pas d'ici.").arg(TableTitles::table(table)));
        return;
    }
    if (!recordFound) {
        QMessageBox::information(this, tr("ouvrir la fiche"),
                                 tr("La fiche de cette question (%1 n° %2) n'existe plus : elle a été supprimée.")
                                     .arg(TableTitles::record(table))
                                     .arg(recordId));
        return;
    }
    showOtherForm(recordForm, record, questionId);
    RecordForms::showField(this, recordForm, field, label);
}
