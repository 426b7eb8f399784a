#include "fieldstates.h"

#include "store/logging.h"
#include "store/schema.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

int FieldStates::known(const QVariant &stored)
{
    bool number = false;
    const int state = stored.toInt(&number);
    if (stored.isNull() || !number)
        return ToDo;
    switch (state) {
    case Error:
    case Valid:
    case NotApplicable:
        return state;
    default:
        return ToDo;
    }
}

bool FieldStates::complete(int state)
{
    return state == Valid || state == NotApplicable;
}

int FieldStates::next(int state)
{
    switch (known(state)) {
    case ToDo:
        return Valid;
    case Valid:
        return Error;
    case Error:
        return NotApplicable;
    default:
        return ToDo;
    }
}

QString FieldStates::text(int state)
{
    switch (known(state)) {
    case Valid:
        return tr("valide");
    case Error:
        return tr("erreur");
    case NotApplicable:
        return tr("sans objet");
    default:
        return tr("à faire");
    }
}

QString FieldStates::weightSql(const QString &column)
{
    return QString("CASE WHEN %1 IN (%2, %3) THEN 1 WHEN %1 = %4 THEN -1 ELSE 0 END")
        .arg(column)
        .arg(int(Valid))
        .arg(int(NotApplicable))
        .arg(int(Error));
}

QString FieldStates::toDoSql(const QString &column)
{
    return QString("(%1 IS NULL OR %1 NOT IN (%2, %3, %4))")
        .arg(column)
        .arg(int(Valid))
        .arg(int(NotApplicable))
        .arg(int(Error));
}

QString FieldStates::errorSql(const QString &column)
{
    return QString("%1 = %2").arg(column).arg(int(Error));
}

bool FieldStates::read(const QString &table, int id, QMap<QString, QVariant> *states, QSqlError *error)
{
    QSqlQuery query;
    query.setForwardOnly(true);
    if (!SqlStatement::exec(query, "SELECT field_name, state FROM fields WHERE table_name=? AND field_id=?",
                            {table, QString::number(id)})) {
        *error = query.lastError();
        qCDebug(fieldsLog) << "cannot read the field states:" << error->text();
        return false;
    }
    // Read to the end first: PostgreSQL drops a forward-only result when
    // anything else runs meanwhile.
    while (query.next())
        states->insert(query.value(0).toString(), known(query.value(1)));
    return true;
}

SqlStatement::Statements FieldStates::writes(const QString &table, int id, const QMap<QString, int> &states, bool fresh,
                                             const QMap<QString, QVariant> &stored)
{
    if (states.isEmpty() && !fresh)
        return {};
    const QString field = QString::number(id);
    const QString engine = Schema::engineForDriver(QSqlDatabase::database().driverName());
    // A state whose row the locked read found is updated in place (one
    // statement for all of them); the others get rows.
    QStringList cases;
    QStringList names;
    QVariantList caseValues;
    QVariantList nameValues;
    QStringList rows;
    QVariantList rowValues;
    for (auto it = states.cbegin(); it != states.cend(); ++it) {
        if (!fresh && stored.contains(it.key())) {
            cases << "WHEN ? THEN ?";
            caseValues << it.key() << it.value();
            names << "?";
            nameValues << it.key();
        } else {
            rows << "(?,?,?,?)";
            rowValues << table << it.key() << field << it.value();
        }
    }
    const QString update = "UPDATE fields SET state = CASE field_name " + cases.join(' ')
        + " END WHERE table_name=? AND field_id=? AND field_name IN (" + names.join(',') + ")";
    const QVariantList updateValues = caseValues + QVariantList{table, field} + nameValues;
    const QString insert = "INSERT INTO fields (table_name,field_name,field_id,state) VALUES " + rows.join(',');
    // A new record starts clean: whatever another program left under its
    // id (states, tags) belonged to a record that is gone.
    const QString remove = "DELETE FROM fields WHERE table_name=? AND field_id=?";
    const QString untag = "DELETE FROM table_monitors WHERE table_nom=? AND table_id=?";
    const QVariantList record{table, field};

    // Sent together (AuditTrail::sendNoting): on PostgreSQL the other
    // writes ride along with the insert in one statement.
    SqlStatement::Statements statements;
    if (engine == "postgresql" && !rows.isEmpty() && (fresh || !cases.isEmpty())) {
        const QString first =
            fresh ? "WITH gone AS (" + remove + "), untagged AS (" + untag + ") " : "WITH changed AS (" + update + ") ";
        statements.append({first + insert, (fresh ? record + record : updateValues) + rowValues});
    } else {
        if (fresh)
            statements << std::make_pair(remove, record) << std::make_pair(untag, record);
        if (!cases.isEmpty())
            statements.append({update, updateValues});
        if (!rows.isEmpty())
            statements.append({insert, rowValues});
    }
    return statements;
}
