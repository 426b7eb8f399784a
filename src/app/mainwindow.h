#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "browse/abstractformtablewidget.h"

#include <QHash>
#include <QMainWindow>

class AbstractFormTableWidget;
class QDockWidget;
class UserManager;

namespace Ui {
class MainWindow;
}

// The program's one main window: the start page first, a toolbar action per
// table, the chosen table's browser or the start page as central widget,
// the user's page in a dock.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // A new browser, without parent, for the table an action's text names;
    // the generic browser when the text names none.
    static AbstractFormTableWidget *createTableWidget(const QString &text);

    // The database the window shows, as its title names it.
    static QString databaseLabel();

    UserManager *userPage() const { return userManager; }
    QDockWidget *userDock() const { return dock; }

public slots:
    void setCurrentTable();
    // The start page, read afresh, in place of the list.
    void showHome();

protected:
    // A modified form is asked about first; staying keeps the window open.
    void closeEvent(QCloseEvent *event) override;

private:
    // False when the user chose to stay with a modified form.
    bool maybeLeaveTable();
    // The list shown keeps its sort and filter for when it comes back.
    void keepListView();

    Ui::MainWindow *ui;
    UserManager *userManager;
    QDockWidget *dock;
    // Each list's sort and filter, for the session, by the action that
    // shows it.
    QString currentList;
    QHash<QString, AbstractFormTableWidget::ViewState> listViews;
};

#endif // MAINWINDOW_H
