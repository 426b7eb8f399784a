#include "logindialog.h"
#include "ui_logindialog.h"

#include "connection/openingchecks.h"
#include "connection/serversettings.h"
#include "session/reconnector.h"
#include "session/windowwork.h"
#include "store/connectionsetup.h"
#include "store/connectoptions.h"
#include "store/databasemaker.h"
#include "store/schema.h"
#include "store/serverhosts.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QVBoxLayout>

namespace {

// A new database as cardine-db init makes it: the tables and the standard
// choice lists.
bool createDatabase(const QSqlDatabase &db, QString *error)
{
    DatabaseMaker maker(db);
    if (maker.makeNew())
        return true;
    *error = maker.lastError();
    return false;
}

const char lastUserKey[] = "login/lastUser";

struct Server {
    QString driver;
    QString host;
    QString databaseName;
    QString tls;
    QString caFile;
};

Server storedServer()
{
    QSettings settings;
    return {settings.value("server/driver").toString(), settings.value("server/host").toString(),
            settings.value("server/databaseName").toString(), settings.value("server/tls").toString(),
            settings.value("server/caFile").toString()};
}

// A file is opened on the window's thread.
class BusyCursor
{
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    Q_DISABLE_COPY(BusyCursor)
};
} // namespace

LoginDialog::LoginDialog(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::LoginDialog>())
{
    ui->setupUi(this);
    // Ok only accepts once login() has opened the connection.
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &LoginDialog::login);
    connect(ui->buttonSettings, &QPushButton::clicked, this, &LoginDialog::showServerSettings);

    // Only the name: the password is typed every time.
    const QString lastUser = QSettings().value(lastUserKey).toString();
    if (!lastUser.isEmpty()) {
        ui->lineEditUser->setText(lastUser);
        ui->lineEditPass->setFocus();
    }
}

LoginDialog::~LoginDialog() = default;

QStringList LoginDialog::availableDrivers() const
{
    return QSqlDatabase::drivers();
}

void LoginDialog::login()
{
    // Without any driver the settings page has nothing to offer, and asking
    // for a server again would never end.
    if (availableDrivers().isEmpty()) {
        QMessageBox box(QMessageBox::Warning, tr("setup"), tr("No SQL driver is installed."), QMessageBox::Ok, this);
        box.setInformativeText(tr("Cardine reaches its database through a Qt SQL driver and finds none on this "
                                  "computer. Install the driver of your database engine (on Debian: "
                                  "libqt6sql6-sqlite, libqt6sql6-psql or libqt6sql6-mysql), then start "
                                  "Cardine again."));
        box.exec();
        return;
    }

    Server server = storedServer();
    const QString user = ui->lineEditUser->text();
    const QString password = ui->lineEditPass->text();

    const auto isSqlite = [](const Server &s) { return Schema::engineForDriver(s.driver) == "sqlite"; };
    // An SQLite file needs a path; without one the driver opens a throw-away
    // database in memory.
    while (server.driver.isEmpty() || (isSqlite(server) && server.databaseName.isEmpty())) {
        QMessageBox::warning(this, tr("setup"), tr("you need to setup server"), QMessageBox::Ok);
        showServerSettings();
        server = storedServer();
    }

    // SQLite would make a missing file silently, and a mistyped path would
    // then look like a study emptied of its data. A missing folder is left
    // to the driver, which refuses it.
    bool createSqlite = false;
    if (isSqlite(server) && !QFileInfo::exists(server.databaseName)
        && QFileInfo(server.databaseName).absoluteDir().exists()) {
        if (!askToCreateSqlite(QFileInfo(server.databaseName).absoluteFilePath())) {
            showServerSettings();
            return;
        }
        createSqlite = true;
    }

    // The settings hold no port: "host:port", and several servers of a
    // replicated database separated by commas.
    ConnectionSetup setup;
    setup.driver = server.driver;
    setup.hosts = server.host;
    setup.database = server.databaseName;
    setup.caFile = server.caFile;
    setup.tls = ConnectionSetup::tlsFromName(server.tls, server.caFile);
    setup.user = user;
    setup.password = password;
    QString setupError;
    bool connected = false;
    WindowWork::Outcome waited = WindowWork::Outcome::Done;
    if (setup.isSqlite() || !QSqlDatabase::isDriverAvailable(setup.driver)) {
        BusyCursor busy;
        connected = setup.open(QString(), &setupError);
    } else {
        // Off the window's thread, as every wait for a server: past a moment
        // the notice shows it, with a way to give up. The connection is
        // made here for its driver to go to the worker and back.
        const QLatin1String name(QSqlDatabase::defaultConnection);
        if (QSqlDatabase::contains(name))
            QSqlDatabase::removeDatabase(name);
        QSqlDatabase fresh = QSqlDatabase::addDatabase(setup.driver, name);
        const int servers = std::max<int>(1, ServerHosts(setup.hosts).hosts().size());
        const int boundMs =
            servers * (ConnectOptions::connectTimeoutSeconds + ConnectOptions::readWriteTimeoutSeconds) * 1000;
        waited = WindowWork::run(
            this, tr("Connexion au serveur"), [&] { connected = setup.open(fresh, &setupError); }, boundMs);
        connected = connected && waited == WindowWork::Outcome::Done;
    }
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    // The user stopped waiting: back to the dialog, nothing else to say.
    if (waited == WindowWork::Outcome::GivenUp) {
        db.close();
        return;
    }
    connected = connected && (!createSqlite || createDatabase(db, &setupError));
    // A file another program holds, a damaged or protected file, an older
    // database: said before the main window reads anything.
    QString refusal;
    if (connected && !OpeningChecks::run(db, &setup, this, &refusal)) {
        db.close();
        if (!refusal.isEmpty())
            QMessageBox::warning(this, tr("Cannot connect to database"), refusal);
        return;
    }
    if (connected) {
        // The lists' connections and a reconnection open as this one did.
        ConnectionSetup::setSession(setup);
        QSettings().setValue(lastUserKey, user);
        accept();
        return;
    }
    if (createSqlite) {
        // A file the schema could not be made in is no database to keep.
        db.close();
        QFile::remove(server.databaseName);
    }

    QMessageBox box(this);
    box.setText(tr("Cannot connect to database"));
    box.setDetailedText(setupError.isEmpty() ? db.lastError().text() : setupError);
    db.close();
    box.exec();
}

bool LoginDialog::askToCreateSqlite(const QString &absolutePath)
{
    QMessageBox box(QMessageBox::Question, tr("Nouvelle base de données"),
                    tr("Aucune base de données à cet emplacement."), QMessageBox::Yes | QMessageBox::No, this);
    box.setInformativeText(tr("Le fichier %1 n'existe pas.\n\nCréer à cet emplacement une "
                              "nouvelle base de données Cardine, vide, ou revenir aux "
                              "réglages du serveur ?")
                               .arg(QDir::toNativeSeparators(absolutePath)));
    box.button(QMessageBox::Yes)->setText(tr("Créer la base de données"));
    box.button(QMessageBox::No)->setText(tr("Revenir aux réglages"));
    // A mistyped path is the likelier cause: Enter must not make a database.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void LoginDialog::showServerSettings()
{
    QDialog dialog(this);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Horizontal, &dialog);
    auto *page = new ServerSettings(availableDrivers(), &dialog);
    page->load();

    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(page);
    layout->addStretch();
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);

    // Only Ok keeps the choice: Escape or the window's close button leaves
    // the stored settings as they were.
    if (dialog.exec() == QDialog::Accepted)
        page->save();
}

void LoginDialog::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
