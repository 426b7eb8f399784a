#ifndef ENGINEROWS_H
#define ENGINEROWS_H

#include "testdatabase.h"

#include <QFlags>
#include <QString>
#include <QTest>

// A database test program runs once per engine (scripts/test.sh). Where the
// engines behave differently, the difference is a row of the test's data
// table that names the engines it holds for, or a value chosen per engine:
// the test's body says what is checked, never which engine it runs on.
enum EngineFlag {
    Sqlite = 0x1,
    PostgreSql = 0x2,
    MariaDb = 0x4,
    Servers = PostgreSql | MariaDb,
    AnyEngine = Sqlite | Servers
};
Q_DECLARE_FLAGS(Engines, EngineFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(Engines)

// This run's engine.
inline EngineFlag thisEngine()
{
    const QString driver = TestDatabase::driver();
    return driver == "QPSQL" ? PostgreSql : driver == "QMYSQL" ? MariaDb : Sqlite;
}

inline bool runsOn(Engines engines)
{
    return engines.testFlag(thisEngine());
}

inline const char *engineName(EngineFlag engine = thisEngine())
{
    return engine == PostgreSql ? "PostgreSQL" : engine == MariaDb ? "MariaDB" : "SQLite";
}

// The value of this run's engine.
template <typename T> T byEngine(T sqlite, T postgresql, T mariadb)
{
    switch (thisEngine()) {
    case PostgreSql:
        return postgresql;
    case MariaDb:
        return mariadb;
    default:
        return sqlite;
    }
}

// The row being added, or nothing when it is not for this run's engine.
class EngineRow
{
public:
    explicit EngineRow(QTestData *data) : m_data(data) { }
    template <typename T> EngineRow &operator<<(const T &value)
    {
        if (m_data)
            *m_data << value;
        return *this;
    }
    EngineRow &operator<<(const char *value)
    {
        if (m_data)
            *m_data << value;
        return *this;
    }

private:
    QTestData *m_data;
};

// Rows kept only on the engines they name. A table left with no row on this
// run's engine skips its test function, saying why (why: what those engines
// lack; none needed for a table that has rows on every engine).
class EngineRows
{
public:
    explicit EngineRows(const char *why = "") : m_why(why) { }
    ~EngineRows()
    {
        if (!m_added)
            QTest::qSkip(qPrintable(QString("%1 (%2)").arg(m_why, engineName())), __FILE__, __LINE__);
    }
    EngineRows(const EngineRows &) = delete;
    EngineRows &operator=(const EngineRows &) = delete;

    EngineRow add(Engines engines, const char *tag)
    {
        if (!runsOn(engines))
            return EngineRow(nullptr);
        m_added = true;
        return EngineRow(&QTest::newRow(tag));
    }

private:
    QString m_why;
    bool m_added = false;
};

// The table of a test function that has none of its own and holds on some
// engines only: one row, named after the engine.
inline void onlyOn(Engines engines, const char *why)
{
    QTest::addColumn<QString>("engine");
    EngineRows rows(why);
    rows.add(engines, engineName()) << QString(engineName());
}

#endif // ENGINEROWS_H
