#include "recordmarks.h"

#include "store/sqlstatement.h"
#include "study/fieldquestions.h"
#include "study/fieldstates.h"

#include <QSqlQuery>
#include <QStringList>

namespace {

// " AND column IN ('1','2')": the ids are the program's own integers.
QString restriction(const QString &column, const QStringList &only)
{
    if (only.isEmpty())
        return QString();
    return QString(" AND %1 IN ('%2')").arg(column, only.join("','"));
}

} // namespace

QString RecordMarks::tagStatement()
{
    return QStringLiteral("SELECT table_id FROM table_monitors WHERE table_nom=? AND utilisateur_id=?");
}

QString RecordMarks::completionStatement()
{
    // A state this program does not know counts as to do, not as its number.
    return QString("SELECT field_id, SUM(%1) AS total, COUNT(state) AS counted "
                   "FROM fields WHERE table_name=? GROUP BY field_id")
        .arg(FieldStates::weightSql("state"));
}

QString RecordMarks::questionStatement()
{
    // Found by the questions' own index (table, record, status).
    return QStringLiteral("SELECT record_id, COUNT(*) FROM questions WHERE table_name=? AND status<>2 "
                          "GROUP BY record_id");
}

double RecordMarks::completion(qlonglong sum, qlonglong count)
{
    // COUNT(state) skips NULLs, so a group holding only NULL states has count 0 and gives 1.0. A
    // sum of 1 over 4 gives 0.5 + 0.5 * 0.25 = 0.625.
    return count > 0 ? 0.5 + 0.5 * (double(sum) / double(count)) : 1.0;
}

bool RecordMarks::readTags(QSqlDatabase db, const QString &table, int userId, const QStringList &only, QSqlError *error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!SqlStatement::exec(query, tagStatement() + restriction("table_id", only), {table, userId})) {
        *error = query.lastError();
        return false;
    }
    while (query.next())
        tags.insert(query.value(0).toString(), true);
    if (query.lastError().type() != QSqlError::NoError) {
        *error = query.lastError();
        return false;
    }
    return true;
}

bool RecordMarks::readCompletions(QSqlDatabase db, const QString &table, const QStringList &only, QSqlError *error)
{
    QString statement = completionStatement();
    if (!only.isEmpty())
        statement.replace(" GROUP BY", restriction("field_id", only) + " GROUP BY");
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!SqlStatement::exec(query, statement, {table})) {
        *error = query.lastError();
        return false;
    }
    while (query.next()) {
        completions.insert(query.value(0).toString(),
                           completion(query.value(1).toLongLong(), query.value(2).toLongLong()));
    }
    if (query.lastError().type() != QSqlError::NoError) {
        *error = query.lastError();
        return false;
    }
    return true;
}

bool RecordMarks::readQuestions(QSqlDatabase db, const QString &table, const QStringList &only, QSqlError *error,
                                bool *absent)
{
    QString statement = questionStatement();
    if (!only.isEmpty())
        statement.replace(" GROUP BY", restriction("record_id", only).replace('\'', QString()) + " GROUP BY");
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!SqlStatement::exec(query, statement, {table})) {
        const QSqlError failed = query.lastError();
        query = QSqlQuery(db);
        // Only the table's absence is no failure: an older database
        // lists its rows without counts.
        if (!db.tables().contains(FieldQuestions::tableName, Qt::CaseInsensitive)) {
            if (absent)
                *absent = true;
            return true;
        }
        *error = failed;
        return false;
    }
    while (query.next())
        questions.insert(query.value(0).toString(), query.value(1).toInt());
    if (query.lastError().type() != QSqlError::NoError) {
        *error = query.lastError();
        return false;
    }
    return true;
}
