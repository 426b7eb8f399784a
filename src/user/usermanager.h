#ifndef USERMANAGER_H
#define USERMANAGER_H

#include <QWidget>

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
    void loadFollowedTables();

    Ui::UserManager *ui;
    int userId = -1;
};

#endif // USERMANAGER_H
