#include "startup.h"

#include "app/mainwindow.h"
#include "app/translations.h"
#include "connection/logindialog.h"

#include <QApplication>

void setApplicationIdentity()
{
    // Renaming either name loses every user's stored server settings.
    QCoreApplication::setOrganizationName("Velmar");
    QCoreApplication::setOrganizationDomain("velmar.example");
    QCoreApplication::setApplicationName("Cardine");
}

int runCardine(QApplication &app)
{
    setApplicationIdentity();
    Translations::install(&app);
    {
        LoginDialog login;
        if (login.exec() == QDialog::Rejected)
            return 0;
    }
    MainWindow window;
    window.show();
    return app.exec();
}
