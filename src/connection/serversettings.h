#ifndef SERVERSETTINGS_H
#define SERVERSETTINGS_H

#include "connection/abstractsettings.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

// Which SQL driver to use and where the database is, kept under the
// "server" group of the settings store.
class ServerSettings : public AbstractSettings
{
    Q_OBJECT

public:
    // Offers the drivers Qt finds on this machine.
    explicit ServerSettings(QWidget *parent = nullptr);
    // Offers the given driver names, in their order.
    explicit ServerSettings(const QStringList &drivers, QWidget *parent = nullptr);

    // The logo resource path for a driver name, empty when there is none.
    static QString logoForDriver(const QString &driverName);

public slots:
    void save() override;
    void load() override;
    void driverChanged();
    void loadSqliteFile();
    void chooseCaFile();

private:
    QLabel *logoLabel;
    QLineEdit *hostEdit;
    QLineEdit *databaseNameEdit;
    QComboBox *driverCombo;
    QToolButton *sqliteFileButton;
    QComboBox *tlsCombo;
    QLineEdit *caFileEdit;
    QToolButton *caFileButton;
};

#endif // SERVERSETTINGS_H
