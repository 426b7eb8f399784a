#include "openingchecks.h"

#include "session/filewaitnotice.h"
#include "store/connectionsetup.h"
#include "store/schema.h"
#include "store/sessionaccess.h"
#include "store/sqlfailure.h"
#include "store/sqlitefile.h"
#include "store/sqlsession.h"
#include "study/accountrights.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlError>
#include <QThread>

bool OpeningChecks::run(QSqlDatabase &db, ConnectionSetup *setup, QWidget *parent, QString *refusal)
{
    refusal->clear();
    SessionAccess::allowWrites();
    if (Schema::engineForDriver(db.driverName()) == "sqlite") {
        if (!waitForFile(db, parent, refusal) || !checkFile(db, setup, parent, refusal))
            return false;
        const QString why = SqliteFile::whyReadOnly(db);
        if (!why.isEmpty())
            SessionAccess::setReadOnly(why + " "
                                       + QCoreApplication::translate("OpeningChecks",
                                                                     "Rien ne peut y "
                                                                     "être enregistré."));
        // Briefly: a longer wait shows itself (FileWaitNotice).
        SqlSession::setBusyWait(db, SqlSession::windowBusyWaitMs);
    }
    checkVersion(db);
    checkRights(db);
    return true;
}

void OpeningChecks::checkRights(const QSqlDatabase &db)
{
    if (!SessionAccess::canWrite())
        return;
    QStringList missing;
    QString error;
    // Not told: the first write says what the server answers.
    if (!AccountRights::missing(db, &missing, &error) || missing.isEmpty())
        return;
    SessionAccess::setReadOnly(QCoreApplication::translate("OpeningChecks",
                                                           "Votre compte n'a pas les droits "
                                                           "d'écriture (%1) : la base est ouverte "
                                                           "en lecture seule.")
                                   .arg(missing.join("; ")));
}

bool OpeningChecks::waitForFile(QSqlDatabase &db, QWidget *parent, QString *refusal)
{
    FileWaitNotice notice(parent);
    QSqlError error;
    while (!SqliteFile::readNow(db, &error, SqlSession::busyTimeoutMs)) {
        const SqlFailure::Cause cause = SqlFailure::cause(error, "sqlite");
        if (cause != SqlFailure::Busy) {
            *refusal = cause == SqlFailure::Corrupt
                ? QCoreApplication::translate("OpeningChecks",
                                              "Ce fichier n'est pas une base de données "
                                              "lisible, ou il est endommagé.")
                : SqlFailure::sentence(cause, "sqlite");
            if (refusal->isEmpty())
                *refusal = error.text();
            *refusal += "\n" + error.text();
            return false;
        }
        if (!notice.wait(TransactionRetry::busyPauseMs, error))
            return false;
    }
    return true;
}

bool OpeningChecks::checkFile(QSqlDatabase &db, ConnectionSetup *setup, QWidget *parent, QString *refusal)
{
    // On a thread of its own: a large file takes a while to read through.
    const QString path = db.databaseName();
    QStringList problems;
    QSqlError error;
    bool read = false;
    QEventLoop loop;
    QThread *worker = QThread::create([&] { read = SqliteFile::check(path, &problems, &error); });
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    QProgressDialog progress(QCoreApplication::translate("OpeningChecks", "Vérification du fichier de la base…"),
                             QString(), 0, 0, parent);
    progress.setObjectName("fileCheckNotice");
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    worker->start();
    loop.exec();
    worker->wait();
    delete worker;
    progress.reset();

    if (!read) {
        *refusal = QCoreApplication::translate("OpeningChecks",
                                               "Ce fichier n'est pas une base de données lisible, "
                                               "ou il est endommagé.")
            + "\n" + error.text();
        return false;
    }
    if (problems.isEmpty())
        return true;

    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate("OpeningChecks", "Fichier endommagé"),
                    QCoreApplication::translate("OpeningChecks", "Le fichier %1 est endommagé.")
                        .arg(QDir::toNativeSeparators(path)),
                    QMessageBox::NoButton, parent);
    box.setInformativeText(QCoreApplication::translate(
        "OpeningChecks",
        "La vérification du fichier a trouvé des pages abîmées. Pour que rien n'y soit écrit, "
        "il ne peut s'ouvrir qu'en lecture seule : copiez ce qui peut l'être et restaurez la "
        "dernière sauvegarde."));
    box.setDetailedText(problems.join('\n'));
    QPushButton *readOnly =
        box.addButton(QCoreApplication::translate("OpeningChecks", "ouvrir en lecture seule"), QMessageBox::AcceptRole);
    box.addButton(QCoreApplication::translate("OpeningChecks", "annuler"), QMessageBox::RejectRole);
    box.exec();
    if (box.clickedButton() != readOnly)
        return false;
    // Opened again so that not even the driver can write to it, nor the
    // lists' connections, which open as this one.
    setup->readOnly = true;
    db.close();
    if (!setup->open(db, refusal))
        return false;
    SessionAccess::setReadOnly(QCoreApplication::translate("OpeningChecks",
                                                           "Le fichier est endommagé : il est "
                                                           "ouvert en lecture seule."));
    return true;
}

void OpeningChecks::checkVersion(const QSqlDatabase &db)
{
    const int version = Schema::version(db);
    if (version < 0 || (version >= Schema::oldestWritableVersion && version <= Schema::currentVersion))
        return;
    if (!SessionAccess::canWrite())
        return;
    SessionAccess::setReadOnly(
        version < Schema::currentVersion
            ? QCoreApplication::translate("OpeningChecks",
                                          "La base de données est d'une version antérieure (%1) à "
                                          "celle du programme (%2) : elle est ouverte en lecture "
                                          "seule jusqu'à sa mise à jour par « cardine-db upgrade ».")
                  .arg(version)
                  .arg(Schema::currentVersion)
            : QCoreApplication::translate("OpeningChecks",
                                          "La base de données est d'une version plus récente (%1) "
                                          "que celle du programme (%2) : elle est ouverte en "
                                          "lecture seule.")
                  .arg(version)
                  .arg(Schema::currentVersion));
}
