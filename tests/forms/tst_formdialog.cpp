#include "forms/abstractform.h"
#include "forms/formdialog.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Saves as told and counts the calls.
class ScriptedForm : public AbstractForm
{
    Q_OBJECT
public:
    bool outcome = true;
    int saves = 0;
    bool save() override
    {
        ++saves;
        return outcome;
    }
    void load(QSqlRecord) override { }
};

} // namespace

class TestFormDialog : public QObject
{
    Q_OBJECT
private slots:
    void saveClosesOnlyWhenStored_data();
    void saveClosesOnlyWhenStored();
    void cancelWritesNothing();
    void formWithoutTitleShowsTitle();
    void formMovesIntoTheNewestDialog();
};

void TestFormDialog::saveClosesOnlyWhenStored_data()
{
    QTest::addColumn<bool>("stored");
    QTest::newRow("stored: accepted") << true;
    QTest::newRow("refused: stays open with what was typed") << false;
}

void TestFormDialog::saveClosesOnlyWhenStored()
{
    QFETCH(bool, stored);
    ScriptedForm form;
    form.outcome = stored;
    FormDialog dialog(&form);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    // No event loop runs between this click and the checks, so saving and closing must both happen
    // inside click().
    dialog.findChild<QPushButton *>("saveButton")->click();
    QCOMPARE(form.saves, 1);
    QCOMPARE(finished.count(), stored ? 1 : 0);
    QCOMPARE(dialog.isVisible(), !stored);
    if (stored)
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
    // The dialog is the form's parent and is destroyed first, so without detaching it would delete
    // a form that lives on the stack.
    form.setParent(nullptr);
}

void TestFormDialog::cancelWritesNothing()
{
    ScriptedForm form;
    FormDialog dialog(&form);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    dialog.findChild<QPushButton *>("cancelButton")->click();
    QCOMPARE(form.saves, 0);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
    form.setParent(nullptr);
}

void TestFormDialog::formWithoutTitleShowsTitle()
{
    ScriptedForm form;
    QList<QLabel *> labels = form.findChildren<QLabel *>();
    QVERIFY(std::any_of(labels.cbegin(), labels.cend(), [](QLabel *l) { return l->text() == "title"; }));
}

void TestFormDialog::formMovesIntoTheNewestDialog()
{
    ScriptedForm form;
    FormDialog first(&form);
    FormDialog second(&form);
    QCOMPARE(form.parentWidget(), &second);
    QVERIFY(first.findChild<QPushButton *>("saveButton"));
    // findChild() searches the whole tree, so a form left anywhere inside the first dialog would
    // be found.
    QVERIFY(!first.findChild<ScriptedForm *>());
    form.setParent(nullptr);
}

QTEST_MAIN(TestFormDialog)
#include "tst_formdialog.moc"
