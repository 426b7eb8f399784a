#include "databasetest.h"
#include "fields/boolfieldwidget.h"
#include "fields/commentfieldwidget.h"
#include "fields/datefieldwidget.h"
#include "fields/intfieldwidget.h"
#include "fields/linkfieldwidget.h"
#include "fields/mailfieldwidget.h"
#include "fields/modelfieldwidget.h"
#include "fields/stringfieldwidget.h"
#include "fields/thematiquefieldwidget.h"
#include "fieldvalues.h"
#include "guitest.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <limits>
#include <memory>

using WidgetFactory = std::function<AbstractFieldWidget *()>;
// Lets a factory be held in a QVariant, which QFETCH needs to pull it out of a data row.
Q_DECLARE_METATYPE(WidgetFactory)

namespace {

// Collects the URLs handed to the desktop instead of opening them.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Also the schemes that must never reach the desktop, so that a fault
    // shows here instead of starting a program.
    static constexpr const char *schemes[] = {"http", "https", "mailto", "file", "ftp", "javascript", "c"};
    // QDesktopServices keeps its handlers in one process-wide table, by scheme. From here until
    // destruction, openUrl() for these schemes calls the slot by its name, "open", so renaming the
    // slot breaks the catcher without a compile error. The scheme "c" is there because a path such
    // as C:\etudes\a.doc parses as a URL with that scheme.
    UrlCatcher()
    {
        for (const char *scheme : schemes)
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // The handler table outlives this object, so the registrations are taken back before it goes.
    // A new catcher is made for each data row and registers again.
    ~UrlCatcher() override
    {
        for (const char *scheme : schemes)
            QDesktopServices::unsetUrlHandler(scheme);
    }
    // Kept in the order of opening and compared as a whole list, so a URL opened twice fails a
    // test just as a missing one does.
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

// How numbers and ids read back when there is none: bound as NULL.
QVariant nullNumber()
{
    return QVariant(QMetaType::fromType<qlonglong>());
}

} // namespace

class TestFieldWidgets : public DatabaseTest
{
    Q_OBJECT
private slots:
    void initTestCase();

    void stateCycles_data();
    void stateCycles();
    void setStateEmitsEvenWhenUnchanged();

    void valueRoundTrips_data();
    void valueRoundTrips();
    void numberTyping_data();
    void numberTyping();
    void numberClearsAndSteps();
    void foreignKeyListsRowsWithTheirIds();
    void choiceBoxKeepsAnUnknownIdWhileCurrent();
    void choiceBoxRefreshSeesAnotherClient();
    void choiceBoxTypedText_data();
    void choiceBoxTypedText();
    void dateCanBeClearedAndOpensOnThisMonth();

    void commentEditorTakesOnlyWhatOkTakes_data();
    void commentEditorTakesOnlyWhatOkTakes();
    void fieldButtonsArePressedFromTheLine_data();
    void fieldButtonsArePressedFromTheLine();

    void linkAndMailOpenTheExpectedUrl_data();
    void linkAndMailOpenTheExpectedUrl();
    void linkAndMailChecks_data();
    void linkAndMailChecks();
    void openingWithNoProgramSaysSo_data();
    void openingWithNoProgramSaysSo();
};

void TestFieldWidgets::initTestCase()
{
    if (!openDatabase())
        return;
    QVERIFY_DB(database,
               run({
                   "INSERT INTO promoteur_types (id, nom) VALUES (1, 'academique')",
                   "INSERT INTO promoteur_types (id, nom) VALUES (2, 'industriel')",
                   "INSERT INTO thematiques (id, cnu, nom) VALUES (1, '49', 'neurologie')",
                   "INSERT INTO thematiques (id, cnu, nom) VALUES (2, '50', 'rhumatologie')",
               }));
}

void TestFieldWidgets::stateCycles_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("afterEachToggle");

    QTest::newRow("new widget: to do, valid, error, not applicable, to do") << 0 << QList<int>{1, -1, 2, 0};
    // A number another version stores reads as to do.
    QTest::newRow("unknown above: to do, so valid next") << 5 << QList<int>{1, -1};
    QTest::newRow("unknown below: to do, so valid next") << -3 << QList<int>{1};
}

void TestFieldWidgets::stateCycles()
{
    QFETCH(int, start);
    QFETCH(QList<int>, afterEachToggle);

    StringFieldWidget widget;
    QCOMPARE(widget.state(), 0);
    // Zero is not set explicitly, so that row tests the state a new widget starts with. The call
    // comes before the spy is made, so its signal is not counted below.
    if (start != 0)
        widget.setState(start);
    QSignalSpy spy(&widget, &AbstractFieldWidget::stateChanged);
    for (int i = 0; i < afterEachToggle.size(); ++i) {
        widget.toogleState();
        QCOMPARE(widget.state(), afterEachToggle.at(i));
        // Exactly one signal per toggle: after the toggle with index i the spy must hold i + 1.
        QCOMPARE(spy.count(), i + 1);
    }
}

// Setting 0 on a widget already at 0 still emits stateChanged once. Code connected to the signal
// can't take it as proof that the state differs from before.
void TestFieldWidgets::setStateEmitsEvenWhenUnchanged()
{
    IntFieldWidget widget;
    QSignalSpy spy(&widget, &AbstractFieldWidget::stateChanged);
    widget.setState(0);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(widget.state(), 0);
}

void TestFieldWidgets::valueRoundTrips_data()
{
    QTest::addColumn<WidgetFactory>("make");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("expected");

    const WidgetFactory text = [] { return new StringFieldWidget; };
    const WidgetFactory number = [] { return new IntFieldWidget; };
    const WidgetFactory date = [] { return new DateFieldWidget; };
    const WidgetFactory choice = [] { return new ModelFieldWidget("promoteur_types", "nom"); };
    const WidgetFactory comment = [] { return new CommentFieldWidget; };
    const WidgetFactory link = [] { return new LinkFieldWidget; };
    const WidgetFactory mail = [] { return new MailFieldWidget; };
    const WidgetFactory theme = [] { return new ThematiqueFieldWidget; };
    const WidgetFactory check = [] { return new BoolFieldWidget; };
    const QString unicode = QString::fromUtf8("Hôpital Sainte-Anne — n° 7, 東京 ✓");
    const QString html = "<!DOCTYPE HTML><html><body><p><b>gras</b> et <i>italique</i></p></body></html>";

    QTest::newRow("text: null reads as empty") << text << QVariant() << QVariant(QString(""));
    QTest::newRow("text: unicode") << text << QVariant(unicode) << QVariant(unicode);
    QTest::newRow("text: longer than a line edit's default limit")
        << text << QVariant(QString(40000, 'a')) << QVariant(QString(40000, 'a'));
    QTest::newRow("link: long") << link << QVariant(QString(40000, 'l')) << QVariant(QString(40000, 'l'));
    QTest::newRow("int: null stays null") << number << QVariant() << nullNumber();
    QTest::newRow("int: null number stays null") << number << nullNumber() << nullNumber();
    QTest::newRow("int: zero is not null") << number << QVariant(0) << QVariant(qlonglong(0));
    QTest::newRow("int: above 99") << number << QVariant(150) << QVariant(qlonglong(150));
    QTest::newRow("int: negative") << number << QVariant(-7) << QVariant(qlonglong(-7));
    QTest::newRow("int: beyond 32 bits (SQLite)")
        << number << QVariant(qlonglong(5000000000)) << QVariant(qlonglong(5000000000));
    QTest::newRow("int: largest") << number << QVariant(std::numeric_limits<qlonglong>::max())
                                  << QVariant(std::numeric_limits<qlonglong>::max());
    QTest::newRow("int: smallest") << number << QVariant(std::numeric_limits<qlonglong>::min())
                                   << QVariant(std::numeric_limits<qlonglong>::min());
    QTest::newRow("int: as text from the driver") << number << QVariant("42") << QVariant(qlonglong(42));
    QTest::newRow("int: text that is no number kept") << number << QVariant("12a") << QVariant("12a");
    QTest::newRow("date: null stays null") << date << QVariant() << nullDate();
    QTest::newRow("date: null date stays null") << date << nullDate() << nullDate();
    QTest::newRow("date: as QDate") << date << QVariant(QDate(2024, 2, 29)) << QVariant(QDate(2024, 2, 29));
    QTest::newRow("date: as ISO text (SQLite)") << date << QVariant("2019-11-03") << QVariant(QDate(2019, 11, 3));
    QTest::newRow("foreign key: dangling id kept") << choice << QVariant(999) << QVariant(qlonglong(999));
    QTest::newRow("foreign key: null") << choice << QVariant() << nullNumber();
    QTest::newRow("foreign key: known id") << choice << QVariant(2) << QVariant(qlonglong(2));
    QTest::newRow("foreign key: known id as qlonglong") << choice << QVariant(qlonglong(1)) << QVariant(qlonglong(1));
    QTest::newRow("foreign key: known id as text") << choice << QVariant(" 2") << QVariant(qlonglong(2));
    QTest::newRow("comment: HTML kept as is") << comment << QVariant(html) << QVariant(html);
    QTest::newRow("comment: null reads as empty") << comment << QVariant() << QVariant(QString(""));
    QTest::newRow("link") << link << QVariant("https://example.org/étude?id=4")
                          << QVariant("https://example.org/étude?id=4");
    QTest::newRow("link: empty") << link << QVariant("") << QVariant(QString(""));
    QTest::newRow("mail: empty") << mail << QVariant() << QVariant(QString(""));
    QTest::newRow("mail") << mail << QVariant("a.b@example.org") << QVariant("a.b@example.org");
    QTest::newRow("themes: set value reads back")
        << theme << QVariant("neurologie,rhumatologie") << QVariant("neurologie,rhumatologie");
    QTest::newRow("bool: true") << check << QVariant(1) << QVariant(1);
    QTest::newRow("bool: false") << check << QVariant(0) << QVariant(0);
}

void TestFieldWidgets::valueRoundTrips()
{
    QFETCH(WidgetFactory, make);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, expected);

    // The factory returns a widget without a parent, so it is owned here and freed even when a
    // failed QCOMPARE returns early.
    std::unique_ptr<AbstractFieldWidget> widget(make());
    widget->setValue(stored);
    const QVariant value = widget->value();
    // Validity, nullness and type name are checked before equality, since QVariant converts
    // between numeric types when comparing: an int 2 equals a qlonglong 2. Checking equality alone
    // would let a wrong type through.
    QCOMPARE(value.isValid(), expected.isValid());
    QCOMPARE(value.isNull(), expected.isNull());
    QCOMPARE(QString(value.typeName()), QString(expected.typeName()));
    QCOMPARE(value, expected);
    // What was read back survives another round.
    widget->setValue(value);
    QCOMPARE(widget->value(), expected);
}

void TestFieldWidgets::numberTyping_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("error");

    QTest::newRow("nothing typed keeps NULL") << QVariant() << "" << nullNumber() << "";
    QTest::newRow("digits and a leading minus") << QVariant() << "-42" << QVariant(qlonglong(-42)) << "";
    QTest::newRow("letters cannot be typed") << QVariant(7) << "1a2" << QVariant(qlonglong(12)) << "";
    QTest::newRow("erased") << QVariant(7) << "\b" << nullNumber() << "";
    QTest::newRow("lone minus: stored value kept")
        << QVariant(7) << "-" << QVariant(qlonglong(7)) << "« - » n'est pas un nombre entier";
    QTest::newRow("beyond 64 bits") << QVariant() << "9223372036854775808" << nullNumber()
                                    << "« 9223372036854775808 » sort des limites";
    // Left untouched, it goes back as stored: shown marked, no error of the user's.
    QTest::newRow("stored text that is no number") << QVariant("12a") << "" << QVariant("12a") << "";
    QTest::newRow("stored text that is no number, edited")
        << QVariant("12a") << "-" << QVariant("12a") << "« - » n'est pas un nombre entier";
}

void TestFieldWidgets::numberTyping()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, keys);
    QFETCH(QVariant, expected);
    QFETCH(QString, error);

    IntFieldWidget widget;
    LongSpinBox *spin = widget.longSpinBox();
    widget.setValue(stored);
    if (!keys.isEmpty()) {
        spin->selectAll();
        QTest::keyClicks(spin, keys);
    }
    const QVariant value = widget.value();
    QCOMPARE(value.isNull(), expected.isNull());
    QCOMPARE(QString(value.typeName()), QString(expected.typeName()));
    QCOMPARE(value, expected);

    const QString reported = widget.inputError();
    QVERIFY2(error.isEmpty() ? reported.isEmpty() : reported.startsWith(error), qPrintable(reported));
    bool storedIsNumber = true;
    if (!stored.isNull())
        stored.toString().toLongLong(&storedIsNumber);
    QCOMPARE(isMarked(spin), !error.isEmpty() || (!storedIsNumber && keys.isEmpty()));

    // A number typed over it clears the mark.
    spin->selectAll();
    QTest::keyClicks(spin, "3");
    QCOMPARE(widget.value(), QVariant(qlonglong(3)));
    QVERIFY(!isMarked(spin));
}

void TestFieldWidgets::numberClearsAndSteps()
{
    IntFieldWidget widget;
    LongSpinBox *spin = widget.longSpinBox();
    widget.setValue(qlonglong(5000000000));
    // Shown as bare digits: a group separator, as some locales put in, would fail here.
    QCOMPARE(spin->text(), QString("5000000000"));

    // Found by its object name, so renaming the button in the widget breaks this lookup.
    auto *clear = widget.findChild<QToolButton *>("clearNumberButton");
    QVERIFY(clear);
    QVERIFY(!clear->toolTip().isEmpty());
    QTest::mouseClick(clear, Qt::LeftButton);
    QVERIFY(widget.isEmpty());
    QVERIFY(widget.value().isNull());

    // Stepping from an empty field starts at zero and stops at the ends.
    QTest::keyClick(spin, Qt::Key_Down);
    QCOMPARE(widget.value(), QVariant(qlonglong(-1)));
    widget.setValue(std::numeric_limits<qlonglong>::max() - 1);
    // Five steps from one below the maximum would overflow a qlonglong. The value must stop at the
    // maximum, not wrap round to a negative number; stepping down from the minimum is the same
    // case at the other end.
    spin->stepBy(5);
    QCOMPARE(widget.value(), QVariant(std::numeric_limits<qlonglong>::max()));
    widget.setValue(std::numeric_limits<qlonglong>::min());
    spin->stepBy(-1);
    QCOMPARE(widget.value(), QVariant(std::numeric_limits<qlonglong>::min()));
}

void TestFieldWidgets::foreignKeyListsRowsWithTheirIds()
{
    ModelFieldWidget widget("promoteur_types", "nom");
    QComboBox *combo = widget.comboBox();
    // The two rows of promoteur_types plus the empty entry.
    QCOMPARE(combo->count(), 3);
    QVERIFY(combo->isEditable());
    // First the empty entry, without id: choosing it clears the choice.
    QCOMPARE(combo->itemText(0), QString());
    QVERIFY(!combo->itemData(0).isValid());
    QStringList texts;
    for (int i = 1; i < combo->count(); ++i)
        texts << combo->itemText(i) + "=" + combo->itemData(i).toString();
    // Sorted before comparing, so the test ties each text to its id without fixing the order of
    // the entries.
    texts.sort();
    QCOMPARE(texts, QStringList({"academique=1", "industriel=2"}));

    widget.setValue(2);
    combo->setCurrentIndex(0);
    QVERIFY(widget.value().isNull());

    // A refused statement leaves only the empty entry, nothing else.
    ModelFieldWidget broken("no_such_table", "nom");
    QCOMPARE(broken.comboBox()->count(), 1);
}

void TestFieldWidgets::choiceBoxKeepsAnUnknownIdWhileCurrent()
{
    ModelFieldWidget widget("promoteur_types", "nom");
    QComboBox *combo = widget.comboBox();
    // The id is given as text and matches no row, so the widget adds an entry that shows the
    // number. That is not an input error: the user typed nothing wrong.
    widget.setValue("13");
    QCOMPARE(combo->currentText(), QString("#13 (inconnu)"));
    QCOMPARE(widget.value(), QVariant(qlonglong(13)));
    QCOMPARE(widget.inputError(), QString());

    // Reloading the rows must carry the unknown id over; otherwise a refresh alone would change
    // the value of the record.
    widget.refreshChoices();
    QCOMPARE(combo->currentText(), QString("#13 (inconnu)"));
    QCOMPARE(widget.value(), QVariant(qlonglong(13)));

    // Once another entry is chosen, the next refresh drops it.
    combo->setCurrentIndex(combo->findText("industriel"));
    // The empty entry, the two rows and the one for id 13, which stays in the list until the
    // refresh below.
    QCOMPARE(combo->count(), 4);
    widget.refreshChoices();
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->findText("#13 (inconnu)"), -1);
    QCOMPARE(widget.value(), QVariant(qlonglong(2)));
}

void TestFieldWidgets::choiceBoxRefreshSeesAnotherClient()
{
    QVERIFY(database.exec("INSERT INTO phases (id, nom) VALUES (11, 'phase I')"));
    QVERIFY(database.exec("INSERT INTO phases (id, nom) VALUES (12, 'phase II')"));
    ModelFieldWidget widget("phases", "nom");
    QComboBox *combo = widget.comboBox();
    widget.setValue(12);
    {
        QSqlDatabase other = TestDatabase::openOther("other");
        QVERIFY(other.isOpen());
        QSqlQuery query(other);
        QVERIFY_SQL(query, exec("INSERT INTO phases (id, nom) VALUES (13, 'phase III')"));
        QVERIFY_SQL(query, exec("DELETE FROM phases WHERE id=12"));
    }
    TestDatabase::closeOther("other");

    widget.refreshChoices();
    const int added = combo->findText("phase III");
    QVERIFY(added > 0);
    QCOMPARE(combo->itemData(added), QVariant(qlonglong(13)));
    // The current row, deleted meanwhile, stays the choice by its id.
    QCOMPARE(combo->currentText(), QString("#12 (inconnu)"));
    QCOMPARE(widget.value(), QVariant(qlonglong(12)));
}

void TestFieldWidgets::choiceBoxTypedText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("leaveFocus");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("error");

    const QString unmatched = "« Xyz » ne correspond à aucun choix";
    QTest::newRow("match, focus left") << " INDUSTRIEL  " << true << QVariant(qlonglong(2)) << "industriel"
                                       << "";
    QTest::newRow("match, focus kept") << " INDUSTRIEL  " << false << QVariant(qlonglong(2)) << " INDUSTRIEL  "
                                       << "";
    QTest::newRow("empty, focus left") << "" << true << nullNumber() << ""
                                       << "";
    QTest::newRow("empty, focus kept") << "" << false << nullNumber() << ""
                                       << "";
    QTest::newRow("no match, focus left") << "Xyz" << true << QVariant(qlonglong(1)) << "Xyz" << unmatched;
    QTest::newRow("no match, focus kept") << "Xyz" << false << QVariant(qlonglong(1)) << "Xyz" << unmatched;
}

void TestFieldWidgets::choiceBoxTypedText()
{
    QFETCH(QString, typed);
    QFETCH(bool, leaveFocus);
    QFETCH(QVariant, expected);
    QFETCH(QString, shown);
    QFETCH(QString, error);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *widget = new ModelFieldWidget("promoteur_types", "nom", &window);
    auto *elsewhere = new QLineEdit(&window);
    layout->addWidget(widget);
    layout->addWidget(elsewhere);
    window.show();
    // Focus is given to widgets of the active window, so the moves below would not take effect
    // before this.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    QComboBox *combo = widget->comboBox();
    widget->setValue(1);
    combo->setFocus();
    combo->lineEdit()->selectAll();
    // keyClicks() with an empty string sends nothing, so the selected text has to be deleted with
    // a key of its own.
    if (typed.isEmpty())
        QTest::keyClick(combo->lineEdit(), Qt::Key_Backspace);
    else
        QTest::keyClicks(combo->lineEdit(), typed);
    if (leaveFocus)
        elsewhere->setFocus();
    // Makes sure the focus really left or stayed; without it a row could pass while testing the
    // wrong case.
    QCOMPARE(combo->hasFocus(), !leaveFocus);

    QCOMPARE(combo->currentText(), shown);
    const QVariant value = widget->value();
    QCOMPARE(value.isNull(), expected.isNull());
    QCOMPARE(value, expected);
    // The order of these checks matters. Reading value() leaves the field unmarked while the user
    // is still in it, and the mark comes with leaving the field or with the call to inputError()
    // on the next line. For "Xyz" with the focus kept, it is therefore off here and on two lines
    // below.
    QCOMPARE(isMarked(combo), leaveFocus && !error.isEmpty());
    QCOMPARE(widget->inputError(), error);
    QCOMPARE(isMarked(combo), !error.isEmpty());

    // Fixing the text clears the mark.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), "ACADEMIQUE");
    QVERIFY(!isMarked(combo));
    QCOMPARE(widget->value(), QVariant(qlonglong(1)));
    QCOMPARE(widget->inputError(), QString());
}

void TestFieldWidgets::dateCanBeClearedAndOpensOnThisMonth()
{
    DateFieldWidget widget;
    QVERIFY(widget.isEmpty());
    QCOMPARE(widget.lineEdit()->text(), QString());

    widget.setValue(QDate(2021, 6, 1));
    QCOMPARE(widget.value(), QVariant(QDate(2021, 6, 1)));
    QSignalSpy changed(&widget, &AbstractFieldWidget::changed);
    QTest::mouseClick(widget.clearButton(), Qt::LeftButton);
    QCOMPARE(widget.value(), nullDate());
    QVERIFY(widget.value().isNull());
    QCOMPARE(changed.count(), 1);

    // The calendar of an empty field opens on the current month.
    widget.calendarButton()->click();
    QVERIFY(widget.calendar()->isVisible());
    QCOMPARE(widget.calendar()->yearShown(), QDate::currentDate().year());
    QCOMPARE(widget.calendar()->monthShown(), QDate::currentDate().month());
    QVERIFY(widget.isEmpty());
}

void TestFieldWidgets::commentEditorTakesOnlyWhatOkTakes_data()
{
    QTest::addColumn<QString>("close"); // ok, cancel, escape, window
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("taken");

    QTest::newRow("Ok untouched: the comment as it was") << "ok"
                                                         << "" << false;
    QTest::newRow("Ok after typing: the typing taken") << "ok"
                                                       << " revu" << true;
    QTest::newRow("Cancel: the comment as it was") << "cancel"
                                                   << " revu" << false;
    QTest::newRow("Escape: the comment as it was") << "escape"
                                                   << " revu" << false;
    QTest::newRow("window button: the comment as it was") << "window"
                                                          << " revu" << false;
    QTest::newRow("Ctrl+Return after typing: the typing taken") << "ctrl+return"
                                                                << " revu" << true;
    QTest::newRow("Tab to the buttons, no tab typed, then Ctrl+Return") << "tab"
                                                                        << " revu" << true;
}

void TestFieldWidgets::commentEditorTakesOnlyWhatOkTakes()
{
    QFETCH(QString, close);
    QFETCH(QString, typed);
    QFETCH(bool, taken);

    CommentFieldWidget widget;
    widget.setToolTip("before");
    widget.setValue("premier essai");
    QCOMPARE(widget.toolTip(), QString("before"));

    ModalScript script;
    script.then(
        "comment editor", [](QWidget *w) { return w->findChild<QTextEdit *>() != nullptr; },
        [&](QWidget *w) {
            auto *edit = w->findChild<QTextEdit *>();
            edit->moveCursor(QTextCursor::End);
            QTest::keyClicks(edit, typed);
            auto *buttons = w->findChild<QDialogButtonBox *>();
            if (close == "ok")
                buttons->button(QDialogButtonBox::Ok)->click();
            else if (close == "cancel")
                buttons->button(QDialogButtonBox::Cancel)->click();
            else if (close == "escape")
                QTest::keyClick(edit, Qt::Key_Escape);
            else if (close == "ctrl+return")
                QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
            else if (close == "tab") {
                QTest::keyClick(edit, Qt::Key_Tab);
                QWidget *focus = QApplication::focusWidget();
                QVERIFY(focus && buttons->isAncestorOf(focus));
                QTest::keyClick(focus, Qt::Key_Return, Qt::ControlModifier);
            } else
                w->close();
        });
    QTest::mouseClick(widget.button(), Qt::LeftButton);
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));

    const QString value = widget.value().toString();
    if (!taken) {
        QCOMPARE(value, QString("premier essai"));
        QCOMPARE(widget.toolTip(), QString("before"));
        return;
    }
    // Plain text typed on plain text stays plain.
    QCOMPARE(value, "premier essai" + typed);
    QCOMPARE(widget.toolTip(), value);
}

void TestFieldWidgets::fieldButtonsArePressedFromTheLine_data()
{
    QTest::addColumn<WidgetFactory>("make");
    QTest::addColumn<QString>("value"); // refused, so that nothing opens
    QTest::addColumn<bool>("modal");    // the button opens a window of its own

    QTest::newRow("link") << WidgetFactory([] { return new LinkFieldWidget; }) << "file:/etc/hosts" << false;
    QTest::newRow("mail") << WidgetFactory([] { return new MailFieldWidget; }) << "pas une adresse" << false;
    QTest::newRow("themes") << WidgetFactory([] { return new ThematiqueFieldWidget; }) << "" << true;
}

void TestFieldWidgets::fieldButtonsArePressedFromTheLine()
{
    QFETCH(WidgetFactory, make);
    QFETCH(QString, value);
    QFETCH(bool, modal);

    UrlCatcher catcher;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    AbstractFieldWidget *field = make();
    layout->addWidget(field);
    auto *after = new QLineEdit(&window);
    layout->addWidget(after);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setValue(value);
    auto *line = field->findChild<QLineEdit *>();
    auto *button = field->findChild<QToolButton *>();
    QVERIFY(line && button);

    // Tab goes past the button; its tooltip gives the keys that press it.
    line->setFocus();
    QTest::keyClick(line, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), after);
    QVERIFY2(button->toolTip().contains(QKeySequence(Qt::ALT | Qt::Key_Down).toString(QKeySequence::NativeText)),
             qPrintable(button->toolTip()));

    QSignalSpy pressed(button, &QToolButton::clicked);
    for (const QKeyCombination keys : {QKeyCombination(Qt::AltModifier, Qt::Key_Down), QKeyCombination(Qt::Key_F4)}) {
        ModalScript script;
        if (modal)
            script.then(
                "the button's window", [](QWidget *) { return true; }, ModalScript::close);
        // The keys again, once the button's window has gone.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        line->setFocus();
        QTest::keyClick(line, keys.key(), keys.keyboardModifiers());
        QVERIFY2(script.done(), qPrintable(script.report()));
        QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));
    }
    QCOMPARE(pressed.count(), 2);
    QVERIFY(catcher.urls.isEmpty());
}

void TestFieldWidgets::linkAndMailOpenTheExpectedUrl_data()
{
    QTest::addColumn<bool>("mail");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // fully encoded; empty: nothing opened
    QTest::addColumn<bool>("refused");     // the user is told why not

    QTest::newRow("empty link: nothing") << false << "  "
                                         << "" << false;
    QTest::newRow("no scheme: https put in front") << false << "example.org/a?x=1"
                                                   << "https://example.org/a?x=1" << false;
    QTest::newRow("https as typed") << false << "https://example.org/b"
                                    << "https://example.org/b" << false;
    QTest::newRow("http as typed") << false << " http://example.org "
                                   << "http://example.org" << false;
    QTest::newRow("scheme in capitals") << false << "HTTPS://example.org"
                                        << "https://example.org" << false;
    QTest::newRow("http inside an https link") << false << "https://archive.example/http://example.org"
                                               << "https://archive.example/http://example.org" << false;
    QTest::newRow("host with a port is no scheme") << false << "localhost:8080/etude"
                                                   << "https://localhost:8080/etude" << false;
    QTest::newRow("accents") << false << "example.org/étude"
                             << "https://example.org/%C3%A9tude" << false;
    QTest::newRow("mailto in a link") << false << "mailto:a@example.org"
                                      << "mailto:a@example.org" << false;
    QTest::newRow("file refused") << false << "file:///etc/passwd"
                                  << "" << true;
    QTest::newRow("javascript refused") << false << "javascript:alert(1)"
                                        << "" << true;
    QTest::newRow("ftp refused") << false << "ftp://example.org/x"
                                 << "" << true;
    QTest::newRow("windows path refused") << false << "C:\\etudes\\a.doc"
                                          << "" << true;
    QTest::newRow("no valid address") << false << "http://exa mple.org"
                                      << "" << true;
    QTest::newRow("mailto: the address only") << false << "mailto:a@example.org?attach=/etc/passwd&body=x"
                                              << "mailto:a@example.org" << false;
    QTest::newRow("local path refused") << false << "/etc/passwd"
                                        << "" << true;

    QTest::newRow("empty mail: nothing") << true << ""
                                         << "" << false;
    QTest::newRow("mail: the address only") << true << " a.b@example.org "
                                            << "mailto:a.b@example.org" << false;
    QTest::newRow("mail: ? and & stay in the address") << true << "a?cc=x&body=hi@example.org"
                                                       << "mailto:a%3Fcc%3Dx%26body%3Dhi@example.org" << false;
    QTest::newRow("mail: # and %") << true << "a#b%20c@example.org"
                                   << "mailto:a%23b%2520c@example.org" << false;
    QTest::newRow("mail: accents") << true << "josé@exemple.fr"
                                   << "mailto:jos%C3%A9@exemple.fr" << false;
    QTest::newRow("mail: not an address") << true << "pas une adresse"
                                          << "" << true;
}

void TestFieldWidgets::linkAndMailOpenTheExpectedUrl()
{
    QFETCH(bool, mail);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(bool, refused);

    UrlCatcher catcher;
    ModalScript noMessage;
    QToolTip::hideText();
    // The tip goes with the widget.
    if (mail) {
        MailFieldWidget widget;
        widget.setValue(text);
        widget.button()->click();
        QCOMPARE(!QToolTip::text().isEmpty(), refused);
    } else {
        LinkFieldWidget widget;
        widget.setValue(text);
        widget.button()->click();
        QCOMPARE(!QToolTip::text().isEmpty(), refused);
    }
    QVERIFY2(noMessage.unexpected().isEmpty(), qPrintable(noMessage.report()));
    QStringList opened;
    for (const QUrl &url : catcher.urls)
        opened << QString::fromLatin1(url.toEncoded());
    QCOMPARE(opened, expected.isEmpty() ? QStringList() : QStringList{expected});
}

void TestFieldWidgets::linkAndMailChecks_data()
{
    QTest::addColumn<bool>("mail");
    QTest::addColumn<bool>("typed"); // else stored
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("shown");   // once the field is left
    QTest::addColumn<QString>("problem"); // how the mark starts
    QTest::addColumn<bool>("refused");

    const QString noFile = QString::fromUtf8("Ce lien désigne un fichier de l'ordinateur");
    const QString webOnly = QString::fromUtf8("Seuls les liens http, https et mailto");
    const QString noAddress = QString::fromUtf8("« %1 » n'est pas une adresse électronique");

    QTest::newRow("link: bare domain gets https") << false << true << "eole.example.org"
                                                  << "https://eole.example.org"
                                                  << "https://eole.example.org"
                                                  << "" << false;
    QTest::newRow("link: http kept, blanks dropped") << false << true << " http://eole.example.org/a "
                                                     << "http://eole.example.org/a"
                                                     << "http://eole.example.org/a"
                                                     << "" << false;
    QTest::newRow("link: scheme in capitals kept") << false << true << "HTTPS://eole.example.org"
                                                   << "HTTPS://eole.example.org"
                                                   << "HTTPS://eole.example.org"
                                                   << "" << false;
    QTest::newRow("link: erased") << false << true << ""
                                  << ""
                                  << ""
                                  << "" << false;
    QTest::newRow("link: file url") << false << true << "file:///etc/passwd"
                                    << "file:///etc/passwd"
                                    << "file:///etc/passwd" << noFile << true;
    QTest::newRow("link: local path") << false << true << "/etc/passwd"
                                      << "/etc/passwd"
                                      << "/etc/passwd" << noFile << true;
    QTest::newRow("link: javascript") << false << true << "javascript:alert(1)"
                                      << "javascript:alert(1)"
                                      << "javascript:alert(1)" << webOnly << true;
    QTest::newRow("link: stored bare domain kept as stored") << false << false << "www.example.org"
                                                             << "www.example.org"
                                                             << "www.example.org"
                                                             << "" << false;
    QTest::newRow("link: stored file url kept, marked") << false << false << "file:///etc/passwd"
                                                        << "file:///etc/passwd"
                                                        << "file:///etc/passwd" << noFile << false;

    QTest::newRow("mail: blanks dropped") << true << true << " a.b@example.org "
                                          << "a.b@example.org"
                                          << "a.b@example.org"
                                          << "" << false;
    QTest::newRow("mail: stored accents") << true << false << "josé@exemple.fr"
                                          << "josé@exemple.fr"
                                          << "josé@exemple.fr"
                                          << "" << false;
    QTest::newRow("mail: erased") << true << true << ""
                                  << ""
                                  << ""
                                  << "" << false;
    QTest::newRow("mail: words") << true << true << "pas une adresse"
                                 << "pas une adresse"
                                 << "pas une adresse" << noAddress.arg("pas une adresse") << true;
    QTest::newRow("mail: no domain's dot") << true << true << "a@example"
                                           << "a@example"
                                           << "a@example" << noAddress.arg("a@example") << true;
    QTest::newRow("mail: two @") << true << true << "a@@example.org"
                                 << "a@@example.org"
                                 << "a@@example.org" << noAddress.arg("a@@example.org") << true;
    QTest::newRow("mail: stored words kept, marked") << true << false << "pas une adresse"
                                                     << "pas une adresse"
                                                     << "pas une adresse" << noAddress.arg("pas une adresse") << false;
}

void TestFieldWidgets::linkAndMailChecks()
{
    QFETCH(bool, mail);
    QFETCH(bool, typed);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QString, shown);
    QFETCH(QString, problem);
    QFETCH(bool, refused);

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    AbstractFieldWidget *widget =
        mail ? static_cast<AbstractFieldWidget *>(new MailFieldWidget(&window)) : new LinkFieldWidget(&window);
    auto *elsewhere = new QLineEdit(&window);
    layout->addWidget(widget);
    layout->addWidget(elsewhere);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto *edit = widget->findChild<QLineEdit *>();
    QSignalSpy changed(widget, &AbstractFieldWidget::changed);

    if (typed) {
        widget->setValue(mail ? "old@example.org" : "https://old.example.org");
        edit->setFocus();
        edit->selectAll();
        if (text.isEmpty())
            QTest::keyClick(edit, Qt::Key_Backspace);
        else
            QTest::keyClicks(edit, text);
        QVERIFY(changed.count() > 0);
        // Marked once left, not while typing.
        QVERIFY(!isMarked(edit));
        elsewhere->setFocus();
    } else {
        widget->setValue(text);
    }
    QCOMPARE(edit->text(), shown);
    QCOMPARE(widget->value(), QVariant(expected));
    QCOMPARE(isMarked(edit), !problem.isEmpty());
    QVERIFY2(problem.isEmpty() ? edit->toolTip().isEmpty() : edit->toolTip().startsWith(problem),
             qPrintable(edit->toolTip()));
    const QString error = widget->inputError();
    QVERIFY2(refused ? error.startsWith(problem) : error.isEmpty(), qPrintable(error));
    if (!typed)
        QCOMPARE(changed.count(), 0);
}

void TestFieldWidgets::openingWithNoProgramSaysSo_data()
{
    QTest::addColumn<bool>("mail");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("link") << false << "eole.example.org"
                          << QString::fromUtf8("Aucun programme ne peut ouvrir ce lien : https://eole.example.org");
    QTest::newRow("mail") << true << "a.b@example.org"
                          << QString::fromUtf8("Aucun programme ne peut écrire un courriel à : a.b@example.org");
}

void TestFieldWidgets::openingWithNoProgramSaysSo()
{
    QFETCH(bool, mail);
    QFETCH(QString, text);
    QFETCH(QString, message);
    // Elsewhere a browser or a mail program could start.
    if (QGuiApplication::platformName() != "offscreen")
        QSKIP("only the offscreen platform is sure to open nothing");

    ModalScript script;
    script.then("no program", messageBoxWithText(message), [](QWidget *w) { ModalScript::close(w); });
    if (mail) {
        MailFieldWidget widget;
        widget.setValue(text);
        widget.button()->click();
    } else {
        LinkFieldWidget widget;
        widget.setValue(text);
        widget.button()->click();
    }
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));
}

// Provides main() with the QApplication that widgets need. The .moc file is included because the
// classes with Q_OBJECT are defined in this source and not in a header.
QTEST_MAIN(TestFieldWidgets)
#include "tst_fieldwidgets.moc"
