#ifndef REFUSEDINSERT_H
#define REFUSEDINSERT_H

#include "store/schema.h"
#include "testdatabase.h"

#include <QString>

// Makes the engine refuse every INSERT into a table, as it would for an
// account without the privilege, until the object goes; a trigger, since
// the test account owns the tables and cannot lose its own rights.
class RefusedInsert
{
public:
    RefusedInsert(TestDatabase &database, const QString &table) : m_database(database), m_table(table)
    {
        const QString engine = Schema::engineForDriver(TestDatabase::driver());
        if (engine == "postgresql") {
            m_ok = database.exec("CREATE OR REPLACE FUNCTION cardine_refuse_insert() RETURNS trigger "
                                 "LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'permission denied for table %', "
                                 "TG_TABLE_NAME USING ERRCODE = '42501'; END $$")
                && database.exec(QString("CREATE TRIGGER refuse_insert_%1 BEFORE INSERT ON %1 "
                                         "FOR EACH ROW EXECUTE FUNCTION cardine_refuse_insert()")
                                     .arg(table));
        } else if (engine == "mysql") {
            m_ok = database.exec(QString("CREATE TRIGGER refuse_insert_%1 BEFORE INSERT ON %1 FOR EACH ROW "
                                         "SIGNAL SQLSTATE '42000' SET MESSAGE_TEXT = 'INSERT command denied'")
                                     .arg(table));
        } else {
            m_ok = database.exec(QString("CREATE TRIGGER refuse_insert_%1 BEFORE INSERT ON %1 "
                                         "BEGIN SELECT RAISE(ABORT, 'not authorized'); END")
                                     .arg(table));
        }
    }
    ~RefusedInsert()
    {
        const QString engine = Schema::engineForDriver(TestDatabase::driver());
        m_database.exec(engine == "postgresql" ? QString("DROP TRIGGER IF EXISTS refuse_insert_%1 ON %1").arg(m_table)
                                               : QString("DROP TRIGGER IF EXISTS refuse_insert_%1").arg(m_table));
    }
    bool isActive() const { return m_ok; }
    QString lastError() const { return m_database.lastError(); }

private:
    TestDatabase &m_database;
    QString m_table;
    bool m_ok = false;
};

#endif // REFUSEDINSERT_H
