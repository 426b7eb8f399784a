#ifndef SQLFAILURE_H
#define SQLFAILURE_H

#include <QSqlError>
#include <QString>

// What a refused statement means for the user, read from the driver's
// error code: the same causes come back as different codes and texts from
// each engine.
class SqlFailure
{
public:
    enum Cause {
        Other,
        Busy,           // another client holds a lock: trying again helps
        RolledBack,     // rolled back against another client's transaction (a
                        // serialisation failure, a deadlock, a cluster's
                        // certification conflict): the whole transaction may run again
        TooLarge,       // a value the column cannot hold
        Referenced,     // other rows still refer to the row
        ConnectionLost, // the server is gone or the connection was cut
    };

    static Cause cause(const QSqlError &error);
    // One sentence for the error box; empty for Other.
    static QString sentence(Cause cause);
};

#endif // SQLFAILURE_H
