// What is typed while the window waits for its server is kept: a save whose
// connection was cut waits for the session to come back, showing the
// reconnection notice, and the user types on meanwhile, in the field or in
// the notice that took the focus. The save stores what was there when it
// was asked for; the keys then go to the field, and the form stays open
// with them, unsaved.

#include "databasetest.h"
#include "fields/abstractfieldwidget.h"
#include "fields/fieldlistwidget.h"
#include "forms/etablissementform.h"
#include "forms/formdialog.h"
#include "guitest.h"
#include "session/typeahead.h"
#include "silentserver.h"
#include "store/connectionsetup.h"
#include "store/sqlhelper.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

Q_CONSTRUCTOR_FUNCTION(sandboxSettings)

namespace {

// Ends the program's own connection from another client, as a server's
// administrator or a failover does.
bool cutProgramsConnection()
{
    bool cut = false;
    {
        QSqlQuery own(QSqlDatabase::database());
        const bool postgresql = TestDatabase::driver() == "QPSQL";
        if (!own.exec(postgresql ? "SELECT pg_backend_pid()" : "SELECT CONNECTION_ID()") || !own.next())
            return false;
        const QString id = own.value(0).toString();
        QSqlQuery other(TestDatabase::openOther("killer"));
        cut = other.exec(postgresql ? "SELECT pg_terminate_backend(" + id + ")" : "KILL " + id);
    }
    TestDatabase::closeOther("killer");
    return cut;
}

// A loopback port nothing listens on: a connection there is refused at once.
int closedPort()
{
    int port = 0;
    const int fd = listenOnLoopback(&port);
    if (fd >= 0)
        ::close(fd);
    return port;
}

} // namespace

class TestTypeAhead : public DatabaseTest
{
    Q_OBJECT
public:
    TestTypeAhead() : DatabaseTest(Servers, "an SQLite file never loses its connection") { }

private slots:
    void initTestCase();
    void init();
    void typingDuringTheReconnectionIsKept_data();
    void typingDuringTheReconnectionIsKept();
};

void TestTypeAhead::initTestCase()
{
    if (!openDatabase())
        return;
    QVERIFY(database.exec("INSERT INTO etablissements (id, nom, adresse) VALUES (1, 'CHU Nord', 'Lille')"));
}

void TestTypeAhead::init()
{
    QVERIFY(database.exec("UPDATE etablissements SET nom = 'CHU Nord' WHERE id = 1"));
}

void TestTypeAhead::typingDuringTheReconnectionIsKept_data()
{
    QTest::addColumn<bool>("intoTheNotice");
    QTest::newRow("typed in the field before the notice shows") << false;
    QTest::newRow("typed in the notice, which took the focus") << true;
}

void TestTypeAhead::typingDuringTheReconnectionIsKept()
{
    QFETCH(bool, intoTheNotice);
    auto *form = new EtablissementForm;
    FormDialog dialog(form);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    FieldListWidget *fields = form->fieldListWidget();
    fields->load(SqlHelper::recordById("etablissements", 1));
    auto *name = fields->fieldWidget("nom")->findChild<QLineEdit *>();
    QVERIFY(name);
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "Clinique");
    QCOMPARE(fields->fieldValue("nom").toString(), QString("Clinique"));

    // The session's server gone for a while: the save waits for it.
    QVERIFY(cutProgramsConnection());
    const ConnectionSetup session = ConnectionSetup::session();
    ConnectionSetup gone = session;
    gone.hosts = "127.0.0.1";
    gone.port = closedPort();
    ConnectionSetup::setSession(gone);
    const auto back = qScopeGuard([session] { ConnectionSetup::setSession(session); });

    ModalScript script;
    if (intoTheNotice) {
        script.then(
            "the reconnection notice", [](QWidget *w) { return w->objectName() == "reconnectNotice"; },
            [session](QWidget *notice) {
                ModalScript::keep(notice);
                QWidget *focus = QApplication::focusWidget();
                QTest::keyClicks(focus && focus->window() == notice ? focus : notice, "-Lac");
                ConnectionSetup::setSession(session);
            });
    } else {
        // Typed at once, while the first tries run, before any notice.
        QTimer::singleShot(100, name, [name, session] {
            QTest::keyClicks(name, "-Lac");
            ConnectionSetup::setSession(session);
        });
    }
    dialog.findChild<QPushButton *>("saveButton")->click();
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));

    // Stored as it was when "save" was pressed; what came after is on the
    // form, which stays open, modified.
    QCOMPARE(TestDatabase::scalar("SELECT nom FROM etablissements WHERE id = 1").toString(), QString("Clinique"));
    QTRY_COMPARE(fields->fieldValue("nom").toString(), QString("Clinique-Lac"));
    QVERIFY(dialog.isVisible());
    QVERIFY(form->isModified());
    QVERIFY(!TypeAhead::pendingFor(&dialog));
    dialog.done(QDialog::Rejected);
}

QTEST_MAIN(TestTypeAhead)
#include "tst_typeahead.moc"
