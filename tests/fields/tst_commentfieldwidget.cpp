#include "fields/commentfieldwidget.h"
#include "fieldvalues.h"
#include "guitest.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>

namespace {

ModalScript::Match commentEditor()
{
    return [](QWidget *w) { return qobject_cast<QDialog *>(w) && w->findChild<QTextEdit *>(); };
}

void pressOk(QWidget *dialog)
{
    dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
}

} // namespace

class TestCommentFieldWidget : public QObject
{
    Q_OBJECT
private slots:
    void dialogIsTitledSizedAndOverTheForm_data();
    void dialogIsTitledSizedAndOverTheForm();
    void okWithoutChangeKeepsTheValue_data();
    void okWithoutChangeKeepsTheValue();
    void okAfterAnEditStoresTheSmallForm();
};

void TestCommentFieldWidget::dialogIsTitledSizedAndOverTheForm_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    QTest::newRow("unset") << QString() << "Commentaire";
    QTest::newRow("record and field") << QString::fromUtf8("Commentaire — Centre C-H2-01")
                                      << QString::fromUtf8("Commentaire — Centre C-H2-01");
}

void TestCommentFieldWidget::dialogIsTitledSizedAndOverTheForm()
{
    QFETCH(QString, title);
    QFETCH(QString, shown);
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *holder = new QWidget(&form);
    layout->addWidget(holder);
    auto *widget = new CommentFieldWidget(holder);
    if (!title.isNull())
        widget->setDialogTitle(title);
    form.show();

    ModalScript script;
    script.then("comment editor", commentEditor(), [&](QWidget *w) {
        QCOMPARE(w->windowTitle(), shown);
        QCOMPARE(w->parentWidget(), &form);
        QVERIFY(w->isModal());
        QVERIFY2(w->width() >= 600 && w->height() >= 400,
                 qPrintable(QString("%1×%2").arg(w->width()).arg(w->height())));
        QVERIFY(w->maximumSize().width() > 2000);
        ModalScript::close(w);
    });
    QTest::mouseClick(widget->button(), Qt::LeftButton);
    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));
}

void TestCommentFieldWidget::okWithoutChangeKeepsTheValue_data()
{
    QTest::addColumn<QString>("value");
    QString line;
    while (line.size() < 10 * 1024 * 1024)
        line += QString::fromUtf8("Suivi du patient à J28, ");

    QTest::newRow("empty") << "";
    QTest::newRow("plain") << QString::fromUtf8("Visite J28 sans événement\n\n  fin ");
    QTest::newRow("small HTML") << "un <b>mot</b> en gras";
    QTest::newRow("old whole document") << fullDocument("<p>Patient <b>revu</b></p><p><i>sans</i> événement</p>");
    QTest::newRow("10 MB on one line") << line;
}

void TestCommentFieldWidget::okWithoutChangeKeepsTheValue()
{
    QFETCH(QString, value);
    CommentFieldWidget widget;
    widget.setValue(value);
    widget.setToolTip("before");
    QSignalSpy changed(&widget, &AbstractFieldWidget::changed);

    ModalScript script;
    script.then("comment editor", commentEditor(), [&](QWidget *w) { pressOk(w); });
    QTest::mouseClick(widget.button(), Qt::LeftButton);
    QVERIFY2(script.done(), qPrintable(script.report()));

    QVERIFY(widget.value().toString() == value);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(widget.toolTip(), QString("before"));
}

void TestCommentFieldWidget::okAfterAnEditStoresTheSmallForm()
{
    CommentFieldWidget widget;
    widget.setValue(fullDocument("<p>Patient <b>revu</b></p>"));
    QSignalSpy changed(&widget, &AbstractFieldWidget::changed);

    ModalScript script;
    script.then("comment editor", commentEditor(), [](QWidget *w) {
        auto *edit = w->findChild<QTextEdit *>();
        edit->moveCursor(QTextCursor::End);
        QTest::keyClicks(edit, " deux fois");
        pressOk(w);
    });
    QTest::mouseClick(widget.button(), Qt::LeftButton);
    QVERIFY2(script.done(), qPrintable(script.report()));

    QCOMPARE(widget.value(), QVariant("Patient <b>revu deux fois</b>"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(widget.toolTip(), QString("Patient <b>revu deux fois</b>"));
}

QTEST_MAIN(TestCommentFieldWidget)
#include "tst_commentfieldwidget.moc"
