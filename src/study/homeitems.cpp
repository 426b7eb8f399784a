#include "homeitems.h"

#include "fieldquestions.h"
#include "recordnames.h"
#include "recruitmentfigures.h"
#include "store/currentuser.h"
#include "store/schema.h"
#include "store/sqlstatement.h"
#include "store/valuetext.h"
#include "study/fieldstates.h"

#include <QCoreApplication>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>

namespace {

// The tables whose records have forms: only these are named and opened.
// A name read from the data goes into no statement unless it is one.
const QStringList &recordTables()
{
    static const QStringList tables = {"promoteurs",     "protocoles",        "centres",        "patients",
                                       "annuaires",      "annuaires_centres", "etablissements", "promoteur_types",
                                       "phases",         "type_essaies",      "reseaux",        "thematiques",
                                       "statuts_patient"};
    return tables;
}

// The centres whose staff has the user's directory entry.
const QString myCentres = QStringLiteral("SELECT sc.centre_id FROM annuaires_centres sc JOIN utilisateurs su "
                                         "ON su.annuaire_id = sc.annuaire_id WHERE su.id = ?");

bool failed(const QSqlQuery &query, QSqlError *error)
{
    *error = query.lastError();
    return false;
}

// Each record named as its users know it: one statement a table, whatever
// the number of records.
bool nameRecords(const QSqlDatabase &db, const QList<HomeItems::Record *> &records, QSqlError *error)
{
    const QString engine = Schema::engineForDriver(db.driverName());
    QHash<QString, QList<HomeItems::Record *>> byTable;
    for (HomeItems::Record *record : records) {
        record->name = QCoreApplication::translate("RecordNames", "n° %1").arg(record->id);
        if (recordTables().contains(record->table))
            byTable[record->table] << record;
    }
    for (auto it = byTable.cbegin(); it != byTable.cend(); ++it) {
        QSet<int> ids;
        for (const HomeItems::Record *record : it.value())
            ids.insert(record->id);
        QStringList marks;
        QVariantList values;
        for (int id : std::as_const(ids)) {
            marks << QStringLiteral("?");
            values << id;
        }
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!SqlStatement::exec(
                query,
                QString("SELECT x.id, %1 FROM %2 x WHERE x.id IN (%3)")
                    .arg(RecordNames::nameExpression(it.key(), engine, "x.id"), it.key(), marks.join(',')),
                values))
            return failed(query, error);
        QHash<int, QString> names;
        while (query.next()) {
            if (!query.value(1).isNull())
                names.insert(query.value(0).toInt(), query.value(1).toString());
        }
        if (query.lastError().isValid())
            return failed(query, error);
        for (HomeItems::Record *record : it.value()) {
            if (const auto found = names.constFind(record->id); found != names.constEnd())
                record->name = *found;
        }
    }
    return true;
}

} // namespace

QList<HomeItems::DeadlineSource> HomeItems::deadlineSources()
{
    // Each register of dated obligations adds its reader here.
    return {};
}

HomeItems::Items HomeItems::read(int userId, const QString &login, const QDate &today,
                                 const QList<DeadlineSource> &sources, QSqlDatabase db)
{
    Items items;
    items.tasks.read = readTasks(db, userId, &items.tasks.rows, &items.tasks.error);
    items.questions.read = readQuestions(db, userId, login, &items.questions.rows, &items.questions.error);
    items.deadlinesKept = !sources.isEmpty();
    items.deadlines.read = readDeadlines(db, sources, today, &items.deadlines.rows, &items.deadlines.error);
    items.lateCentres.read = readLateCentres(db, userId, today, &items.lateCentres.rows, &items.lateCentres.error);
    return items;
}

bool HomeItems::readTasks(const QSqlDatabase &db, int userId, QList<Task> *tasks, QSqlError *error)
{
    tasks->clear();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // As the user's page counts them: a record tagged twice once; not
    // applicable is done, a state this program does not know to do.
    const QString inError = FieldStates::errorSql("f.state");
    const QString toDo = FieldStates::toDoSql("f.state");
    if (!SqlStatement::exec(query,
                            QString("SELECT m.table_nom, m.table_id, "
                                    "SUM(CASE WHEN %1 THEN 1 ELSE 0 END), "
                                    "SUM(CASE WHEN %2 THEN 1 ELSE 0 END) "
                                    "FROM (SELECT DISTINCT table_nom, table_id FROM table_monitors "
                                    "WHERE utilisateur_id = ?) m "
                                    "JOIN fields f ON f.table_name = m.table_nom AND f.field_id = m.table_id "
                                    "GROUP BY m.table_nom, m.table_id "
                                    "HAVING SUM(CASE WHEN %1 OR %2 THEN 1 ELSE 0 END) > 0")
                                .arg(inError, toDo),
                            {userId}))
        return failed(query, error);
    while (query.next()) {
        Task task;
        task.record.table = query.value(0).toString();
        bool numeric = false;
        task.record.id = query.value(1).toString().toInt(&numeric);
        if (!numeric)
            continue;
        task.errors = query.value(2).toLongLong();
        task.todo = query.value(3).toLongLong();
        tasks->append(task);
    }
    if (query.lastError().isValid())
        return failed(query, error);
    query.finish();
    QList<Record *> records;
    for (Task &task : *tasks)
        records << &task.record;
    if (!nameRecords(db, records, error))
        return false;
    std::sort(tasks->begin(), tasks->end(), [](const Task &a, const Task &b) {
        if (a.record.table != b.record.table)
            return a.record.table < b.record.table;
        return QString::localeAwareCompare(a.record.name, b.record.name) < 0;
    });
    return true;
}

bool HomeItems::readQuestions(const QSqlDatabase &db, int userId, const QString &login, QList<Question> *questions,
                              QSqlError *error)
{
    questions->clear();
    // Who asked: by login, and by the account's row where the login found one.
    QString asked = "COALESCE(q.asked_login, '') = ?";
    QVariantList askedValues{login};
    if (userId != CurrentUser::fallbackId) {
        asked += " OR COALESCE(q.asked_by, 0) = ?";
        askedValues << userId;
    }
    const QVariantList values = askedValues + askedValues + QVariantList{userId};
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!SqlStatement::exec(query,
                            QString("SELECT q.id, q.table_name, q.record_id, q.field_name, q.field_label, q.status, "
                                    "q.asked_login, q.last_at FROM %1 q "
                                    "LEFT JOIN patients qp ON q.table_name = 'patients' AND qp.id = q.record_id "
                                    "LEFT JOIN annuaires_centres qs ON q.table_name = 'annuaires_centres' "
                                    "AND qs.id = q.record_id "
                                    "WHERE (q.status = %2 AND (%4)) "
                                    "OR (q.status = %3 AND NOT (%4) AND CASE q.table_name "
                                    "WHEN 'centres' THEN q.record_id WHEN 'patients' THEN qp.centre_id "
                                    "WHEN 'annuaires_centres' THEN qs.centre_id END IN (%5)) "
                                    "ORDER BY q.last_at, q.id")
                                .arg(FieldQuestions::tableName)
                                .arg(int(FieldQuestions::Answered))
                                .arg(int(FieldQuestions::Open))
                                .arg(asked, myCentres),
                            values))
        return failed(query, error);
    while (query.next()) {
        Question question;
        question.id = query.value(0).toInt();
        question.record.table = query.value(1).toString();
        question.record.id = query.value(2).toInt();
        question.record.field = query.value(3).toString();
        question.record.fieldLabel = query.value(4).toString();
        question.status = query.value(5).toInt();
        question.askedLogin = query.value(6).toString();
        question.lastAt = ValueText::utcTime(query.value(7));
        questions->append(question);
    }
    if (query.lastError().isValid())
        return failed(query, error);
    query.finish();
    QList<Record *> records;
    for (Question &question : *questions)
        records << &question.record;
    return nameRecords(db, records, error);
}

bool HomeItems::readLateCentres(const QSqlDatabase &db, int userId, const QDate &today, QList<LateCentre> *centres,
                                QSqlError *error)
{
    centres->clear();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!SqlStatement::exec(query, myCentres, {userId}))
        return failed(query, error);
    QSet<int> mine;
    while (query.next())
        mine.insert(query.value(0).toInt());
    if (query.lastError().isValid())
        return failed(query, error);
    query.finish();
    // The protocols of the centres seen, by name; a centre closed recruits
    // no more.
    if (!SqlStatement::exec(query,
                            "SELECT c.id, c.protocole_id, p.nom, c.date_reelle_fermeture FROM centres c "
                            "JOIN protocoles p ON p.id = c.protocole_id"))
        return failed(query, error);
    QMap<QString, QSet<int>> protocols; // by name, then id: the order shown
    QSet<int> closed;
    while (query.next()) {
        const int centre = query.value(0).toInt();
        const QDate closing = ValueText::dayOf(query.value(3));
        if (closing.isValid() && closing <= today)
            closed.insert(centre);
        else if (mine.isEmpty() || mine.contains(centre))
            protocols[query.value(2).toString()].insert(query.value(1).toInt());
    }
    if (query.lastError().isValid())
        return failed(query, error);
    query.finish();
    for (auto it = protocols.cbegin(); it != protocols.cend(); ++it) {
        QList<int> ids = it.value().values();
        std::sort(ids.begin(), ids.end());
        for (int protocolId : std::as_const(ids)) {
            RecruitmentFigures::Figures figures;
            if (!RecruitmentFigures::read(protocolId, today, &figures, error, db))
                return false;
            for (const RecruitmentFigures::Line &line : std::as_const(figures.centres)) {
                if (!line.late || line.reached || closed.contains(line.id)
                    || (!mine.isEmpty() && !mine.contains(line.id)))
                    continue;
                LateCentre centre;
                centre.record.table = "centres";
                centre.record.id = line.id;
                centre.record.name = line.name;
                centre.protocol = figures.protocol;
                centre.planned = line.planned;
                centre.included = line.included;
                centre.plannedEnd = line.start.addMonths(figures.inclusionMonths);
                centre.targetDate = line.targetDate;
                centres->append(centre);
            }
        }
    }
    return true;
}

bool HomeItems::readDeadlines(const QSqlDatabase &db, const QList<DeadlineSource> &sources, const QDate &today,
                              QList<Deadline> *deadlines, QSqlError *error)
{
    deadlines->clear();
    const QDate last = today.addDays(deadlineDays);
    for (const DeadlineSource &source : sources) {
        QList<Deadline> rows;
        if (!source(db, today, last, &rows, error))
            return false;
        for (const Deadline &row : std::as_const(rows)) {
            if (row.due >= today && row.due <= last)
                deadlines->append(row);
        }
    }
    std::stable_sort(deadlines->begin(), deadlines->end(),
                     [](const Deadline &a, const Deadline &b) { return a.due < b.due; });
    return true;
}
