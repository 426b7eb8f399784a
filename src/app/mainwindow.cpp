#include "mainwindow.h"

#include <QCoreApplication>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName("MainWindow");
    setWindowTitle(QCoreApplication::applicationName());
    setWindowState(windowState() | Qt::WindowMaximized);
}
