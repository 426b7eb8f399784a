#include "fields/thematiquedialog.h"
#include "fields/thematiquefieldwidget.h"
#include "guitest.h"
#include "testdatabase.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

QStringList ticked(QTreeWidget *tree)
{
    QStringList names;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (tree->topLevelItem(i)->checkState(0) == Qt::Checked)
            names << tree->topLevelItem(i)->text(0);
    }
    return names;
}

QStringList missing(QTreeWidget *tree)
{
    QStringList names;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        if (!tree->topLevelItem(i)->toolTip(0).isEmpty())
            names << tree->topLevelItem(i)->text(0);
    }
    return names;
}

// How the dialog is left.
enum class Leave {
    Ok,
    Return,
    Cancel,
    Escape,
    Close
};

} // namespace

Q_DECLARE_METATYPE(Leave)

class TestThematiqueDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void theChoiceGivesTheStoredForm_data();
    void theChoiceGivesTheStoredForm();
    void themesThatCannotBeReadAreSaid();

private:
    TestDatabase database;
};

void TestThematiqueDialog::initTestCase()
{
    QVERIFY2(database.open(), qPrintable(database.lastError()));
    QVERIFY(database.exec("INSERT INTO thematiques (id, cnu, nom) VALUES (1, '49', 'neurologie'), "
                          "(2, '50', 'rhumatologie'), (3, '51', 'cardiologie')"));
}

void TestThematiqueDialog::cleanupTestCase()
{
    database.close();
}

void TestThematiqueDialog::theChoiceGivesTheStoredForm_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("shownTicked");  // in the list's order
    QTest::addColumn<QStringList>("shownMissing"); // ticked, but no longer in the table
    QTest::addColumn<QStringList>("toggled");      // by the space bar, in turn
    QTest::addColumn<Leave>("leave");
    QTest::addColumn<QString>("expected");

    const QStringList none;
    QTest::newRow("escape on reopening keeps the value")
        << "neurologie" << QStringList{"neurologie"} << none << none << Leave::Escape << "neurologie";
    QTest::newRow("escape after ticking changes nothing")
        << "neurologie" << QStringList{"neurologie"} << none << QStringList{"rhumatologie"} << Leave::Escape
        << "neurologie";
    QTest::newRow("cancel after unticking changes nothing")
        << "neurologie,rhumatologie" << QStringList{"neurologie", "rhumatologie"} << none << QStringList{"neurologie"}
        << Leave::Cancel << "neurologie,rhumatologie";
    QTest::newRow("closing the window changes nothing")
        << "" << none << none << QStringList{"cardiologie"} << Leave::Close << "";
    QTest::newRow("two themes from none")
        << "" << none << none << QStringList{"rhumatologie", "cardiologie"} << Leave::Ok << "cardiologie,rhumatologie";
    QTest::newRow("a theme added after those stored, by Return")
        << "rhumatologie" << QStringList{"rhumatologie"} << none << QStringList{"cardiologie"} << Leave::Return
        << "rhumatologie,cardiologie";
    QTest::newRow("one of two unticked") << "neurologie,rhumatologie" << QStringList{"neurologie", "rhumatologie"}
                                         << none << QStringList{"neurologie"} << Leave::Ok << "rhumatologie";
    QTest::newRow("all unticked") << "neurologie" << QStringList{"neurologie"} << none << QStringList{"neurologie"}
                                  << Leave::Ok << "";
    QTest::newRow("OK unchanged keeps the value as typed")
        << " rhumatologie, neurologie" << QStringList{"neurologie", "rhumatologie"} << none << none << Leave::Ok
        << " rhumatologie, neurologie";
    QTest::newRow("ticked and unticked again: unchanged")
        << "neurologie" << QStringList{"neurologie"} << none << QStringList{"cardiologie", "cardiologie"} << Leave::Ok
        << "neurologie";
    QTest::newRow("a theme gone from the table is kept")
        << "ancienne,neurologie" << QStringList{"ancienne", "neurologie"} << QStringList{"ancienne"}
        << QStringList{"cardiologie"} << Leave::Ok << "ancienne,neurologie,cardiologie";
    QTest::newRow("a theme gone from the table, unticked, goes")
        << "ancienne" << QStringList{"ancienne"} << QStringList{"ancienne"} << QStringList{"ancienne"} << Leave::Ok
        << "";
    QTest::newRow("typed in other capitals: the same theme")
        << "Neurologie" << QStringList{"neurologie"} << none << QStringList{"cardiologie"} << Leave::Ok
        << "Neurologie,cardiologie";
    QTest::newRow("typed with blanks and an empty part")
        << " neurologie ,,rhumatologie" << QStringList{"neurologie", "rhumatologie"} << none
        << QStringList{"rhumatologie"} << Leave::Ok << "neurologie";
}

void TestThematiqueDialog::theChoiceGivesTheStoredForm()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, shownTicked);
    QFETCH(QStringList, shownMissing);
    QFETCH(QStringList, toggled);
    QFETCH(Leave, leave);
    QFETCH(QString, expected);

    ThematiqueFieldWidget widget;
    widget.setValue(stored);
    widget.show();
    QSignalSpy changed(&widget, &AbstractFieldWidget::changed);

    QStringList shown;
    QStringList shownGone;
    ModalScript script;
    script.then("the themes", dialogWith<ThematiqueDialog>(), [&](QWidget *w) {
        auto *dialog = qobject_cast<ThematiqueDialog *>(w);
        QTreeWidget *tree = dialog->tree();
        shown = ticked(tree);
        shownGone = missing(tree);
        QVERIFY(!dialog->windowTitle().isEmpty());
        QVERIFY(dialog->findChild<QPushButton *>("okButton"));
        QVERIFY(dialog->findChild<QPushButton *>("cancelButton"));
        // Every theme of the table is offered.
        for (const char *name : {"neurologie", "rhumatologie", "cardiologie"})
            QCOMPARE(tree->findItems(name, Qt::MatchExactly, 0).size(), 1);
        tree->setFocus();
        for (const QString &name : toggled) {
            QList<QTreeWidgetItem *> items = tree->findItems(name, Qt::MatchExactly, 0);
            QCOMPARE(items.size(), 1);
            tree->setCurrentItem(items.first());
            QTest::keyClick(tree, Qt::Key_Space);
        }
        switch (leave) {
        case Leave::Ok:
            dialog->findChild<QPushButton *>("okButton")->click();
            break;
        case Leave::Return:
            QTest::keyClick(tree, Qt::Key_Return);
            break;
        case Leave::Cancel:
            dialog->findChild<QPushButton *>("cancelButton")->click();
            break;
        case Leave::Escape:
            QTest::keyClick(tree, Qt::Key_Escape);
            break;
        case Leave::Close:
            dialog->close();
            break;
        }
    });
    QTest::mouseClick(widget.button(), Qt::LeftButton);
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));

    QCOMPARE(shown, shownTicked);
    QCOMPARE(shownGone, shownMissing);
    QCOMPARE(widget.value().toString(), expected);
    QCOMPARE(widget.lineEdit()->text(), expected);
    // Only a change of value is one.
    QCOMPARE(changed.count(), expected == stored ? 0 : 1);
}

void TestThematiqueDialog::themesThatCannotBeReadAreSaid()
{
    auto restore = qScopeGuard([this] { database.exec("ALTER TABLE thematiques_away RENAME TO thematiques"); });
    QVERIFY2(database.exec("ALTER TABLE thematiques RENAME TO thematiques_away"), qPrintable(database.lastError()));
    ThematiqueFieldWidget widget;
    widget.setValue("neurologie");
    QSignalSpy changed(&widget, &AbstractFieldWidget::changed);
    QString said;
    ModalScript script;
    script.then("the failure", anyMessageBox(), readAndClose(&said));
    QTest::mouseClick(widget.button(), Qt::LeftButton);
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));
    QVERIFY2(said.startsWith(QString::fromUtf8("Les thématiques n'ont pas pu être lues.")), qPrintable(said));
    // No empty list offered, the value left alone.
    QCOMPARE(widget.value().toString(), QString("neurologie"));
    QCOMPARE(changed.count(), 0);
}

QTEST_MAIN(TestThematiqueDialog)
#include "tst_thematiquedialog.moc"
