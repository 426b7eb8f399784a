#ifndef SQLSTATEMENT_H
#define SQLSTATEMENT_H

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <utility>

class QSqlDriver;
class QSqlError;

// A statement and its values, sent in one round trip. On a server the
// values go into the text through the driver's own escaping: a prepared
// statement costs a PREPARE and a DEALLOCATE around every use with Qt's
// PostgreSQL driver, and a pooler in transaction mode hands the next
// statement to another server connection, which never heard of it.
// SQLite has no wire: there the values are bound.
class SqlStatement
{
public:
    // text holds one ? per value, outside quoted literals.
    static bool exec(QSqlQuery &query, const QString &text, const QVariantList &values = {});
    // Statements sent together: on a server in one round trip, with every
    // one's result read in turn, since the driver reports a refusal after
    // the first only there; on SQLite one by one. The query is left on the
    // last one's result; a refusal ends the run, with its error in *error.
    using Statements = QList<std::pair<QString, QVariantList>>;
    static bool execAll(QSqlQuery &query, const Statements &statements, QSqlError *error);
    // The text with its values written in, as a server receives it.
    static QString inlined(const QSqlDriver *driver, const QString &text, const QVariantList &values);
    // A value as a literal of the driver's dialect; NULL for a null one.
    static QString literal(const QSqlDriver *driver, const QVariant &value);
};

#endif // SQLSTATEMENT_H
