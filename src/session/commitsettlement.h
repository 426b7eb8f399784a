#ifndef COMMITSETTLEMENT_H
#define COMMITSETTLEMENT_H

#include "store/commitoutcome.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QString>

#include <functional>

class QWidget;

// A write whose commit got no answer, settled with the server before
// anything else is sent: never reported failed while it may still land,
// never run again while its locks may still be held. The connection is
// brought back, then the server is asked (CommitOutcome) for as long as it
// holds the commit, with the wait's notice and its give-up; when it cannot
// say, what the database holds tells (landed, run on the worker).
class CommitSettlement
{
    Q_DECLARE_TR_FUNCTIONS(CommitSettlement)
public:
    enum class Verdict {
        Landed,    // stored: the write is done
        NotLanded, // rolled back: it may run again
        Pending,   // the server still holds it, or the user stopped waiting
        Failed,    // the server could not be asked: *error says why
    };

    using LandedCheck = std::function<bool(bool *landed, QSqlError *error)>;
    static Verdict settle(QWidget *window, const CommitOutcome::Handle &handle, const LandedCheck &landed,
                          QSqlError *error);

    // How long a commit the server holds is waited for, each time.
    static constexpr int waitMs = 10000;

    // "Le serveur n'a pas confirmé …", for what: "l'enregistrement".
    static QString unconfirmed(const QString &what);
};

#endif // COMMITSETTLEMENT_H
