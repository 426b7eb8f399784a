#ifndef LOGINDIALOG_H
#define LOGINDIALOG_H

#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui {
class LoginDialog;
}

// Asks for the database account and opens Qt's default connection with it
// and the stored server settings; accepts itself only once that is open.
class LoginDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LoginDialog(QWidget *parent = nullptr);
    ~LoginDialog() override;

protected slots:
    void login();
    void showServerSettings();

protected:
    void changeEvent(QEvent *e) override;
    // The SQL drivers that can be chosen; Qt's own list by default.
    virtual QStringList availableDrivers() const;

private:
    // True when the user chose to create a new SQLite database there.
    bool askToCreateSqlite(const QString &absolutePath);

    std::unique_ptr<Ui::LoginDialog> ui;
};

#endif // LOGINDIALOG_H
