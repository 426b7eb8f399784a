#include "store/currentuser.h"
#include "store/valuetext.h"
#include "testdatabase.h"

#include <QSqlQuery>
#include <QTimeZone>
#include <QtTest>

// Each use's text of each value the drivers give: QPSQL and QMYSQL a QDate
// or a QDateTime, QSQLITE the text it keeps, numbers of several types,
// booleans (QPSQL), null of any type; and the values each engine gives
// back for what was stored. Run in a zone far from UTC (CMakeLists.txt),
// where a time converted rather than relabelled is hours off.
class TestValueText : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void eachUseReadsTheDriversValues_data();
    void eachUseReadsTheDriversValues();
    void sortKeysReadMoments_data();
    void sortKeysReadMoments();
    void aTextDateReadsAsItsDay_data();
    void aTextDateReadsAsItsDay();
    void trailTimesReadAsUtc_data();
    void trailTimesReadAsUtc();
    void aStoredDayReadsAlikeOnEveryEngine_data();
    void aStoredDayReadsAlikeOnEveryEngine();
    void theTrailsTimeReadsAsUtcOnEveryEngine();

private:
    TestDatabase database;
};

namespace {

const QDate leapDay(2024, 2, 29);
const QDateTime morning(leapDay, QTime(10, 42, 5));

// The trail's text of a null value: a null text, not an empty one.
const QString none;

} // namespace

void TestValueText::initTestCase()
{
    QVERIFY2(database.open(), qPrintable(database.lastError()));
}

void TestValueText::cleanupTestCase()
{
    database.close();
}

void TestValueText::eachUseReadsTheDriversValues_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("compared");
    QTest::addColumn<QString>("trailed");
    QTest::addColumn<QString>("exported");
    QTest::addColumn<bool>("exportedAsText");
    QTest::addColumn<QDate>("day"); // the day it names; invalid: none

    const QDate noDay;
    QTest::newRow("a day") << QVariant(leapDay) << "2024-02-29"
                           << "2024-02-29"
                           << "2024-02-29" << false << leapDay;
    // A form's dates are days; the trail and the CSV keep the time.
    QTest::newRow("a day and time") << QVariant(morning) << "2024-02-29"
                                    << "2024-02-29T10:42:05"
                                    << "2024-02-29T10:42:05" << false << leapDay;
    QTest::newRow("a day and time in UTC") << QVariant(QDateTime(leapDay, QTime(10, 42, 5), Qt::UTC)) << "2024-02-29"
                                           << "2024-02-29T10:42:05Z"
                                           << "2024-02-29T10:42:05Z" << false << leapDay;
    // Its own day, not the local one: here it is the next day already.
    QTest::newRow("late in a day in UTC") << QVariant(QDateTime(leapDay, QTime(23, 30), Qt::UTC)) << "2024-02-29"
                                          << "2024-02-29T23:30:00Z"
                                          << "2024-02-29T23:30:00Z" << false << leapDay;
    QTest::newRow("a day at midnight") << QVariant(leapDay.startOfDay()) << "2024-02-29"
                                       << "2024-02-29T00:00:00"
                                       << "2024-02-29T00:00:00" << false << leapDay;
    // No column of the schema holds one: the form and the trail have QVariant's text.
    QTest::newRow("a time of day") << QVariant(QTime(10, 42, 5)) << "10:42:05.000"
                                   << "10:42:05.000"
                                   << "10:42:05" << false << noDay;
    // SQLite's text is text to every use; its day is the day it starts with.
    QTest::newRow("SQLite's day") << QVariant("2024-02-29") << "2024-02-29"
                                  << "2024-02-29"
                                  << "2024-02-29" << true << leapDay;
    QTest::newRow("SQLite's time") << QVariant("2024-02-29 10:42:05.123") << "2024-02-29 10:42:05.123"
                                   << "2024-02-29 10:42:05.123"
                                   << "2024-02-29 10:42:05.123" << true << leapDay;
    QTest::newRow("an int") << QVariant(42) << "42"
                            << "42"
                            << "42" << false << noDay;
    QTest::newRow("a negative double") << QVariant(-12.5) << "-12.5"
                                       << "-12.5"
                                       << "-12.5" << false << noDay;
    QTest::newRow("a long long") << QVariant(Q_INT64_C(9007199254740993)) << "9007199254740993"
                                 << "9007199254740993"
                                 << "9007199254740993" << false << noDay;
    QTest::newRow("an unsigned int") << QVariant(4000000000U) << "4000000000"
                                     << "4000000000"
                                     << "4000000000" << false << noDay;
    // The database's integer to the form and the trail, the list's word to the CSV.
    QTest::newRow("true") << QVariant(true) << "1"
                          << "1"
                          << "true" << true << noDay;
    QTest::newRow("false") << QVariant(false) << "0"
                           << "0"
                           << "false" << true << noDay;
    QTest::newRow("a text") << QVariant("=SOMME(A1)") << "=SOMME(A1)"
                            << "=SOMME(A1)"
                            << "=SOMME(A1)" << true << noDay;
    QTest::newRow("an empty text") << QVariant(QString("")) << ""
                                   << ""
                                   << "" << true << noDay;
    QTest::newRow("null") << QVariant() << "" << none << "" << false << noDay;
    QTest::newRow("a null day") << QVariant(QMetaType::fromType<QDate>()) << "" << none << "" << false << noDay;
    QTest::newRow("a null text") << QVariant(QMetaType::fromType<QString>()) << "" << none << "" << false << noDay;
    QTest::newRow("a null number") << QVariant(QMetaType::fromType<qlonglong>()) << "" << none << "" << false << noDay;
}

void TestValueText::eachUseReadsTheDriversValues()
{
    QFETCH(QVariant, value);
    QFETCH(QString, compared);
    QFETCH(QString, trailed);
    QFETCH(QString, exported);
    QFETCH(bool, exportedAsText);
    QFETCH(QDate, day);
    QCOMPARE(ValueText::comparisonText(value), compared);
    const QString trail = ValueText::trailText(value);
    QCOMPARE(trail, trailed);
    QCOMPARE(trail.isNull(), trailed.isNull());
    bool isText = !exportedAsText;
    QCOMPARE(ValueText::csvText(value, &isText), exported);
    QCOMPARE(isText, exportedAsText);
    QCOMPARE(ValueText::dayOf(value), day);
}

void TestValueText::sortKeysReadMoments_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QDateTime>("moment"); // invalid: no moment
    QTest::addColumn<QString>("text");     // what is left to sort as text

    QTest::newRow("a day") << QVariant(leapDay) << leapDay.startOfDay() << "";
    QTest::newRow("a day and time") << QVariant(morning) << morning << "";
    QTest::newRow("a day and time in UTC") << QVariant(morning.toUTC()) << morning << "";
    // The same moment whatever the driver gave.
    QTest::newRow("SQLite's day") << QVariant("2024-02-29") << leapDay.startOfDay() << "";
    QTest::newRow("SQLite's time") << QVariant("2024-02-29 10:42:05") << morning << "";
    QTest::newRow("SQLite's time with milliseconds")
        << QVariant("2024-02-29 10:42:05.250") << morning.addMSecs(250) << "";
    QTest::newRow("ISO's time") << QVariant("2024-02-29T10:42:05") << morning << "";
    QTest::newRow("a text like a date that is none") << QVariant("2024-13-45") << QDateTime() << "2024-13-45";
    QTest::newRow("a date the French way") << QVariant("29/02/2024") << QDateTime() << "29/02/2024";
    QTest::newRow("a text") << QVariant("Étude") << QDateTime() << "Étude";
    QTest::newRow("an empty text") << QVariant(QString("")) << QDateTime() << "";
    QTest::newRow("null") << QVariant(QMetaType::fromType<QString>()) << QDateTime() << "";
    // As a server gives a date column's null: no moment, as SQLite's.
    QTest::newRow("a null day") << QVariant(QMetaType::fromType<QDate>()) << QDateTime() << "";
    QTest::newRow("a null day and time") << QVariant(QMetaType::fromType<QDateTime>()) << QDateTime() << "";
}

void TestValueText::sortKeysReadMoments()
{
    QFETCH(QVariant, value);
    QFETCH(QDateTime, moment);
    QFETCH(QString, text);
    QString left = "left over";
    qint64 msecs = -1;
    const bool isTime = ValueText::sortTime(value, &left, &msecs);
    QCOMPARE(isTime, moment.isValid());
    if (isTime)
        QCOMPARE(msecs, moment.toMSecsSinceEpoch());
    // A date's text is no text to rank.
    QCOMPARE(left, isTime ? (value.metaType().id() == QMetaType::QString ? QString() : QString("left over")) : text);
}

void TestValueText::aTextDateReadsAsItsDay_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("day");  // the day it starts with
    QTest::addColumn<bool>("alone"); // a list shows it as that day

    QTest::newRow("a day") << "2024-02-29" << leapDay << true;
    QTest::newRow("a day at midnight") << "2024-02-29 00:00:00" << leapDay << true;
    QTest::newRow("a day at midnight, ISO's way") << "2024-02-29T00:00:00" << leapDay << true;
    QTest::newRow("a day at a time") << "2024-02-29 10:42:05" << leapDay << false;
    QTest::newRow("midnight to the millisecond") << "2024-02-29 00:00:00.000" << leapDay << false;
    QTest::newRow("no such day") << "2023-02-29" << QDate() << false;
    QTest::newRow("a date the French way") << "29/02/2024" << QDate() << false;
    QTest::newRow("a sign before the year") << "+024-02-29" << QDate() << false;
    QTest::newRow("a text") << "Étude" << QDate() << false;
    QTest::newRow("empty") << "" << QDate() << false;
}

void TestValueText::aTextDateReadsAsItsDay()
{
    QFETCH(QString, text);
    QFETCH(QDate, day);
    QFETCH(bool, alone);
    QCOMPARE(ValueText::textDay(text), day);
    QCOMPARE(ValueText::dayAlone(text), alone ? day : QDate());
}

void TestValueText::trailTimesReadAsUtc_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QDateTime>("utc"); // invalid: no time

    const QDateTime stamped(leapDay, QTime(10, 42, 5, 123), QTimeZone::utc());
    // The driver reads UTC wall time in the session's zone: relabelled, not converted.
    QTest::newRow("a server's day and time") << QVariant(QDateTime(leapDay, QTime(10, 42, 5, 123))) << stamped;
    QTest::newRow("SQLite's text") << QVariant("2024-02-29 10:42:05.123") << stamped;
    QTest::newRow("a RETURNING's text, padded") << QVariant(" 2024-02-29 10:42:05.123 ") << stamped;
    QTest::newRow("a day alone") << QVariant("2024-02-29") << QDateTime(leapDay, QTime(0, 0), QTimeZone::utc());
    QTest::newRow("no time") << QVariant("hier") << QDateTime();
    QTest::newRow("null") << QVariant(QMetaType::fromType<QDateTime>()) << QDateTime();
}

void TestValueText::trailTimesReadAsUtc()
{
    QFETCH(QVariant, value);
    QFETCH(QDateTime, utc);
    const QDateTime read = ValueText::utcTime(value);
    QCOMPARE(read.isValid(), utc.isValid());
    if (utc.isValid()) {
        QCOMPARE(read, utc);
        QCOMPARE(read.time(), utc.time());
        QCOMPARE(read.offsetFromUtc(), 0);
    }
}

void TestValueText::aStoredDayReadsAlikeOnEveryEngine_data()
{
    QTest::addColumn<QString>("stored"); // as the statement writes it
    QTest::addColumn<QString>("text");   // every use's text of what the driver gives back
    QTest::addColumn<QDate>("day");      // invalid: none

    QTest::newRow("a leap day") << "'2024-02-29'"
                                << "2024-02-29" << leapDay;
    QTest::newRow("a year's first day") << "'2025-01-01'"
                                        << "2025-01-01" << QDate(2025, 1, 1);
    QTest::newRow("none") << "NULL"
                          << "" << QDate();
}

void TestValueText::aStoredDayReadsAlikeOnEveryEngine()
{
    QFETCH(QString, stored);
    QFETCH(QString, text);
    QFETCH(QDate, day);
    QVERIFY2(database.clear(), qPrintable(database.lastError()));
    QVERIFY2(
        database.exec("INSERT INTO protocoles (id, nom, date_debut_inclusion) VALUES (1, 'ONCO-1', " + stored + ")"),
        qPrintable(database.lastError()));
    // A QDate from the servers, the text it keeps from SQLite.
    const QVariant value = TestDatabase::scalar("SELECT date_debut_inclusion FROM protocoles WHERE id = 1");
    QCOMPARE(ValueText::comparisonText(value), text);
    const QString trail = ValueText::trailText(value);
    QCOMPARE(trail, text);
    QCOMPARE(trail.isNull(), !day.isValid());
    bool isText = false;
    QCOMPARE(ValueText::csvText(value, &isText), text);
    QCOMPARE(ValueText::dayOf(value), day);
    QString left;
    qint64 msecs = 0;
    QCOMPARE(ValueText::sortTime(value, &left, &msecs), day.isValid());
    if (day.isValid())
        QCOMPARE(msecs, day.startOfDay().toMSecsSinceEpoch());
}

void TestValueText::theTrailsTimeReadsAsUtcOnEveryEngine()
{
    QVERIFY2(database.clear(), qPrintable(database.lastError()));
    CurrentUser::set(1, "cmartel");
    const QDateTime before = QDateTime::currentDateTimeUtc();
    QVERIFY2(database.exec("INSERT INTO protocoles (id, nom) VALUES (1, 'ONCO-1')"), qPrintable(database.lastError()));
    CurrentUser::set(CurrentUser::fallbackId, QString());
    // The server's own clock, kept as UTC wall time: read in this zone and
    // converted, it would be more than twelve hours off.
    const QVariant value =
        TestDatabase::scalar("SELECT MAX(changed_at) FROM audit_trail WHERE table_name = 'protocoles'");
    const QDateTime changed = ValueText::utcTime(value);
    QVERIFY2(changed.isValid(), qPrintable(value.toString()));
    QCOMPARE(changed.offsetFromUtc(), 0);
    QVERIFY2(qAbs(before.secsTo(changed)) < 3600,
             qPrintable(
                 QString("%1 read as %2, written at about %3")
                     .arg(value.toString(), changed.toString(Qt::ISODateWithMs), before.toString(Qt::ISODateWithMs))));
}

QTEST_GUILESS_MAIN(TestValueText)
#include "tst_valuetext.moc"
