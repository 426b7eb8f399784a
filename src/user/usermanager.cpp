#include "usermanager.h"
#include "ui_usermanager.h"

#include "study/tabletitles.h"

#include "session/windowwork.h"
#include "store/currentuser.h"
#include "store/schema.h"
#include "store/sqlfailure.h"
#include "store/sqlhelper.h"
#include "store/sqlstatement.h"
#include "study/fieldquestions.h"
#include "study/fieldstates.h"
#include "study/recordnames.h"
#include "study/recordreviews.h"

#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QTreeWidgetItem>

UserManager::UserManager(QWidget *parent) : QWidget(parent), ui(new Ui::UserManager)
{
    ui->setupUi(this);
    failureLabel = new QLabel(this);
    failureLabel->setObjectName("userFailureLabel");
    failureLabel->setWordWrap(true);
    failureLabel->setStyleSheet("color: #a00000");
    retryButton = new QPushButton(tr("réessayer"), this);
    retryButton->setObjectName("userRetryButton");
    ui->verticalLayout_2->insertWidget(0, failureLabel);
    ui->verticalLayout_2->insertWidget(1, retryButton);
    failureLabel->hide();
    retryButton->hide();
    connect(retryButton, &QPushButton::clicked, this, [this] { loadFromUserId(userId); });
    refreshTimer.setInterval(refreshMs);
    connect(&refreshTimer, &QTimer::timeout, this, &UserManager::refresh);
}

UserManager::~UserManager()
{
    delete ui;
}

void UserManager::loadFromUserId(int id)
{
    userId = id;
    QSqlRecord user;
    QSqlRecord person;
    QList<QPair<QString, qlonglong>> followed;
    QList<Task> tasks;
    Questions questions;
    QStringList groups;
    QStringList failures;
    sinceLoad.start();
    // Read off the window's thread, shown on it. Each part on its own: one
    // that cannot be read (a damaged page of a file) leaves the others
    // counted, and is not shown as none.
    WindowWork::run(window(), tr("Lecture de votre page"), [&] {
        bool found = false;
        if (!SqlHelper::readRecord("utilisateurs", id, &user, &found)
            || (found && !user.value("annuaire_id").isNull()
                && !SqlHelper::readRecord("annuaires", user.value("annuaire_id").toInt(), &person, &found))) {
            QString failure = SqlFailure::sentence(SqlHelper::lastError());
            if (failure.isEmpty())
                failure = SqlHelper::lastError().text();
            failures << failure;
            return;
        }
        // The session's own login where the page is the session's user:
        // on a file every login is its one local user.
        const QString login = id == CurrentUser::id() ? CurrentUser::login() : user.value("pseudo").toString();
        QString failure;
        const auto keep = [&](bool read) {
            if (!read && !failures.contains(failure))
                failures << failure;
            failure.clear();
        };
        keep(readFollowedTables(&followed, &failure));
        keep(readTasks(&tasks, &failure));
        questions.read = readQuestions(login, &questions, &failure);
        keep(questions.read);
        keep(readGroups(&groups, &failure));
    });
    ui->pseudoLabel->setText(user.value("pseudo").toString());
    ui->nomLabel->setText(person.value("nom").toString());
    ui->prenomLabel->setText(person.value("prenom").toString());
    ui->suiviTreeWidget->clear();
    for (const auto &[table, count] : std::as_const(followed)) {
        auto *item = new QTreeWidgetItem(ui->suiviTreeWidget);
        item->setText(0, TableTitles::table(table));
        item->setText(1, QString::number(count));
    }
    showTasks(tasks);
    showQuestions(questions);
    showGroups(groups);
    showFailure(failures.join('\n'));
}

void UserManager::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshTimer.start();
    // Just read (the window opening) is not read again.
    if (userId >= 0 && (!sinceLoad.isValid() || sinceLoad.elapsed() > 500))
        refresh();
}

void UserManager::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    refreshTimer.stop();
}

void UserManager::refresh()
{
    // Only from the window's own loop: not under a modal box, nor inside a
    // read still waiting for its server.
    if (userId < 0 || !isVisible() || QThread::currentThread()->loopLevel() > 1)
        return;
    loadFromUserId(userId);
}

bool UserManager::readQuestions(const QString &login, Questions *questions, QString *failure) const
{
    // Asked by the user, or on a centre whose staff has the user's entry,
    // one of its patients or one of its staff; each question counted once.
    QString asked = "q.asked_login = ?";
    QVariantList values{login};
    if (userId != CurrentUser::fallbackId) {
        asked += " OR q.asked_by = ?";
        values << userId;
    }
    values << userId;
    QSqlQuery query;
    query.setForwardOnly(true);
    const QString statement =
        QString("SELECT q.status, COUNT(*) FROM %1 q "
                "LEFT JOIN patients qp ON q.table_name = 'patients' AND qp.id = q.record_id "
                "LEFT JOIN annuaires_centres qs ON q.table_name = 'annuaires_centres' AND qs.id = q.record_id "
                "WHERE q.status <> %2 AND (%3 OR CASE q.table_name WHEN 'centres' THEN q.record_id "
                "WHEN 'patients' THEN qp.centre_id WHEN 'annuaires_centres' THEN qs.centre_id END IN "
                "(SELECT sc.centre_id FROM annuaires_centres sc JOIN utilisateurs su "
                "ON su.annuaire_id = sc.annuaire_id WHERE su.id = ?)) GROUP BY q.status")
            .arg(FieldQuestions::tableName)
            .arg(int(FieldQuestions::Closed))
            .arg(asked);
    if (!SqlStatement::exec(query, statement, values)) {
        const QSqlError error = query.lastError();
        query = QSqlQuery();
        // A database from before questions has none to count.
        if (!QSqlDatabase::database().tables().contains(FieldQuestions::tableName, Qt::CaseInsensitive)) {
            *questions = {-1, -1};
            return true;
        }
        *failure = SqlFailure::sentence(error);
        if (failure->isEmpty())
            *failure = error.text();
        return false;
    }
    while (query.next()) {
        if (query.value(0).toInt() == FieldQuestions::Open)
            questions->open = query.value(1).toLongLong();
        else if (query.value(0).toInt() == FieldQuestions::Answered)
            questions->answered = query.value(1).toLongLong();
    }
    return true;
}

bool UserManager::readGroups(QStringList *groups, QString *failure) const
{
    QSqlError error;
    if (RecordReviews::groups(QSqlDatabase::database(), groups, &error))
        return true;
    *failure = SqlFailure::sentence(error);
    if (failure->isEmpty())
        *failure = error.text();
    return false;
}

void UserManager::showQuestions(const Questions &questions)
{
    // Not read, or no questions in the database yet: no count to give.
    const auto shown = [&questions](qlonglong count) {
        return !questions.read || count < 0 ? QStringLiteral("—") : QString::number(count);
    };
    ui->openQuestionsLabel->setText(shown(questions.open));
    ui->answeredQuestionsLabel->setText(shown(questions.answered));
}

void UserManager::showGroups(const QStringList &groups)
{
    ui->groupeTreeWidget->clear();
    // A file has no server accounts: its one user is local.
    QStringList shown = groups;
    if (shown.isEmpty() && Schema::engineForDriver(QSqlDatabase::database().driverName()) == "sqlite")
        shown << tr("utilisateur local");
    for (const QString &group : std::as_const(shown))
        new QTreeWidgetItem(ui->groupeTreeWidget, {group});
}

void UserManager::showFailure(const QString &failure)
{
    failureLabel->setText(tr("Votre page n'a pas pu être lue : %1").arg(failure));
    failureLabel->setVisible(!failure.isEmpty());
    retryButton->setVisible(!failure.isEmpty());
}

bool UserManager::runForUser(QSqlQuery &query, const QString &statement, QString *failure) const
{
    query.setForwardOnly(true);
    if (SqlStatement::exec(query, statement, {userId}))
        return true;
    *failure = SqlFailure::sentence(query.lastError());
    if (failure->isEmpty())
        *failure = query.lastError().text();
    return false;
}

bool UserManager::readFollowedTables(QList<QPair<QString, qlonglong>> *followed, QString *failure) const
{
    // The alias in double quotes: PostgreSQL refuses a single-quoted one.
    QSqlQuery query;
    if (!runForUser(query,
                    "SELECT table_nom, count(id) AS \"count\" from table_monitors "
                    "WHERE utilisateur_id=? GROUP BY table_nom",
                    failure))
        return false;
    // int on one driver, bigint on another.
    while (query.next())
        followed->append({query.value(0).toString(), query.value(1).toLongLong()});
    return true;
}

bool UserManager::readTasks(QList<Task> *tasks, QString *failure) const
{
    // The followed records, each with its fields in error and to do.
    QSqlQuery query;
    // Not applicable is done; a state this program does not know is to do.
    const QString error = FieldStates::errorSql("f.state");
    const QString toDo = FieldStates::toDoSql("f.state");
    const bool ok =
        runForUser(query,
                   QString("SELECT m.table_nom, m.table_id, "
                           "SUM(CASE WHEN %1 THEN 1 ELSE 0 END) AS \"errors\", "
                           "SUM(CASE WHEN %2 THEN 1 ELSE 0 END) AS \"todo\" "
                           // A record tagged twice counts its fields once.
                           "FROM (SELECT DISTINCT table_nom, table_id FROM table_monitors WHERE utilisateur_id = ?) m "
                           "JOIN fields f ON f.table_name = m.table_nom AND f.field_id = m.table_id "
                           "GROUP BY m.table_nom, m.table_id "
                           "HAVING SUM(CASE WHEN %1 OR %2 THEN 1 ELSE 0 END) > 0 ORDER BY m.table_nom, m.table_id")
                       .arg(error, toDo),
                   failure);
    if (!ok)
        return false;
    while (query.next()) {
        Task task;
        task.table = query.value(0).toString();
        task.id = query.value(1).toLongLong();
        task.errors = query.value(2).toLongLong();
        task.todo = query.value(3).toLongLong();
        tasks->append(task);
    }
    query.finish();
    // A few hundred at most: each named as its users know it.
    for (Task &task : *tasks)
        task.name = RecordNames::of(task.table, task.id);
    return true;
}

void UserManager::showTasks(const QList<Task> &tasks)
{
    ui->tacheTreeWidget->clear();
    QHash<QString, QTreeWidgetItem *> tables;
    for (const Task &task : tasks) {
        QTreeWidgetItem *&table = tables[task.table];
        if (!table) {
            table = new QTreeWidgetItem(ui->tacheTreeWidget);
            table->setText(0, TableTitles::table(task.table));
            table->setFirstColumnSpanned(true);
        }
        auto *item = new QTreeWidgetItem(table);
        item->setText(0, task.name);
        item->setText(1, QString::number(task.errors));
        item->setText(2, QString::number(task.todo));
    }
    ui->tacheTreeWidget->expandAll();
    ui->tacheTreeWidget->resizeColumnToContents(0);
}
