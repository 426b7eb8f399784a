#include "commitsettlement.h"

#include "reconnector.h"
#include "windowwork.h"

#include "store/sqltransaction.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QThread>

CommitSettlement::Verdict CommitSettlement::settle(QWidget *window, const CommitOutcome::Handle &handle,
                                                   const LandedCheck &landed, QSqlError *error)
{
    *error = QSqlError();
    CommitOutcome::State state = CommitOutcome::State::Unknown;
    bool checked = false;
    bool stored = false;
    WindowWork::Outcome waited = WindowWork::Outcome::Done;
    // Asked on the connection as it is; the commit's own one is gone, or
    // stuck in the commit, and is brought back first.
    for (int attempt = 0; attempt < 2; ++attempt) {
        *error = QSqlError();
        waited =
            WindowWork::run(window, tr("Le serveur n'a pas confirmé l'enregistrement : attente de sa réponse"), [&] {
                QElapsedTimer since;
                since.start();
                for (;;) {
                    state = CommitOutcome::ask(QSqlDatabase::database(), handle, error);
                    if (error->isValid() || state != CommitOutcome::State::Pending || since.elapsed() > waitMs
                        || SqlTransaction::isAbandoned())
                        break;
                    QThread::msleep(200);
                }
                if (state == CommitOutcome::State::Unknown && !error->isValid())
                    checked = landed(&stored, error);
            });
        if (waited == WindowWork::Outcome::GivenUp || attempt > 0 || !Reconnector::isLost(*error))
            break;
        if (!Reconnector::instance()->restore(window))
            return Verdict::Pending;
    }
    if (waited == WindowWork::Outcome::GivenUp)
        return Verdict::Pending;
    switch (state) {
    case CommitOutcome::State::Committed:
        return Verdict::Landed;
    case CommitOutcome::State::RolledBack:
        return Verdict::NotLanded;
    case CommitOutcome::State::Pending:
        return Verdict::Pending;
    case CommitOutcome::State::Unknown:
        break;
    }
    if (!checked) {
        if (!error->isValid())
            *error = QSqlError(tr("le serveur ne dit pas ce qu'il a fait de l'enregistrement"), QString(),
                               QSqlError::ConnectionError);
        return Verdict::Failed;
    }
    return stored ? Verdict::Landed : Verdict::NotLanded;
}

QString CommitSettlement::unconfirmed(const QString &what)
{
    return tr("Le serveur n'a pas confirmé %1 : il peut encore l'enregistrer. Rien ne sera envoyé de nouveau pour "
              "cette fiche tant qu'il n'aura pas répondu ; ce qui a été saisi reste affiché.")
        .arg(what);
}
