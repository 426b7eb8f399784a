#ifndef DATABASETEST_H
#define DATABASETEST_H

#include "enginerows.h"
#include "testdatabase.h"

#include <QObject>

// Fails the test with the fixture's own account of a step that failed.
#define QVERIFY_DB(database, step) QVERIFY2((database).step, qPrintable((database).lastError()))

// A test case over a database of its own on this run's engine, opened for
// the whole case (with the schema, unless told otherwise); the session's
// user is nobody again at the end. A case that means nothing on some
// engines names those it runs on, and why the others lack it.
class DatabaseTest : public QObject
{
    Q_OBJECT
public:
    explicit DatabaseTest(Engines engines = AnyEngine, const char *whyNotElsewhere = "", bool withSchema = true);

protected:
    // For a case with more to set up: false when it cannot go on (skipped
    // or failed, as the test log says).
    bool openDatabase();

    TestDatabase database;

protected slots:
    void initTestCase();
    void cleanupTestCase();

private:
    Engines m_engines;
    const char *m_whyNotElsewhere;
    bool m_withSchema;
};

#endif // DATABASETEST_H
