#ifndef USERMANAGER_H
#define USERMANAGER_H

#include <QWidget>

class QLabel;
class QSqlQuery;
class QPushButton;

namespace Ui {
class UserManager;
}

// The user's own page: who they are and, per table, how many records they
// follow (the tags of table_monitors).
class UserManager : public QWidget
{
    Q_OBJECT

public:
    explicit UserManager(QWidget *parent = nullptr);
    ~UserManager() override;

    // The utilisateurs id last loaded, -1 before any.
    int currentUser() const { return userId; }

public slots:
    void loadFromUserId(int id);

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
    void showTasks(const QList<Task> &tasks);
    // A page that could not be read says why, with a way to try again,
    // instead of blank names that look like a user without any.
    void showFailure(const QString &failure);

    Ui::UserManager *ui;
    int userId = -1;
    QLabel *failureLabel;
    QPushButton *retryButton;
};

#endif // USERMANAGER_H
