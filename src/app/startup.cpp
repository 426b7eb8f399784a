/*
 * Takes the program from launch to its event loop: identity, translations, login, current user,
 * main window. Each step relies on those before it.
 */
#include "startup.h"

#include "app/mainwindow.h"
#include "app/translations.h"
#include "connection/logindialog.h"
#include "store/currentuser.h"
#include "user/userdirectory.h"

#include <QApplication>
#include <QMessageBox>
#include <QSqlDatabase>

void setApplicationIdentity()
{
    // Renaming either name loses every user's stored server settings.
    QCoreApplication::setOrganizationName("Velmar");
    QCoreApplication::setOrganizationDomain("velmar.example");
    QCoreApplication::setApplicationName("Cardine");
}

void identifyUser()
{
    const UserDirectory::Identity who = UserDirectory().identify(QSqlDatabase::database().userName());
    CurrentUser::set(who.id, who.login);
    if (!who.notice.isEmpty())
        QMessageBox::information(nullptr, QCoreApplication::translate("Startup", "Utilisateur"), who.notice);
}

int runCardine(QApplication &app)
{
    setApplicationIdentity();
    // Installed before the login dialog is built, so that its texts are translated too.
    Translations::install(&app);
    {
        // The block destroys the dialog before the main window is built.
        LoginDialog login;
        if (login.exec() == QDialog::Rejected)
            return 0;
    }
    // MainWindow's constructor loads the page of CurrentUser::id().
    identifyUser();
    MainWindow window;
    window.show();
    return app.exec();
}
