#include "serversettings.h"

#include "store/connectionsetup.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSettings>
#include <QSqlDatabase>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const char groupName[] = "server";
const char sqliteWord[] = "SQLITE";
} // namespace

ServerSettings::ServerSettings(QWidget *parent) : ServerSettings(QSqlDatabase::drivers(), parent)
{ }

ServerSettings::ServerSettings(const QStringList &drivers, QWidget *parent)
    : AbstractSettings(parent), logoLabel(new QLabel(this)), hostEdit(new QLineEdit(this)),
      databaseNameEdit(new QLineEdit(this)), driverCombo(new QComboBox(this)), sqliteFileButton(new QToolButton(this)),
      tlsCombo(new QComboBox(this)), caFileEdit(new QLineEdit(this)), caFileButton(new QToolButton(this))
{
    setWindowTitle(tr("server"));
    // Wide enough to read the driver names and a file path, which the
    // layout alone would squeeze.
    setMinimumWidth(480);

    logoLabel->setObjectName("logoLabel");
    hostEdit->setObjectName("hostEdit");
    databaseNameEdit->setObjectName("databaseNameEdit");
    driverCombo->setObjectName("driverCombo");
    sqliteFileButton->setObjectName("sqliteFileButton");
    tlsCombo->setObjectName("tlsCombo");
    caFileEdit->setObjectName("caFileEdit");
    caFileButton->setObjectName("caFileButton");
    tlsCombo->addItem(tr("non"), "off");
    tlsCombo->addItem(tr("exigée (serveur non vérifié)"), "required");
    tlsCombo->addItem(tr("vérifiée (certificat et nom du serveur)"), "verified");
    tlsCombo->setToolTip(tr("« exigée » chiffre la connexion mais ne prouve pas qui est le serveur : un autre "
                            "peut se faire passer pour lui. Seule « vérifiée » le prouve, en refusant un "
                            "certificat qui n'est pas signé par l'autorité choisie ou qui porte un autre nom."));
    caFileEdit->setPlaceholderText(tr("fichier de l'autorité de certification (PEM)"));
    caFileButton->setText(QStringLiteral("…"));
    caFileButton->setToolTip(tr("Choisir le fichier de l'autorité de certification"));

    sqliteFileButton->setToolTip(tr("Open Sqlite file"));
    hostEdit->setPlaceholderText(tr("serveur, serveur:port, ou plusieurs : db1:5432, db2:5432"));
    hostEdit->setToolTip(tr("Plusieurs serveurs d'une même base répliquée, séparés par des virgules : "
                            "Cardine se connecte à celui qui accepte les écritures, et y revient "
                            "quand la connexion est perdue."));
    logoLabel->setStyleSheet("background-color: rgb(255, 255, 255);");
    logoLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *pageLayout = new QVBoxLayout(this);
    pageLayout->addWidget(logoLabel);
    auto *form = new QFormLayout;
    pageLayout->addLayout(form);
    form->addRow(tr("server driver"), driverCombo);
    form->addRow(tr("host"), hostEdit);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(databaseNameEdit);
    fileRow->addWidget(sqliteFileButton);
    form->addRow(tr("database name"), fileRow);
    form->addRow(tr("connexion chiffrée"), tlsCombo);
    auto *caRow = new QHBoxLayout;
    caRow->addWidget(caFileEdit);
    caRow->addWidget(caFileButton);
    form->addRow(tr("autorité de certification"), caRow);

    for (const QString &driver : drivers) {
        const QString logo = logoForDriver(driver);
        driverCombo->addItem(logo.isEmpty() ? QIcon() : QIcon(logo), driver, logo);
    }
    if (drivers.isEmpty())
        driverCombo->setPlaceholderText(tr("no SQL driver installed"));

    driverChanged();
    connect(driverCombo, &QComboBox::currentIndexChanged, this, &ServerSettings::driverChanged);
    connect(sqliteFileButton, &QToolButton::clicked, this, &ServerSettings::loadSqliteFile);
    connect(caFileButton, &QToolButton::clicked, this, &ServerSettings::chooseCaFile);
}

QString ServerSettings::logoForDriver(const QString &driverName)
{
    // Later words win. Qt's own drivers are QPSQL, QOCI and QMARIADB, which
    // the long engine names would never match.
    static const struct {
        const char *word;
        const char *logo;
    } logos[] = {
        {"MYSQL", ":/logo/mysql.png"},     {"MARIADB", ":/logo/mysql.png"},
        {"SQLITE", ":/logo/sqlite.png"},   {"POSTGRESQL", ":/logo/postgresql.png"},
        {"PSQL", ":/logo/postgresql.png"}, {"ORACLE", ":/logo/oracle.png"},
        {"OCI", ":/logo/oracle.png"},
    };
    QString path;
    for (const auto &entry : logos) {
        if (driverName.contains(QLatin1String(entry.word), Qt::CaseSensitive))
            path = QLatin1String(entry.logo);
    }
    return path;
}

void ServerSettings::save()
{
    QSettings settings;
    settings.beginGroup(groupName);
    settings.setValue("driver", driverCombo->currentText());
    settings.setValue("host", hostEdit->text());
    settings.setValue("databaseName", databaseNameEdit->text());
    settings.setValue("tls", tlsCombo->currentData().toString());
    settings.setValue("caFile", caFileEdit->text().trimmed());
    settings.endGroup();
}

void ServerSettings::load()
{
    QSettings settings;
    settings.beginGroup(groupName);
    const QString driver = settings.value("driver").toString();
    driverCombo->setCurrentIndex(driverCombo->findText(driver, Qt::MatchExactly | Qt::MatchCaseSensitive));
    hostEdit->setText(settings.value("host").toString());
    databaseNameEdit->setText(settings.value("databaseName").toString());
    caFileEdit->setText(settings.value("caFile").toString());
    const auto tls = ConnectionSetup::tlsFromName(settings.value("tls").toString(), caFileEdit->text());
    tlsCombo->setCurrentIndex(tlsCombo->findData(ConnectionSetup::tlsName(tls)));
    settings.endGroup();
    driverChanged();
}

void ServerSettings::driverChanged()
{
    const QString logo = driverCombo->currentData().toString();
    logoLabel->setPixmap(logo.isEmpty() ? QPixmap() : QPixmap(logo));

    // A file needs no host; the host keeps its text for another driver.
    const bool sqlite = driverCombo->currentText().contains(QLatin1String(sqliteWord));
    sqliteFileButton->setVisible(sqlite);
    hostEdit->setEnabled(!sqlite);
    tlsCombo->setEnabled(!sqlite);
    caFileEdit->setEnabled(!sqlite);
    caFileButton->setEnabled(!sqlite);
}

void ServerSettings::chooseCaFile()
{
    const QString filters = tr("Certificats (*.pem *.crt)") + ";;" + tr("All files (*)");
    const QString file =
        QFileDialog::getOpenFileName(this, tr("Choisir le fichier de l'autorité de certification"), QString(), filters);
    if (file.isEmpty())
        return;
    caFileEdit->setText(file);
    // A CA file chosen is meant to be checked against.
    tlsCombo->setCurrentIndex(tlsCombo->findData("verified"));
}

void ServerSettings::loadSqliteFile()
{
    const QString filters = tr("Sqlite Files (*.sqlite)") + ";;" + tr("All files (*)");
    const QString file = QFileDialog::getOpenFileName(this, tr("Open Sqlite file"), QString(), filters);
    // A cancelled dialog returns an empty string, and the name already in the field is kept.
    if (!file.isEmpty())
        databaseNameEdit->setText(file);
}
