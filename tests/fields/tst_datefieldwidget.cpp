#include "databasetest.h"
#include "fields/datefieldwidget.h"
#include "fields/fieldlistwidget.h"
#include "fields/stringfieldwidget.h"
#include "fieldvalues.h"
#include "guitest.h"

#include <QCalendarWidget>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A date field with somewhere else to take the focus.
class Window : public QWidget
{
public:
    Window()
    {
        auto *layout = new QVBoxLayout(this);
        field = new DateFieldWidget(this);
        elsewhere = new QLineEdit(this);
        layout->addWidget(field);
        layout->addWidget(elsewhere);
    }
    DateFieldWidget *field;
    QLineEdit *elsewhere;
};

} // namespace

class TestDateFieldWidget : public DatabaseTest
{
    Q_OBJECT
private slots:
    void cleanup();

    void typedDates_data();
    void typedDates();
    void storedValueKeptUntilReplaced_data();
    void storedValueKeptUntilReplaced();
    void calendarOpensOnTheTypedDateAndFillsTheField();
    void saveRefusesATypedDateButKeepsAStoredOne_data();
    void saveRefusesATypedDateButKeepsAStoredOne();
};

void TestDateFieldWidget::cleanup()
{
    QLocale::setDefault(QLocale::c());
}

void TestDateFieldWidget::typedDates_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("paste");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("shown"); // once the field is left
    QTest::addColumn<QString>("error"); // how it starts

    const QVariant jan15 = QDate(2026, 1, 15);
    const QString noDate = QString::fromUtf8("« %1 » n'est pas une date");
    const QString impossible = QString::fromUtf8("la date %1 n'existe pas");

    QTest::newRow("fr: short form") << "fr_FR" << nullDate() << false << "15/01/2026" << jan15 << "15/01/2026"
                                    << "";
    QTest::newRow("fr: two-digit year, no zeros")
        << "fr_FR" << nullDate() << false << "15/1/26" << jan15 << "15/01/2026"
        << "";
    QTest::newRow("fr: two-digit year of the last century")
        << "fr_FR" << nullDate() << false << "3/4/71" << QVariant(QDate(1971, 4, 3)) << "03/04/1971"
        << "";
    QTest::newRow("fr: ISO") << "fr_FR" << nullDate() << false << "2026-01-15" << jan15 << "15/01/2026"
                             << "";
    QTest::newRow("fr: pasted with blanks") << "fr_FR" << nullDate() << true << " 15/01/2026 " << jan15 << "15/01/2026"
                                            << "";
    QTest::newRow("fr: ISO pasted over a date")
        << "fr_FR" << QVariant(QDate(2020, 5, 5)) << true << "2026-01-15" << jan15 << "15/01/2026"
        << "";
    QTest::newRow("fr: erased") << "fr_FR" << QVariant(QDate(2020, 5, 5)) << false << "" << nullDate() << ""
                                << "";
    QTest::newRow("fr: 31 February") << "fr_FR" << nullDate() << false << "31/02/2026" << QVariant("31/02/2026")
                                     << "31/02/2026" << impossible.arg("31/02/2026");
    QTest::newRow("fr: month 13, ISO") << "fr_FR" << QVariant(QDate(2020, 5, 5)) << false << "2021-13-01"
                                       << QVariant("2021-13-01") << "2021-13-01" << impossible.arg("2021-13-01");
    QTest::newRow("fr: letters") << "fr_FR" << nullDate() << false << "demain" << QVariant("demain") << "demain"
                                 << noDate.arg("demain");
    QTest::newRow("fr: three-digit year") << "fr_FR" << nullDate() << false << "15/01/202" << QVariant("15/01/202")
                                          << "15/01/202" << noDate.arg("15/01/202");

    QTest::newRow("en: short form") << "en_US" << nullDate() << false << "1/15/2026" << jan15 << "1/15/2026"
                                    << "";
    QTest::newRow("en: two-digit year") << "en_US" << nullDate() << false << "1/15/26" << jan15 << "1/15/2026"
                                        << "";
    QTest::newRow("en: ISO pasted") << "en_US" << nullDate() << true << "2026-01-15" << jan15 << "1/15/2026"
                                    << "";
    QTest::newRow("en: French order has no month 15")
        << "en_US" << nullDate() << false << "15/01/2026" << QVariant("15/01/2026") << "15/01/2026"
        << impossible.arg("15/01/2026");
    QTest::newRow("en: letters") << "en_US" << nullDate() << false << "tomorrow" << QVariant("tomorrow") << "tomorrow"
                                 << noDate.arg("tomorrow");
}

void TestDateFieldWidget::typedDates()
{
    QFETCH(QString, locale);
    QFETCH(QVariant, stored);
    QFETCH(bool, paste);
    QFETCH(QString, text);
    QFETCH(QVariant, expected);
    QFETCH(QString, shown);
    QFETCH(QString, error);

    QLocale::setDefault(QLocale(locale));
    Window window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    DateFieldWidget *field = window.field;
    QLineEdit *edit = field->lineEdit();
    field->setValue(stored);
    const QString plainToolTip = edit->toolTip();
    QSignalSpy changed(field, &AbstractFieldWidget::changed);

    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Backspace);
    } else if (paste) {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(edit, text);
    }
    QCOMPARE(edit->text(), text);
    QVERIFY(changed.count() > 0);
    QVERIFY(!isMarked(edit));

    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(!edit->hasFocus());
    QCOMPARE(edit->text(), shown);
    const QVariant value = field->value();
    QCOMPARE(value.isNull(), expected.isNull());
    QCOMPARE(QString(value.typeName()), QString(expected.typeName()));
    QCOMPARE(value, expected);
    QCOMPARE(isMarked(edit), !error.isEmpty());
    const QString reported = field->inputError();
    QVERIFY2(error.isEmpty() ? reported.isEmpty() : reported.startsWith(error), qPrintable(reported));
    if (!error.isEmpty())
        QCOMPARE(edit->toolTip(), reported);

    // A date typed over it takes the mark away at once.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "2026-03-01");
    QVERIFY(!isMarked(edit));
    QCOMPARE(field->value(), QVariant(QDate(2026, 3, 1)));
    QCOMPARE(field->inputError(), QString());
    QCOMPARE(edit->toolTip(), plainToolTip);
}

void TestDateFieldWidget::storedValueKeptUntilReplaced_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QVariant>("expected"); // while untouched

    QTest::newRow("fr: garbage") << "fr_FR" << QVariant("garbage") << "garbage" << QVariant("garbage");
    QTest::newRow("fr: month 13") << "fr_FR" << QVariant("2021-13-01") << "2021-13-01" << QVariant("2021-13-01");
    QTest::newRow("en: 30 February") << "en_US" << QVariant("2021-02-30") << "2021-02-30" << QVariant("2021-02-30");
    QTest::newRow("fr: a time after the date")
        << "fr_FR" << QVariant("2021-02-03 10:00") << "2021-02-03 10:00" << QVariant("2021-02-03 10:00");
    QTest::newRow("fr: ISO text (SQLite)")
        << "fr_FR" << QVariant("2019-11-03") << "03/11/2019" << QVariant(QDate(2019, 11, 3));
    QTest::newRow("en: ISO text (SQLite)")
        << "en_US" << QVariant("2019-11-03") << "11/3/2019" << QVariant(QDate(2019, 11, 3));
    QTest::newRow("fr: before 1752") << "fr_FR" << QVariant(QDate(1700, 1, 1)) << "01/01/1700"
                                     << QVariant(QDate(1700, 1, 1));
    QTest::newRow("fr: null") << "fr_FR" << QVariant() << "" << nullDate();
}

void TestDateFieldWidget::storedValueKeptUntilReplaced()
{
    QFETCH(QString, locale);
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);
    QFETCH(QVariant, expected);
    const bool bad = expected.metaType().id() == QMetaType::QString;

    QLocale::setDefault(QLocale(locale));
    Window window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    DateFieldWidget *field = window.field;
    QLineEdit *edit = field->lineEdit();
    field->setValue(stored);
    QCOMPARE(edit->text(), shown);
    QCOMPARE(isMarked(edit), bad);
    if (bad)
        QVERIFY2(edit->toolTip().contains(shown), qPrintable(edit->toolTip()));

    // Passed through without typing, it stays as it came and saves.
    edit->setFocus();
    window.elsewhere->setFocus();
    QCOMPARE(edit->text(), shown);
    QCOMPARE(field->value(), expected);
    QCOMPARE(QString(field->value().typeName()), QString(expected.typeName()));
    QCOMPARE(field->inputError(), QString());
    QCOMPARE(isMarked(edit), bad);

    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "2026-01-15");
    window.elsewhere->setFocus();
    QCOMPARE(field->value(), QVariant(QDate(2026, 1, 15)));
    QVERIFY(!isMarked(edit));

    // Typed back, it is the stored value again.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, shown);
    if (shown.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    window.elsewhere->setFocus();
    QCOMPARE(field->value(), expected);
    QCOMPARE(field->inputError(), QString());
    QCOMPARE(isMarked(edit), bad);
}

void TestDateFieldWidget::calendarOpensOnTheTypedDateAndFillsTheField()
{
    QLocale::setDefault(QLocale("fr_FR"));
    Window window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    DateFieldWidget *field = window.field;
    QLineEdit *edit = field->lineEdit();
    QSignalSpy changed(field, &AbstractFieldWidget::changed);

    edit->setFocus();
    QTest::keyClicks(edit, "15/1/2026");
    QTest::mouseClick(field->calendarButton(), Qt::LeftButton);
    QCalendarWidget *calendar = field->calendar();
    QVERIFY(calendar && calendar->isVisible());
    QCOMPARE(calendar->selectedDate(), QDate(2026, 1, 15));
    QCOMPARE(calendar->yearShown(), 2026);
    QCOMPARE(calendar->monthShown(), 1);
    QCOMPARE(edit->text(), QString("15/01/2026"));

    // The next day, by the keyboard.
    auto *days = calendar->findChild<QTableView *>();
    QVERIFY(days);
    QTest::keyClick(days, Qt::Key_Right);
    QTest::keyClick(days, Qt::Key_Return);
    QVERIFY(!calendar->isVisible());
    QCOMPARE(edit->text(), QString("16/01/2026"));
    QCOMPARE(field->value(), QVariant(QDate(2026, 1, 16)));
    const int changes = changed.count();
    QVERIFY(changes > 0);

    // What is no date stays while the calendar shows this month, and a pick
    // replaces it and its mark.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "demain");
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    QVERIFY(calendar->isVisible());
    QCOMPARE(calendar->yearShown(), QDate::currentDate().year());
    QCOMPARE(calendar->monthShown(), QDate::currentDate().month());
    QCOMPARE(edit->text(), QString("demain"));
    QVERIFY(isMarked(edit));
    QTest::keyClick(days, Qt::Key_Escape);
    QVERIFY(!calendar->isVisible());
    QCOMPARE(edit->text(), QString("demain"));

    field->openCalendar();
    QTest::keyClick(days, Qt::Key_Return);
    QCOMPARE(field->value(), QVariant(QDate::currentDate()));
    QVERIFY(!isMarked(edit));
    QVERIFY(changed.count() > changes);
}

void TestDateFieldWidget::saveRefusesATypedDateButKeepsAStoredOne_data()
{
    // The servers' date columns hold dates only; an SQLite file holds any
    // text another program wrote.
    onlyOn(Sqlite, "only an SQLite file can hold text in a date column");
}

void TestDateFieldWidget::saveRefusesATypedDateButKeepsAStoredOne()
{
    QLocale::setDefault(QLocale("fr_FR"));
    QVERIFY_DB(database, clear());
    QVERIFY2(database.execWithoutReferences(
                 {"INSERT INTO centres (id, numero, date_signature) VALUES (1, '01', 'garbage')"}),
             qPrintable(database.lastError()));
    FieldListWidget list("centres");
    list.addField("numero", "numero", new StringFieldWidget);
    list.addField("signature", "date_signature", new DateFieldWidget);
    list.load("centres", 1);
    QVERIFY(!list.isModified());

    list.setFieldValue("numero", "02");
    QVERIFY(list.save());
    QCOMPARE(TestDatabase::scalar("SELECT numero FROM centres WHERE id = 1").toString(), QString("02"));
    QCOMPARE(TestDatabase::scalar("SELECT date_signature FROM centres WHERE id = 1").toString(), QString("garbage"));

    auto *field = static_cast<DateFieldWidget *>(list.fieldWidget("date_signature"));
    field->lineEdit()->selectAll();
    QTest::keyClicks(field->lineEdit(), "31/02/2026");
    QVERIFY(list.isModified());
    QString said;
    ModalScript script;
    script.then("refusal", messageBoxWithText("cannot save..."), [&said](QWidget *w) {
        said = qobject_cast<QMessageBox *>(w)->informativeText();
        ModalScript::close(w);
    });
    QVERIFY(!list.save());
    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(said, QString::fromUtf8("« signature » : la date 31/02/2026 n'existe pas"));
    QCOMPARE(TestDatabase::scalar("SELECT date_signature FROM centres WHERE id = 1").toString(), QString("garbage"));

    field->lineEdit()->selectAll();
    QTest::keyClicks(field->lineEdit(), "28/02/2026");
    QVERIFY(list.save());
    QCOMPARE(TestDatabase::scalar("SELECT date_signature FROM centres WHERE id = 1").toDate(), QDate(2026, 2, 28));
}

QTEST_MAIN(TestDateFieldWidget)
#include "tst_datefieldwidget.moc"
