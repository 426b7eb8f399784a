#include "usermanager.h"
#include "ui_usermanager.h"

#include "browse/tabletitles.h"

#include "store/sqlhelper.h"

#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTreeWidgetItem>

UserManager::UserManager(QWidget *parent)
    : QWidget(parent), ui(new Ui::UserManager)
{
    ui->setupUi(this);
}

UserManager::~UserManager()
{
    delete ui;
}

void UserManager::loadFromUserId(int id)
{
    userId = id;
    // A missing row comes back with null values: the labels go empty.
    const QSqlRecord user = SqlHelper::recordById("utilisateurs", id);
    ui->pseudoLabel->setText(user.value("pseudo").toString());
    const QSqlRecord person = SqlHelper::recordById("annuaires", user.value("annuaire_id").toInt());
    ui->nomLabel->setText(person.value("nom").toString());
    ui->prenomLabel->setText(person.value("prenom").toString());

    loadFollowedTables();
}

void UserManager::loadFollowedTables()
{
    ui->suiviTreeWidget->clear();

    // The alias in double quotes: PostgreSQL refuses a single-quoted one.
    QSqlQuery query;
    query.setForwardOnly(true);
    bool ok = query.prepare("SELECT table_nom, count(id) AS \"count\" from table_monitors "
                            "WHERE utilisateur_id=? GROUP BY table_nom");
    if (ok) {
        query.addBindValue(userId);
        ok = query.exec();
    }
    if (!ok) {
        qDebug() << "UserManager: followed tables of user" << userId << query.lastError().text();
        return;
    }
    while (query.next()) {
        auto *item = new QTreeWidgetItem(ui->suiviTreeWidget);
        item->setText(0, TableTitles::table(query.value(0).toString()));
        // int on one driver, bigint on another.
        item->setText(1, QString::number(query.value(1).toLongLong()));
    }
}
