#ifndef HOMEPAGE_H
#define HOMEPAGE_H

#include "study/homeitems.h"

#include <QHash>
#include <QWidget>

class AbstractForm;
class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The start page, "accueil": what waits for the user (HomeItems), each
// item opening its record's form in place of the page, as a list opens
// its rows; back from the form, the page is read again. A part that cannot
// be read says so and why, in its own place.
class HomePage : public QWidget
{
    Q_OBJECT
public:
    explicit HomePage(QWidget *parent = nullptr,
                      const QList<HomeItems::DeadlineSource> &deadlines = HomeItems::deadlineSources());

    // The form shown in place of the page; null while the page shows.
    AbstractForm *openForm() const;
    // As a list's: true when the page may be left, the open form settled.
    bool maybeLeave();

    QTreeWidget *tasksTree() const { return tasks.tree; }
    QTreeWidget *questionsTree() const { return questions.tree; }
    QTreeWidget *deadlinesTree() const { return deadlines.tree; }
    QTreeWidget *lateCentresTree() const { return lateCentres.tree; }

    // Where an item's record is kept on its tree item.
    enum Roles {
        TableRole = Qt::UserRole,
        IdRole,
        FieldRole,
        FieldLabelRole
    };

public slots:
    void reload();
    // The item's record in its form; the field in view, with its question,
    // for a question.
    void openItem(QTreeWidgetItem *item);
    // The cursor to the first item shown.
    void focusFirstItem();

signals:
    // A record was saved through a form opened from here.
    void recordSaved();

private:
    struct Section {
        QGroupBox *box = nullptr;
        QLabel *note = nullptr; // none to show, or why the part was not read
        QTreeWidget *tree = nullptr;
        QString title;
    };
    Section makeSection(const QString &name, const QString &title, const QStringList &headers);
    // Rows shown, or the empty part said, or its failure.
    template <typename T>
    bool showPart(Section &section, const HomeItems::Part<T> &part, const QString &none, const QString &interrupted);
    void showItems(const HomeItems::Items &items, const QString &interrupted);
    AbstractForm *formFor(const QString &table);
    void back(int result);

    QList<HomeItems::DeadlineSource> deadlineSources;
    QStackedWidget *stack;
    QWidget *page;
    QPushButton *reloadButton;
    Section tasks;
    Section questions;
    Section deadlines;
    Section lateCentres;
    QHash<QString, AbstractForm *> forms;
    // The page is being left: a form closed on the way needs no new read.
    bool leaving = false;
};

#endif // HOMEPAGE_H
