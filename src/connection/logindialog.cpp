#include "logindialog.h"
#include "ui_logindialog.h"

#include "connection/serversettings.h"
#include "store/sqlsession.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QVBoxLayout>

namespace {
struct Server {
    QString driver;
    QString host;
    QString databaseName;
};

Server storedServer()
{
    QSettings settings;
    return {settings.value("server/driver").toString(),
            settings.value("server/host").toString(),
            settings.value("server/databaseName").toString()};
}
}

LoginDialog::LoginDialog(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::LoginDialog>())
{
    ui->setupUi(this);
    // Ok only accepts once login() has opened the connection.
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &LoginDialog::login);
    connect(ui->buttonSettings, &QPushButton::clicked, this, &LoginDialog::showServerSettings);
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
        QMessageBox box(QMessageBox::Warning, tr("setup"), tr("No SQL driver is installed."),
                        QMessageBox::Ok, this);
        box.setInformativeText(
            tr("Cardine reaches its database through a Qt SQL driver and finds none on this "
               "computer. Install the driver of your database engine (on Debian: "
               "libqt6sql6-sqlite, libqt6sql6-psql or libqt6sql6-mysql), then start "
               "Cardine again."));
        box.exec();
        return;
    }

    Server server = storedServer();
    const QString user = ui->lineEditUser->text();
    const QString password = ui->lineEditPass->text();

    while (server.driver.isEmpty()) {
        QMessageBox::warning(this, tr("setup"), tr("you need to setup server"), QMessageBox::Ok);
        showServerSettings();
        server = storedServer();
    }

    // Dropping the failed registration first keeps Qt from warning about a
    // duplicate connection name on every retry.
    const QString connectionName = QLatin1String(QSqlDatabase::defaultConnection);
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::removeDatabase(connectionName);

    QSqlDatabase db = QSqlDatabase::addDatabase(server.driver);
    // A server on another port than its engine's default is written
    // "host:port" ("[address]:port" for IPv6), as the settings hold no port.
    static const QRegularExpression hostAndPort("^(?:\\[([^\\]]+)\\]|([^:]+)):(\\d{1,5})$");
    const QRegularExpressionMatch match = hostAndPort.match(server.host);
    if (match.hasMatch()) {
        db.setHostName(match.captured(1) + match.captured(2));
        db.setPort(match.captured(3).toInt());
    } else {
        db.setHostName(server.host);
    }
    db.setDatabaseName(server.databaseName);
    db.setUserName(user);
    db.setPassword(password);
    QString setupError;
    if (db.open() && SqlSession::configure(db, &setupError)) {
        accept();
        return;
    }

    QMessageBox box(this);
    box.setText(tr("Cannot connect to database"));
    box.setDetailedText(setupError.isEmpty() ? db.lastError().text() : setupError);
    db.close();
    box.exec();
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

    dialog.exec();
    // Closing the window keeps the choice just as Ok does.
    page->save();
}

void LoginDialog::changeEvent(QEvent *e)
{
    QDialog::changeEvent(e);
    if (e->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
