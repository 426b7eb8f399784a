#include "browse/homepage.h"
#include "fields/abstractfieldwidget.h"
#include "fields/fieldlistwidget.h"
#include "fields/questiondialog.h"
#include "forms/abstractform.h"
#include "forms/fieldlistform.h"
#include "forms/formdialog.h"
#include "guitest.h"
#include "listwait.h"
#include "store/currentuser.h"
#include "testdatabase.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QtTest>

namespace {

QString day(int fromToday)
{
    return QDate::currentDate().addDays(fromToday).toString(Qt::ISODate);
}

// A deadline register that gives one visit of establishment 1, in a week.
QList<HomeItems::DeadlineSource> oneVisit()
{
    return {[](const QSqlDatabase &, const QDate &from, const QDate &, QList<HomeItems::Deadline> *rows, QSqlError *) {
        *rows = {{from.addDays(7), "visite de mise en place", {"etablissements", 1, "CHU Nord", {}, {}}}};
        return true;
    }};
}

QTreeWidget *treeOf(HomePage &page, const QString &section)
{
    return page.findChild<QTreeWidget *>(section + "Tree");
}

QLabel *noteOf(HomePage &page, const QString &section)
{
    return page.findChild<QLabel *>(section + "Note");
}

QStringList firstColumn(QTreeWidget *tree)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        texts << tree->topLevelItem(i)->text(0);
    return texts;
}

// The section's first item opened from the keyboard, as a user does.
void openFirst(HomePage &page, const QString &section)
{
    QTreeWidget *tree = treeOf(page, section);
    QVERIFY(tree && tree->isVisible() && tree->topLevelItemCount() > 0);
    tree->setFocus();
    tree->setCurrentItem(tree->topLevelItem(0));
    QTest::keyClick(tree, Qt::Key_Return);
}

} // namespace

class TestHomePage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void eachPartListsWhatWaits();
    void openingAnItemShowsItsRecord_data();
    void openingAnItemShowsItsRecord();
    void aSavedFormIsSaidAndThePageReadAgain();
    void leavingWithAModifiedFormAsks_data();
    void leavingWithAModifiedFormAsks();
    void aRecordGoneIsSaid();
    void aPartThatCannotBeReadIsSaid();
    void deadlinesShowOnlyWithARegister();

private:
    TestDatabase database;
};

void TestHomePage::initTestCase()
{
    QVERIFY2(database.open(), qPrintable(database.lastError()));
}

void TestHomePage::init()
{
    QVERIFY2(database.clear(), qPrintable(database.lastError()));
    // Claire Durand, staff of centre 1, follows the sponsor Arcadie, whose
    // name is still to check; Marc Roux asked about her patient's number.
    // Her centre opened two months ago and has included no one of five.
    CurrentUser::set(2, "cdurand");
    const QStringList statements{
        "INSERT INTO annuaires (id, nom, prenom) VALUES (7, 'Durand', 'Claire'), (8, 'Roux', 'Marc')",
        "INSERT INTO utilisateurs (id, pseudo, annuaire_id) VALUES (1, 'local', NULL), (2, 'cdurand', 7), "
        "(3, 'mroux', 8)",
        "INSERT INTO promoteur_types (id, nom) VALUES (1, 'académique')",
        "INSERT INTO promoteurs (id, nom, promoteur_type_id) VALUES (1, 'Arcadie', 1)",
        "INSERT INTO etablissements (id, nom) VALUES (1, 'CHU Nord')",
        QString("INSERT INTO protocoles (id, nom, nb_patient_cible, date_debut_inclusion, duree_inclusion) VALUES "
                "(1, 'ORVELIA', 5, '%1', 6)")
            .arg(day(-60)),
        QString("INSERT INTO centres (id, numero, protocole_id, etablissement_id, date_ouverture, nb_patient_prevu) "
                "VALUES (1, 'C-01', 1, 1, '%1', 5)")
            .arg(day(-60)),
        "INSERT INTO patients (id, centre_id, numero) VALUES (1, 1, '001')",
        "INSERT INTO annuaires_centres (id, annuaire_id, centre_id) VALUES (1, 7, 1)",
        "INSERT INTO table_monitors (id, table_nom, table_id, utilisateur_id) VALUES (1, 'promoteurs', '1', 2)",
        "INSERT INTO fields (table_name, field_name, field_id, state) VALUES ('promoteurs', 'nom', '1', 0)",
        "INSERT INTO questions (id, table_name, record_id, field_name, field_label, status, asked_by, asked_login, "
        "asked_at, last_at) VALUES (1, 'patients', 1, 'numero', 'numéro', 0, 3, 'mroux', "
        "'2026-01-05 10:00:00.000', '2026-01-05 10:00:00.000')",
        "INSERT INTO question_messages (question_id, kind, body, user_id, user_login, written_at) VALUES "
        "(1, 'question', 'Le bon numéro ?', 3, 'mroux', '2026-01-05 10:00:00.000')",
    };
    for (const QString &statement : statements)
        QVERIFY2(database.exec(statement), qPrintable(database.lastError()));
}

void TestHomePage::cleanupTestCase()
{
    CurrentUser::set(CurrentUser::fallbackId, QString());
    database.close();
}

void TestHomePage::eachPartListsWhatWaits()
{
    HomePage page(nullptr, oneVisit());
    page.resize(1000, 800);
    page.show();
    QCOMPARE(firstColumn(treeOf(page, "tasks")), QStringList{"Arcadie"});
    QCOMPARE(firstColumn(treeOf(page, "questions")), QStringList{"001 (C-01)"});
    QCOMPARE(treeOf(page, "questions")->topLevelItem(0)->text(4), QString::fromUtf8("répondre"));
    QCOMPARE(firstColumn(treeOf(page, "deadlines")),
             QStringList{QLocale().toString(QDate::currentDate().addDays(7), QLocale::ShortFormat)});
    QCOMPARE(firstColumn(treeOf(page, "lateCentres")), QStringList{"C-01"});
    QCOMPARE(treeOf(page, "lateCentres")->topLevelItem(0)->text(5), QString::fromUtf8("jamais, à ce rythme"));
    for (const char *section : {"tasks", "questions", "deadlines", "lateCentres"}) {
        QVERIFY2(!noteOf(page, section)->isVisible(), section);
        QVERIFY2(page.findChild<QGroupBox *>(QString(section) + "Box")->title().endsWith("(1)"), section);
    }
    // The cursor waits on the first item.
    page.focusFirstItem();
    QCOMPARE(page.focusWidget(), treeOf(page, "tasks"));
}

void TestHomePage::openingAnItemShowsItsRecord_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("formClass");
    QTest::addColumn<int>("recordId");
    QTest::addColumn<QString>("field"); // in view with its question; empty: none

    QTest::newRow("a task: the followed record") << "tasks"
                                                 << "PromoteurForm" << 1 << "";
    QTest::newRow("a question: the record at its field") << "questions"
                                                         << "PatientForm" << 1 << "numero";
    QTest::newRow("a deadline: its record") << "deadlines"
                                            << "EtablissementForm" << 1 << "";
    QTest::newRow("a late centre: the centre") << "lateCentres"
                                               << "FullCentreForm" << 1 << "";
}

void TestHomePage::openingAnItemShowsItsRecord()
{
    QFETCH(QString, section);
    QFETCH(QString, formClass);
    QFETCH(int, recordId);
    QFETCH(QString, field);
    HomePage page(nullptr, oneVisit());
    page.resize(1000, 800);
    page.show();
    openFirst(page, section);

    AbstractForm *form = page.openForm();
    QVERIFY(form);
    QVERIFY(waitForLists(&page));
    QCOMPARE(QString(form->metaObject()->className()), formClass);
    QVERIFY(form->isVisible());
    QVERIFY(!treeOf(page, section)->isVisible());
    FieldListWidget *fields = form->recordFields();
    QVERIFY(fields);
    QCOMPARE(fields->record().value("id").toInt(), recordId);
    if (!field.isEmpty()) {
        QCOMPARE(fields->treeWidget()->currentItem(), fields->fieldItem(field));
        QuestionDialog *dialog = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            for (QuestionDialog *open : fields->findChildren<QuestionDialog *>())
                dialog = open->isVisible() ? open : dialog;
            return dialog != nullptr;
        }));
        QCOMPARE(dialog->field(), field);
        dialog->close();
    }

    // Cancelled, the page is back as it was.
    page.findChild<FormDialog *>()->findChild<QPushButton *>("cancelButton")->click();
    QVERIFY(!page.openForm());
    QVERIFY(treeOf(page, section)->isVisible());
    QCOMPARE(treeOf(page, section)->topLevelItemCount(), 1);
}

void TestHomePage::aSavedFormIsSaidAndThePageReadAgain()
{
    HomePage page;
    page.resize(1000, 800);
    page.show();
    QSignalSpy saved(&page, &HomePage::recordSaved);
    openFirst(page, "tasks");
    auto *form = qobject_cast<FieldListForm *>(page.openForm());
    QVERIFY(form);
    QLineEdit *nom = form->fieldListWidget()->fieldWidget("nom")->findChild<QLineEdit *>();
    nom->end(false);
    QTest::keyClicks(nom, " bis");
    // Meanwhile another user adds a question on Claire's centre.
    {
        QSqlDatabase other = TestDatabase::openOther("other");
        QSqlQuery query(other);
        QVERIFY2(query.exec("INSERT INTO questions (id, table_name, record_id, field_name, field_label, status, "
                            "asked_by, asked_login, asked_at, last_at) VALUES (2, 'centres', 1, 'numero', 'numéro', "
                            "0, 3, 'mroux', '2026-02-01 10:00:00.000', '2026-02-01 10:00:00.000')"),
                 qPrintable(query.lastError().text()));
    }
    TestDatabase::closeOther("other");
    page.findChild<FormDialog *>()->save();

    QVERIFY(!page.openForm());
    QCOMPARE(saved.count(), 1);
    QCOMPARE(TestDatabase::scalar("SELECT nom FROM promoteurs WHERE id = 1").toString(), QString("Arcadie bis"));
    // Read again: the record's new name, the other user's question.
    QCOMPARE(firstColumn(treeOf(page, "tasks")), QStringList{"Arcadie bis"});
    QCOMPARE(firstColumn(treeOf(page, "questions")), QStringList({"001 (C-01)", "C-01 (ORVELIA)"}));
}

void TestHomePage::leavingWithAModifiedFormAsks_data()
{
    QTest::addColumn<int>("reply");
    QTest::addColumn<bool>("stays");
    QTest::addColumn<QString>("stored");
    QTest::newRow("Cancel: the typing stays") << int(QMessageBox::Cancel) << true << "Arcadie";
    QTest::newRow("Discard: left, nothing written") << int(QMessageBox::Discard) << false << "Arcadie";
    QTest::newRow("Save: stored, then left") << int(QMessageBox::Save) << false << "Arcadie bis";
}

void TestHomePage::leavingWithAModifiedFormAsks()
{
    QFETCH(int, reply);
    QFETCH(bool, stays);
    QFETCH(QString, stored);
    HomePage page;
    page.show();
    openFirst(page, "tasks");
    auto *form = qobject_cast<FieldListForm *>(page.openForm());
    QVERIFY(form);
    QLineEdit *nom = form->fieldListWidget()->fieldWidget("nom")->findChild<QLineEdit *>();
    nom->end(false);
    QTest::keyClicks(nom, " bis");
    ModalScript script;
    script.then(
        "the question", messageBoxWithText(QString::fromUtf8("Enregistrer les modifications ?")),
        [reply](QWidget *w) { static_cast<QMessageBox *>(w)->button(QMessageBox::StandardButton(reply))->click(); });
    QCOMPARE(page.maybeLeave(), !stays);
    QVERIFY2(script.done(), qPrintable(script.report()));
    QCOMPARE(page.openForm() == form, stays);
    if (stays)
        QCOMPARE(nom->text(), QString("Arcadie bis"));
    QCOMPARE(TestDatabase::scalar("SELECT nom FROM promoteurs WHERE id = 1").toString(), stored);
}

void TestHomePage::aRecordGoneIsSaid()
{
    HomePage page;
    page.show();
    QVERIFY(database.exec("DELETE FROM promoteurs WHERE id = 1"));
    QString said;
    ModalScript script;
    script.then("the notice", anyMessageBox(), readAndClose(&said));
    openFirst(page, "tasks");
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY2(said.contains(QString::fromUtf8("n'existe plus")), qPrintable(said));
    QVERIFY2(said.contains("Arcadie"), qPrintable(said));
    QVERIFY(!page.openForm());
}

void TestHomePage::aPartThatCannotBeReadIsSaid()
{
    auto restore = qScopeGuard([this] { database.exec("ALTER TABLE questions_away RENAME TO questions"); });
    QVERIFY2(database.exec("ALTER TABLE questions RENAME TO questions_away"), qPrintable(database.lastError()));
    HomePage page;
    page.show();
    // Said where the questions go, never an empty list; the rest is shown.
    QLabel *note = noteOf(page, "questions");
    QVERIFY(note->isVisible());
    QVERIFY2(note->text().startsWith(QString::fromUtf8("Cette partie n'a pas pu être lue : ")),
             qPrintable(note->text()));
    QVERIFY(note->text().size() > 40);
    QVERIFY(!treeOf(page, "questions")->isVisible());
    QVERIFY(!page.findChild<QGroupBox *>("questionsBox")->title().contains('('));
    QCOMPARE(firstColumn(treeOf(page, "tasks")), QStringList{"Arcadie"});

    // Back, and read again.
    restore.dismiss();
    QVERIFY2(database.exec("ALTER TABLE questions_away RENAME TO questions"), qPrintable(database.lastError()));
    page.findChild<QPushButton *>("homeReloadButton")->click();
    QVERIFY(!note->isVisible());
    QCOMPARE(firstColumn(treeOf(page, "questions")), QStringList{"001 (C-01)"});
}

void TestHomePage::deadlinesShowOnlyWithARegister()
{
    {
        // No register yet: no section that would say there is nothing due.
        HomePage page;
        page.show();
        QVERIFY(!page.findChild<QGroupBox *>("deadlinesBox")->isVisible());
    }
    const QList<HomeItems::DeadlineSource> none{[](const QSqlDatabase &, const QDate &, const QDate &,
                                                   QList<HomeItems::Deadline> *, QSqlError *) { return true; }};
    HomePage page(nullptr, none);
    page.show();
    QVERIFY(page.findChild<QGroupBox *>("deadlinesBox")->isVisible());
    QVERIFY(!treeOf(page, "deadlines")->isVisible());
    QCOMPARE(noteOf(page, "deadlines")->text(), QString::fromUtf8("Aucune échéance dans les 30 prochains jours."));
}

QTEST_MAIN(TestHomePage)
#include "tst_homepage.moc"
