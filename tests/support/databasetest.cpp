#include "databasetest.h"

#include "store/currentuser.h"

DatabaseTest::DatabaseTest(Engines engines, const char *whyNotElsewhere, bool withSchema)
    : m_engines(engines), m_whyNotElsewhere(whyNotElsewhere), m_withSchema(withSchema)
{ }

bool DatabaseTest::openDatabase()
{
    if (!runsOn(m_engines)) {
        QTest::qSkip(qPrintable(QString("%1 (%2)").arg(m_whyNotElsewhere, engineName())), __FILE__, __LINE__);
        return false;
    }
    if (!database.open(m_withSchema)) {
        QTest::qFail(qPrintable(database.lastError()), __FILE__, __LINE__);
        return false;
    }
    return true;
}

void DatabaseTest::initTestCase()
{
    openDatabase();
}

void DatabaseTest::cleanupTestCase()
{
    CurrentUser::set(CurrentUser::fallbackId, QString());
    database.close();
}
