#ifndef HOMEITEMS_H
#define HOMEITEMS_H

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <functional>

// What the start page shows one user, each part read on its own so that
// one that cannot be read leaves the others shown: the records they follow
// with fields still to do or in error; the questions waiting for them; the
// deadlines of the coming days, from whatever registers them; the centres
// late on recruitment.
//
// A question waits for the one expected to take its next step. An open one
// (asked or reopened) waits for the site: the staff of the record's centre,
// unless they asked it themselves; a question on a record of no centre (a
// protocol, a person) has no site, and waits for no one in particular. An
// answered one waits for whoever asked it, to close it or ask again.
//
// A centre is late when the recruitment figures say so: at its pace since
// it opened it reaches its target after the planned end of inclusions, or
// never, and has not reached it yet; a centre closed recruits no more. A
// user on the staff of some centres sees theirs; one on the staff of none
// (the sponsor's) sees every centre.
class HomeItems
{
public:
    // The record an item opens, with the field in question for a question.
    struct Record {
        QString table;
        int id = 0;
        QString name; // as its users know it
        QString field;
        QString fieldLabel;
    };

    struct Task {
        Record record;
        qlonglong errors = 0;
        qlonglong todo = 0;
    };

    struct Question {
        int id = 0;
        Record record;
        int status = 0; // FieldQuestions::Status: open or answered
        QString askedLogin;
        QDateTime lastAt; // UTC
    };

    struct LateCentre {
        Record record; // the centre
        QString protocol;
        int planned = 0;
        int included = 0;
        QDate plannedEnd; // of inclusions
        QDate targetDate; // at this pace; null: never
    };

    struct Deadline {
        QDate due;
        QString what;
        Record record;
    };

    // One part: read, or why not.
    template <typename T> struct Part {
        QList<T> rows;
        bool read = false;
        QSqlError error;
    };

    // Deadlines between two days (both included) from one register: false
    // with why when they cannot be read.
    using DeadlineSource = std::function<bool(const QSqlDatabase &db, const QDate &from, const QDate &to,
                                              QList<Deadline> *rows, QSqlError *error)>;
    // The registers that have deadlines; none yet. The page shows no
    // deadline section without one: an empty one would say there are none.
    static QList<DeadlineSource> deadlineSources();

    static constexpr int deadlineDays = 30;

    struct Items {
        Part<Task> tasks;
        Part<Question> questions;
        bool deadlinesKept = false; // a register of deadlines exists
        Part<Deadline> deadlines;   // the coming deadlineDays days, soonest first
        Part<LateCentre> lateCentres;
    };

    // userId: the utilisateurs row; login: the session's, by which the
    // questions name who asked (on a file every login is its one user,
    // and the row's id counts only where the login found one).
    static Items read(int userId, const QString &login, const QDate &today,
                      const QList<DeadlineSource> &sources = deadlineSources(),
                      QSqlDatabase db = QSqlDatabase::database());

    static bool readTasks(const QSqlDatabase &db, int userId, QList<Task> *tasks, QSqlError *error);
    static bool readQuestions(const QSqlDatabase &db, int userId, const QString &login, QList<Question> *questions,
                              QSqlError *error);
    static bool readLateCentres(const QSqlDatabase &db, int userId, const QDate &today, QList<LateCentre> *centres,
                                QSqlError *error);
    static bool readDeadlines(const QSqlDatabase &db, const QList<DeadlineSource> &sources, const QDate &today,
                              QList<Deadline> *deadlines, QSqlError *error);
};

#endif // HOMEITEMS_H
