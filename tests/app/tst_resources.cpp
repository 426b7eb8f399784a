#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QImageReader>
#include <QMovie>
#include <QResource>
#include <QSet>
#include <QTest>
#include <QXmlStreamReader>

class tst_Resources : public QObject
{
    Q_OBJECT

private slots:
    void imageHasItsSize_data();
    void imageHasItsSize();
    void loadingIsAnAnimatedGif();
    void topLevelFoldersAreTheNamedOnes();
    void entriesAreStoredUncompressed();
};

void tst_Resources::imageHasItsSize_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");

    for (const char *logo : {"mysql", "sqlite", "postgresql", "oracle"})
        QTest::newRow(logo) << QString(":/logo/%1.png").arg(logo) << QSize(344, 100);
    for (const char *icon : {"add", "edit", "delete", "refresh", "search", "flag_green", "flag_black", "valid", "todo",
                             "error", "open_link", "send_mail", "config", "resize", "visible"})
        QTest::newRow(icon) << QString(":/icons/small/%1.png").arg(icon) << QSize(16, 16);
    for (const char *icon : {"justify-left", "justify-center", "justify-right", "justify-fill", "italic", "underline",
                             "text_color", "font"})
        QTest::newRow(icon) << QString(":/icons/%1.png").arg(icon) << QSize(16, 16);
    // The login dialog is 458 wide with 11 pixel margins: a wider banner
    // would widen it.
    QTest::newRow("banner") << ":/styles/banner.png" << QSize(436, 60);
}

void tst_Resources::imageHasItsSize()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);

    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), size);
}

void tst_Resources::loadingIsAnAnimatedGif()
{
    QMovie movie(":/anim/loading.gif");
    QVERIFY(movie.isValid());
    QCOMPARE(movie.format(), QByteArray("gif"));
    // A still GIF would report one frame, and 0 means that the count is unknown, so both fail
    // here.
    QVERIFY(movie.frameCount() > 1);
    // A movie that was never started holds no picture until a frame is loaded, so the size can
    // only be read after this jump.
    QVERIFY(movie.jumpToFrame(0));
    QCOMPARE(movie.currentImage().size(), QSize(18, 18));
}

void tst_Resources::topLevelFoldersAreTheNamedOnes()
{
    // Qt's own modules add top-level folders to ":/", so read the file.
    QFile qrc(QStringLiteral(CARDINE_QRC));
    QVERIFY2(qrc.open(QIODevice::ReadOnly), CARDINE_QRC);
    QSet<QString> top;
    QSet<QString> underIcons;
    QXmlStreamReader xml(&qrc);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("qresource")) {
            // With the prefix "/" and no alias, a listed path is also its resource path, which the
            // exists() check below relies on.
            QCOMPARE(xml.attributes().value("prefix").toString(), QString("/"));
            QVERIFY(!xml.attributes().hasAttribute("lang"));
        } else if (xml.name() == QLatin1String("file")) {
            QVERIFY(!xml.attributes().hasAttribute("alias"));
            // Reading the text moves the reader to the closing tag, so the attributes have to be
            // checked first.
            const QString path = xml.readElementText();
            QVERIFY2(QFile::exists(":/" + path), qPrintable(path));
            const QStringList parts = path.split('/');
            top << parts.first();
            // "icons/small/add.png" splits into three parts and adds "small"; "icons/font.png" has
            // two and adds nothing.
            if (parts.first() == QLatin1String("icons") && parts.size() > 2)
                underIcons << parts.at(1);
        }
    }
    // atEnd() is also true after a parse error, so the loop alone doesn't show that the whole file
    // was read.
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(top, (QSet<QString>{"anim", "icons", "logo", "styles"}));
    QCOMPARE(underIcons, QSet<QString>{"small"});
}

void tst_Resources::entriesAreStoredUncompressed()
{
    int files = 0;
    for (const char *folder : {":/anim", ":/icons", ":/logo", ":/styles"}) {
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QResource resource(it.next());
            QVERIFY2(resource.compressionAlgorithm() == QResource::NoCompression, qPrintable(resource.fileName()));
            ++files;
        }
    }
    QVERIFY(files > 0);
}

QTEST_MAIN(tst_Resources)
#include "tst_resources.moc"
