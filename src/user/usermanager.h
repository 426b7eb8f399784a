#ifndef USERMANAGER_H
#define USERMANAGER_H

#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class QLabel;
class QSqlQuery;
class QPushButton;

namespace Ui {
class UserManager;
}

// The user's own page: who they are, their account's server groups, the
// questions still waiting on them and, per table, how many records they
// follow (the tags of table_monitors). Read again while it shows, so that
// what others answered meanwhile appears.
class UserManager : public QWidget
{
    Q_OBJECT

public:
    explicit UserManager(QWidget *parent = nullptr);
    ~UserManager() override;

    // The utilisateurs id last loaded, -1 before any.
    int currentUser() const { return userId; }

    // How often the page is read again while it shows.
    static constexpr int refreshMs = 45000;

public slots:
    void loadFromUserId(int id);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // The user's tags counted by table; reads the database, off the
    // window's thread.
    // The statement, its one bound value the user's id; false with why.
    bool runForUser(QSqlQuery &query, const QString &statement, QString *failure) const;
    bool readFollowedTables(QList<QPair<QString, qlonglong>> *followed, QString *failure) const;
    // A followed record with fields still in error or to do.
    struct Task {
        QString table;
        qlonglong id = 0;
        QString name;
        qlonglong errors = 0;
        qlonglong todo = 0;
    };
    bool readTasks(QList<Task> *tasks, QString *failure) const;
    // The questions not closed that the user asked or that are on records
    // of their centres, by status; -1 each where the database has no
    // questions yet.
    struct Questions {
        qlonglong open = 0;
        qlonglong answered = 0;
        bool read = false;
    };
    bool readQuestions(const QString &login, Questions *questions, QString *failure) const;
    bool readGroups(QStringList *groups, QString *failure) const;
    void showQuestions(const Questions &questions);
    void showGroups(const QStringList &groups);
    // A read from the timer or a show, unless another wait is running:
    // a read nested in it would wait for it from inside it.
    void refresh();
    void showTasks(const QList<Task> &tasks);
    // A page that could not be read says why, with a way to try again,
    // instead of blank names that look like a user without any.
    void showFailure(const QString &failure);

    Ui::UserManager *ui;
    int userId = -1;
    QLabel *failureLabel;
    QPushButton *retryButton;
    QTimer refreshTimer;
    QElapsedTimer sinceLoad;
};

#endif // USERMANAGER_H
