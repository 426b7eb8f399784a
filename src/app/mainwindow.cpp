#include "mainwindow.h"

#include "browse/annuairetablewidget.h"
#include "browse/centretablewidget.h"
#include "browse/etablissementtablewidget.h"
#include "browse/homepage.h"
#include "browse/listestablewidget.h"
#include "browse/promoteurtablewidget.h"
#include "browse/protocoletablewidget.h"
#include "browse/questiontablewidget.h"
#include "session/reconnector.h"
#include "store/connectionsetup.h"
#include "store/currentuser.h"
#include "store/schema.h"
#include "store/sessionaccess.h"
#include "ui_mainwindow.h"
#include "user/usermanager.h"

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFileInfo>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QSqlDatabase>

MainWindow::MainWindow(QWidget *parent) : QMainWindow(parent), ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    setWindowTitle(tr("Cardine — %1").arg(databaseLabel()));
    // Said for the whole session, where the eye goes when a button is grey.
    if (!SessionAccess::canWrite()) {
        setWindowTitle(tr("Cardine — %1 (lecture seule)").arg(databaseLabel()));
        auto *notice = new QLabel(tr("Lecture seule : %1").arg(SessionAccess::readOnlyReason()), this);
        notice->setObjectName("readOnlyNotice");
        notice->setStyleSheet("QLabel { background: #fff3b0; color: #5a4500; padding: 2px 6px; }");
        notice->setWordWrap(true);
        ui->statusBar->addPermanentWidget(notice, 1);
    }

    // Whether what goes to the server can be read on the way, and by whom
    // the server was vouched for.
    const QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    const QString encryption =
        db.isOpen() ? ConnectionSetup::encryption(db, ConnectionSetup::session().tls) : QString();
    if (!encryption.isEmpty()) {
        auto *tlsNotice = new QLabel(encryption, this);
        tlsNotice->setObjectName("tlsNotice");
        ui->statusBar->addPermanentWidget(tlsNotice);
    }

    userManager = new UserManager;
    dock = new QDockWidget(tr("mon compte"), this);
    dock->setObjectName("userDock");
    dock->setWidget(userManager);
    userManager->loadFromUserId(CurrentUser::id());
    addDockWidget(Qt::RightDockWidgetArea, dock);
    dock->setMaximumWidth(300);
    // A closed dock comes back from the toolbar.
    ui->mainToolBar->addSeparator();
    ui->mainToolBar->addAction(dock->toggleViewAction());

    // When the server was lost and when it came back stays in view: a user
    // back at the desk sees what happened.
    Reconnector *reconnector = Reconnector::instance();
    connect(reconnector, &Reconnector::lost, this, [this](const QDateTime &when) {
        ui->statusBar->showMessage(
            tr("Connexion au serveur perdue à %1").arg(QLocale().toString(when.time(), QLocale::ShortFormat)));
    });
    connect(reconnector, &Reconnector::restored, this, [this, reconnector](const QDateTime &when) {
        ui->statusBar->showMessage(tr("Connexion perdue à %1, rétablie à %2")
                                       .arg(QLocale().toString(reconnector->lostAt().time(), QLocale::ShortFormat),
                                            QLocale().toString(when.time(), QLocale::ShortFormat)));
    });

    // The lists are also Ctrl+1 to Ctrl+7, in the toolbar's order.
    int key = Qt::Key_1;
    for (QAction *action : {ui->actionPromoteur, ui->actionProtocole, ui->actionCentre, ui->actionAnnuaire,
                            ui->actionEtablissement, ui->actionListes, ui->actionQuestions}) {
        connect(action, &QAction::triggered, this, &MainWindow::setCurrentTable);
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(key++)));
        action->setToolTip(
            QString("%1 (%2)").arg(action->text(), action->shortcut().toString(QKeySequence::NativeText)));
    }
    // Home as a browser has it.
    connect(ui->actionAccueil, &QAction::triggered, this, &MainWindow::showHome);
    ui->actionAccueil->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));
    ui->actionAccueil->setToolTip(tr("Ce qui vous attend : tâches, questions, centres en retard (%1)")
                                      .arg(ui->actionAccueil->shortcut().toString(QKeySequence::NativeText)));
    showHome();
    // Shown once complete: a window manager may take a later change of the
    // window's contents for a new size and drop the maximised state.
    showMaximized();
}

MainWindow::~MainWindow()
{
    delete ui;
}

QString MainWindow::databaseLabel()
{
    const QSqlDatabase db = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
    if (Schema::engineForDriver(db.driverName()) == "sqlite")
        return QFileInfo(db.databaseName()).fileName();
    return db.databaseName();
}

AbstractFormTableWidget *MainWindow::createTableWidget(const QString &text)
{
    // The visible text decides, in this order.
    if (text.contains("questions"))
        return new QuestionTableWidget;
    if (text.contains("annuaire"))
        return new AnnuaireTableWidget;
    if (text.contains("promoteur"))
        return new PromoteurTableWidget;
    if (text.contains("protocole"))
        return new ProtocoleTableWidget;
    if (text.contains("centre"))
        return new CentreTableWidget;
    if (text.contains("etablissement"))
        return new EtablissementTableWidget;
    if (text.contains("listes"))
        return new ListesTableWidget;
    return new AbstractFormTableWidget(QString());
}

void MainWindow::setCurrentTable()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    if (!maybeLeaveTable())
        return;
    keepListView();
    currentList = action->objectName();
    // By the action's name: its text is translated.
    AbstractFormTableWidget *browser = createTableWidget(action->objectName().mid(6).toLower());
    if (const auto kept = listViews.constFind(currentList); kept != listViews.constEnd())
        browser->setViewState(*kept);
    // The user page counts the user's tags and what they still have to do.
    const auto reloadUserPage = [this] { userManager->loadFromUserId(userManager->currentUser()); };
    connect(browser, &AbstractFormTableWidget::tagsChanged, userManager, reloadUserPage);
    connect(browser, &AbstractFormTableWidget::recordSaved, userManager, reloadUserPage);
    setCentralWidget(browser);
    browser->focusList();
}

void MainWindow::showHome()
{
    if (!maybeLeaveTable())
        return;
    keepListView();
    currentList.clear();
    auto *home = new HomePage(this);
    connect(home, &HomePage::recordSaved, userManager,
            [this] { userManager->loadFromUserId(userManager->currentUser()); });
    setCentralWidget(home);
    home->focusFirstItem();
}

void MainWindow::keepListView()
{
    // The previous browser is deleted with its selection; its sort and
    // filter are kept for when it is chosen again.
    if (auto *previous = qobject_cast<AbstractFormTableWidget *>(centralWidget()); previous && !currentList.isEmpty())
        listViews.insert(currentList, previous->viewState());
}

bool MainWindow::maybeLeaveTable()
{
    if (auto *home = qobject_cast<HomePage *>(centralWidget()))
        return home->maybeLeave();
    auto *browser = qobject_cast<AbstractFormTableWidget *>(centralWidget());
    return !browser || browser->maybeLeave();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!maybeLeaveTable()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}
