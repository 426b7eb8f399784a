#include "browse/accomplishwidget.h"
#include "browse/tableitemdelegate.h"
#include "list/sqltablemodel.h"

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QtTest>

namespace {

// What a translucent fill over white gives.
QColor overWhite(const QColor &fill, const QColor &under = Qt::white)
{
    const double a = fill.alphaF();
    // Adding 0.5 makes int() round instead of truncate. Red at alpha 50 over white has a = 50/255,
    // which gives (255, 205, 205). The result is opaque, so it can serve as the base for a second
    // layer.
    return QColor(int(fill.red() * a + under.red() * (1 - a) + 0.5),
                  int(fill.green() * a + under.green() * (1 - a) + 0.5),
                  int(fill.blue() * a + under.blue() * (1 - a) + 0.5));
}

bool near(const QColor &actual, const QColor &expected)
{
    return qAbs(actual.red() - expected.red()) <= 2 && qAbs(actual.green() - expected.green()) <= 2
        && qAbs(actual.blue() - expected.blue()) <= 2;
}

QString describe(const QColor &a, const QColor &b)
{
    return QString("got %1, expected %2").arg(a.name(), b.name());
}

} // namespace

class TestCompletionPainting : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its rows through the _data suffix, so rename both together.
    void cellTintFollowsRowCompletion_data();
    void cellTintFollowsRowCompletion();
    void barFillsItsShareInTheCompletionColour_data();
    void barFillsItsShareInTheCompletionColour();
};

void TestCompletionPainting::cellTintFollowsRowCompletion_data()
{
    QTest::addColumn<double>("completion");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QColor>("hue"); // the opaque colour before the alpha
    QTest::newRow("0.0 red") << 0.0 << false << QColor(255, 0, 0);
    // The midpoint is full yellow, not the average of red and green, which would be about (128,
    // 128, 0).
    QTest::newRow("0.5 yellow") << 0.5 << false << QColor(255, 255, 0);
    QTest::newRow("1.0 green") << 1.0 << false << QColor(0, 255, 0);
    QTest::newRow("selected green") << 1.0 << true << QColor(0, 255, 0);
    QTest::newRow("selected red") << 0.0 << true << QColor(255, 0, 0);
}

void TestCompletionPainting::cellTintFollowsRowCompletion()
{
    QFETCH(double, completion);
    QFETCH(bool, selected);
    QFETCH(QColor, hue);

    QStandardItemModel model(1, 2);
    // Only column 0 carries the role, so column 1 can match only if its tint comes from its
    // neighbour.
    model.setData(model.index(0, 0), completion, SqlTableModel::CompletionRole);
    model.setData(model.index(0, 1), "x");
    TableItemDelegate delegate;

    QColor expected = hue;
    expected.setAlpha(50);
    expected = overWhite(expected);
    // Selection is blended after the tint, and the order matters. A selected red row goes from
    // (255, 205, 205) to about (185, 149, 219).
    if (selected)
        expected = overWhite(QColor(0, 0, 255, 70), expected);

    // Both cells of the row take the completion of column 0.
    for (int column = 0; column < 2; ++column) {
        QImage image(60, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.state = QStyle::State_Enabled;
        if (selected)
            option.state |= QStyle::State_Selected;
        delegate.paint(&painter, option, model.index(0, column));
        painter.end();
        const QColor corner = image.pixelColor(55, 15);
        QVERIFY2(near(corner, expected), qPrintable(describe(corner, expected)));
    }
}

void TestCompletionPainting::barFillsItsShareInTheCompletionColour_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QColor>("hue");
    QTest::addColumn<QString>("text");
    QTest::newRow("complete") << 1.0 << QColor(0, 255, 0) << "1%";
    QTest::newRow("half") << 0.5 << QColor(255, 255, 0) << "0.5%";
    QTest::newRow("none") << 0.0 << QColor(255, 0, 0) << "0%";
}

void TestCompletionPainting::barFillsItsShareInTheCompletionColour()
{
    QFETCH(double, value);
    QFETCH(QColor, hue);
    QFETCH(QString, text);

    AccomplishWidget bar;
    QCOMPARE(bar.value(), 1.0);
    bar.setValue(value);
    QCOMPARE(bar.value(), value);
    bar.resize(200, 30);
    QImage image(bar.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    // Leaving out DrawWindowBackground keeps the white fill as the backdrop.
    bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);

    QColor fill = hue;
    fill.setAlpha(70);
    const QColor expected = overWhite(fill);
    // Sample away from the outline and from the centred number.
    const QColor left = image.pixelColor(5, 5);
    // At 0.5 the fill ends near x = 100, so x = 5 is tinted while x = 195 stays white.
    const QColor right = image.pixelColor(195, 5);
    if (value > 0)
        QVERIFY2(near(left, expected), qPrintable(describe(left, expected)));
    else
        QVERIFY2(near(left, Qt::white), qPrintable(describe(left, Qt::white)));
    if (value >= 1.0)
        QVERIFY2(near(right, expected), qPrintable(describe(right, expected)));
    else
        QVERIFY2(near(right, Qt::white), qPrintable(describe(right, Qt::white)));
    QCOMPARE(QString::number(value, 'g', 6) + "%", text);
}

QTEST_MAIN(TestCompletionPainting)
#include "tst_completionpainting.moc"
