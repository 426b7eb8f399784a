#include "connection/serversettings.h"

#include "guitest.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

// Runs sandboxSettings during static initialisation, before main() and so before the first
// QSettings object of a test.
Q_CONSTRUCTOR_FUNCTION(sandboxSettings)

namespace {
// The page's widgets, found by their object names.
struct Page {
    explicit Page(ServerSettings *page)
        : combo(page->findChild<QComboBox *>("driverCombo")), logo(page->findChild<QLabel *>("logoLabel")),
          host(page->findChild<QLineEdit *>("hostEdit")),
          databaseName(page->findChild<QLineEdit *>("databaseNameEdit")),
          fileButton(page->findChild<QToolButton *>("sqliteFileButton"))
    { }
    bool complete() const { return combo && logo && host && databaseName && fileButton; }
    QImage logoImage() const { return logo->pixmap().toImage(); }

    QComboBox *combo;
    QLabel *logo;
    QLineEdit *host;
    QLineEdit *databaseName;
    QToolButton *fileButton;
};

QImage imageAt(const QString &path)
{
    return path.isEmpty() ? QImage() : QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
} // namespace

class tst_ServerSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void driverItemCarriesLogoAndShapesPage_data();
    void driverItemCarriesLogoAndShapesPage();
    void offersInstalledDriversInQtOrder();
    void switchingDriverUpdatesPageBeforeSaving();
    void loadSelectsOnlyExactStoredDriver_data();
    void loadSelectsOnlyExactStoredDriver();
    void fileChooserFillsDatabaseNameUnlessCancelled_data();
    void fileChooserFillsDatabaseNameUnlessCancelled();
    void encryptionIsKeptWithItsAuthority_data();
    void encryptionIsKeptWithItsAuthority();
};

void tst_ServerSettings::initTestCase()
{
    QCoreApplication::setOrganizationName("Velmar-test");
    QCoreApplication::setApplicationName("Cardine-tst_serversettings");
    // The widget file dialog can be driven offscreen; a native one cannot.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

// QtTest calls this before each data row too. switchingDriverUpdatesPageBeforeSaving() needs the
// empty store to prove that nothing was written, and loadSelectsOnlyExactStoredDriver() counts the
// keys.
void tst_ServerSettings::init()
{
    QSettings().clear();
}

void tst_ServerSettings::driverItemCarriesLogoAndShapesPage_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<QString>("logo");
    QTest::addColumn<bool>("sqlite");

    QTest::newRow("QSQLITE") << "QSQLITE"
                             << ":/logo/sqlite.png" << true;
    QTest::newRow("QMYSQL") << "QMYSQL"
                            << ":/logo/mysql.png" << false;
    QTest::newRow("QMARIADB") << "QMARIADB"
                              << ":/logo/mysql.png" << false;
    QTest::newRow("QPSQL") << "QPSQL"
                           << ":/logo/postgresql.png" << false;
    QTest::newRow("QOCI") << "QOCI"
                          << ":/logo/oracle.png" << false;
    QTest::newRow("long engine name") << "QPOSTGRESQL"
                                      << ":/logo/postgresql.png" << false;
    QTest::newRow("QODBC has no logo") << "QODBC"
                                       << "" << false;
    QTest::newRow("QIBASE has no logo") << "QIBASE"
                                        << "" << false;
    QTest::newRow("words are case-sensitive") << "qsqlite"
                                              << "" << false;
}

void tst_ServerSettings::driverItemCarriesLogoAndShapesPage()
{
    QFETCH(QString, driver);
    QFETCH(QString, logo);
    QFETCH(bool, sqlite);

    ServerSettings page(QStringList{driver});
    const Page w(&page);
    QVERIFY(w.complete());

    QCOMPARE(w.combo->count(), 1);
    QCOMPARE(w.combo->itemText(0), driver);
    QCOMPARE(w.combo->itemData(0, Qt::UserRole).toString(), logo);
    QCOMPARE(w.combo->itemIcon(0).isNull(), logo.isEmpty());

    // The only item is current from the start, so the page already shows it.
    QCOMPARE(w.combo->currentIndex(), 0);
    if (!logo.isEmpty())
        QCOMPARE(w.logo->pixmap().size(), QSize(344, 100));
    QCOMPARE(w.logoImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), imageAt(logo));
    // isHidden() reads the widget's own flag. The page is never shown here, so isVisible() would
    // be false for the button in both cases.
    QCOMPARE(!w.fileButton->isHidden(), sqlite);
    QCOMPARE(w.host->isEnabled(), !sqlite);
}

void tst_ServerSettings::offersInstalledDriversInQtOrder()
{
    ServerSettings page;
    const Page w(&page);
    QStringList items;
    for (int i = 0; i < w.combo->count(); ++i)
        items << w.combo->itemText(i);
    QCOMPARE(items, QSqlDatabase::drivers());
}

void tst_ServerSettings::switchingDriverUpdatesPageBeforeSaving()
{
    ServerSettings page(QStringList{"QMYSQL", "QSQLITE", "QPSQL"});
    const Page w(&page);
    w.host->setText("db.velmar.example");

    w.combo->setCurrentIndex(1);
    QCOMPARE(w.logoImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), imageAt(":/logo/sqlite.png"));
    QVERIFY(!w.fileButton->isHidden());
    QVERIFY(!w.host->isEnabled());
    QCOMPARE(w.host->text(), QString("db.velmar.example"));

    w.combo->setCurrentIndex(2);
    QCOMPARE(w.logoImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), imageAt(":/logo/postgresql.png"));
    QVERIFY(w.fileButton->isHidden());
    QVERIFY(w.host->isEnabled());

    QVERIFY(QSettings().allKeys().isEmpty());
}

void tst_ServerSettings::loadSelectsOnlyExactStoredDriver_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shown");

    QTest::newRow("available driver") << QVariant("QSQLITE") << "QSQLITE";
    QTest::newRow("driver not installed") << QVariant("QOCI") << "";
    QTest::newRow("driver in other case") << QVariant("qmysql") << "";
    // An invalid QVariant makes the test leave the driver key out, unlike a stored value that
    // matches no driver.
    QTest::newRow("nothing stored") << QVariant() << "";
}

void tst_ServerSettings::loadSelectsOnlyExactStoredDriver()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, shown);

    {
        QSettings settings;
        if (stored.isValid())
            settings.setValue("server/driver", stored);
        settings.setValue("server/host", "db.velmar.example");
        settings.setValue("server/databaseName", "/data/cardine.sqlite");
    }

    ServerSettings page(QStringList{"QMYSQL", "QSQLITE"});
    const Page w(&page);
    page.load();

    QCOMPARE(w.combo->currentText(), shown);
    QCOMPARE(w.combo->currentIndex() == -1, shown.isEmpty());
    QCOMPARE(w.host->text(), QString("db.velmar.example"));
    QCOMPARE(w.databaseName->text(), QString("/data/cardine.sqlite"));
    if (shown.isEmpty()) {
        QVERIFY(w.logo->pixmap().isNull());
        QVERIFY(w.host->isEnabled());
        QVERIFY(w.fileButton->isHidden());
    }

    page.save();
    QSettings settings;
    // With the encryption as it was: none chosen, no CA file.
    QCOMPARE(settings.allKeys().size(), 5);
    QCOMPARE(settings.value("server/tls").toString(), QString("off"));
    QCOMPARE(settings.value("server/caFile").toString(), QString());
    QCOMPARE(settings.value("server/driver").toString(), shown);
    QCOMPARE(settings.value("server/host").toString(), QString("db.velmar.example"));
    QCOMPARE(settings.value("server/databaseName").toString(), QString("/data/cardine.sqlite"));
}

void tst_ServerSettings::fileChooserFillsDatabaseNameUnlessCancelled_data()
{
    QTest::addColumn<bool>("choose");
    QTest::newRow("file chosen") << true;
    QTest::newRow("chooser cancelled") << false;
}

void tst_ServerSettings::fileChooserFillsDatabaseNameUnlessCancelled()
{
    QFETCH(bool, choose);

    QTemporaryDir dir;
    const QString chosen = dir.filePath("study.sqlite");
    // A dialog that opens existing files refuses a name with no file behind it, so an empty file
    // is created first.
    QFile file(chosen);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    ServerSettings page(QStringList{"QSQLITE"});
    const Page w(&page);
    page.show();
    w.databaseName->setText("/data/previous.sqlite");

    QString title;
    QStringList filters;
    ModalScript script;
    // Queued before the click, because click() returns only after the chooser has closed. The
    // locals captured by reference therefore outlive the handler.
    script.then("the file chooser", dialogWith<QFileDialog>(), [&](QWidget *widget) {
        auto *chooser = static_cast<QFileDialog *>(widget);
        title = chooser->windowTitle();
        filters = chooser->nameFilters();
        if (choose) {
            // Typed, as the directory listing fills in only later.
            chooser->findChild<QLineEdit *>("fileNameEdit")->setText(chosen);
            // QFileDialog::accept() is protected while QDialog::accept() is public; the call is
            // virtual, so the file dialog's own checks still run.
            static_cast<QDialog *>(chooser)->accept();
        } else {
            chooser->reject();
        }
    });
    w.fileButton->click();

    QVERIFY2(script.done(), qPrintable(script.report()));
    QVERIFY2(script.unexpected().isEmpty(), qPrintable(script.report()));
    QCOMPARE(title, QString("Open Sqlite file"));
    QCOMPARE(filters, (QStringList{"Sqlite Files (*.sqlite)", "All files (*)"}));
    QCOMPARE(w.databaseName->text(), choose ? chosen : QString("/data/previous.sqlite"));
}

void tst_ServerSettings::encryptionIsKeptWithItsAuthority_data()
{
    QTest::addColumn<QVariant>("tls");
    QTest::addColumn<QString>("caFile");
    QTest::addColumn<QString>("shown");
    QTest::newRow("never chosen") << QVariant() << ""
                                  << "off";
    // A CA file given is meant to be checked against.
    QTest::newRow("never chosen, a CA file given") << QVariant() << "/etc/cardine/ca.pem"
                                                   << "verified";
    QTest::newRow("required") << QVariant("required") << ""
                              << "required";
    QTest::newRow("off although a CA file is given") << QVariant("off") << "/etc/cardine/ca.pem"
                                                     << "off";
}

void tst_ServerSettings::encryptionIsKeptWithItsAuthority()
{
    QFETCH(QVariant, tls);
    QFETCH(QString, caFile);
    QFETCH(QString, shown);
    {
        QSettings settings;
        settings.setValue("server/driver", "QMYSQL");
        if (tls.isValid())
            settings.setValue("server/tls", tls);
        settings.setValue("server/caFile", caFile);
    }
    ServerSettings page(QStringList{"QMYSQL", "QSQLITE"});
    page.load();
    auto *combo = page.findChild<QComboBox *>("tlsCombo");
    QVERIFY(combo);
    QCOMPARE(combo->currentData().toString(), shown);
    QCOMPARE(page.findChild<QLineEdit *>("caFileEdit")->text(), caFile);
    page.save();
    QCOMPARE(QSettings().value("server/tls").toString(), shown);
    QCOMPARE(QSettings().value("server/caFile").toString(), caFile);
}

QTEST_MAIN(tst_ServerSettings)
#include "tst_serversettings.moc"
