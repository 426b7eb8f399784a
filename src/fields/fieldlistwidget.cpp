#include "fieldlistwidget.h"

#include "abstractfieldwidget.h"
#include "commentfieldwidget.h"
#include "questiondialog.h"
#include "saveconflictdialog.h"
#include "session/commitsettlement.h"
#include "session/filewaitnotice.h"
#include "session/steprunner.h"
#include "store/currentuser.h"
#include "store/logging.h"
#include "store/schema.h"
#include "store/sessionaccess.h"
#include "store/sqlfailure.h"
#include "store/sqlhelper.h"
#include "study/audittrail.h"
#include "study/fieldrules.h"
#include "study/fieldstates.h"
#include "study/recordload.h"
#include "study/recordreviews.h"
#include "study/recordsave.h"
#include "study/tabletitles.h"

#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QShortcut>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QStyle>
#include <QTimeZone>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <tuple>

namespace {

// In order: state button (0), label (1), editor or section title (2). Under Qt::UserRole, column 0
// also carries the state and column 1 the name of the database column.
const int columnCount = 3;

// How a state paints its row; a number this program does not know paints
// as "to do". The icons are read once: each field of each load paints one.
void statePainting(int state, QColor *color, QIcon *icon)
{
    static const QIcon valid(":/icons/small/valid.png");
    static const QIcon todo(":/icons/small/todo.png");
    static const QIcon error(":/icons/small/error.png");
    static const QIcon notApplicable(":/icons/small/not_applicable.png");
    switch (FieldStates::known(state)) {
    case FieldStates::Valid:
        *color = QColor(0, 255, 0, 50);
        *icon = valid;
        break;
    case FieldStates::Error:
        *color = QColor(255, 0, 0, 50);
        *icon = error;
        break;
    case FieldStates::NotApplicable:
        *color = QColor(128, 128, 128, 70);
        *icon = notApplicable;
        break;
    default:
        *color = QColor(255, 255, 0, 50);
        *icon = todo;
        break;
    }
}

// A trail time as the desktop's clock shows it, through a zone read once:
// a conversion to local time looks at the system's zone each time.
QString localTimeText(const QDateTime &utc)
{
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    return utc.toTimeZone(zone).toString("dd/MM/yyyy HH:mm");
}

QString stateText(const QVariant &state)
{
    return FieldStates::text(FieldStates::known(state));
}

// A state button's tooltip: who set the state, and when.
QString noteTip(const AuditTrail::StateNote &note)
{
    return QCoreApplication::translate("FieldListWidget", "%1 — %2, %3")
        .arg(stateText(note.state), note.login, localTimeText(note.when));
}

// A value outside what a server's INTEGER column holds; SQLite keeps 64 bits.
bool beyondColumn(const QString &table, const QString &column, const QVariant &value)
{
    // An unknown table or column, a column of another kind and a null pass unchecked. On a server
    // the bounds are those of 32 bits, -2147483648 to 2147483647: 2147483647 passes, 3000000000 is
    // reported.
    const Schema::Table *entry = Schema::table(table);
    const Schema::Column *definition = entry ? entry->column(column) : nullptr;
    if (!definition || definition->kind != Schema::Kind::Integer || value.isNull())
        return false;
    if (Schema::engineForDriver(QSqlDatabase::database().driverName()) == "sqlite")
        return false;
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    // Text that is no number leaves ok false and is not reported here.
    return ok && (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max());
}

// Where Tab stops in a field, in the order the widgets were made. A widget
// that takes focus stands for its children (a date box and its line edit);
// popups are windows of their own.
QWidgetList tabStops(QWidget *field)
{
    // findChildren() lists a parent before its own children. When a child's turn comes, an
    // ancestor that takes focus is thus already among the stops and rules the child out.
    QWidgetList stops;
    const QWidgetList children = field->findChildren<QWidget *>();
    for (QWidget *child : children) {
        if (!(child->focusPolicy() & Qt::TabFocus) || child->window() != field->window()
            || std::any_of(stops.cbegin(), stops.cend(), [child](QWidget *stop) { return stop->isAncestorOf(child); }))
            continue;
        stops << child;
    }
    return stops;
}

} // namespace

const QList<FieldListWidget::StateChoice> &FieldListWidget::stateChoices()
{
    static const QList<StateChoice> choices = {{QT_TR_NOOP("tous"), allStates},
                                               {QT_TR_NOOP("valide"), FieldStates::Valid},
                                               {QT_TR_NOOP("à faire"), FieldStates::ToDo},
                                               {QT_TR_NOOP("erreur"), FieldStates::Error},
                                               {QT_TR_NOOP("sans objet"), FieldStates::NotApplicable}};
    return choices;
}

FieldListWidget::FieldListWidget(const QString &table, QWidget *parent) : QWidget(parent), tableName(table)
{
    filterEdit = new QLineEdit(this);
    filterEdit->setObjectName("filterEdit");
    stateCombo = new QComboBox(this);
    stateCombo->setObjectName("stateCombo");
    for (const StateChoice &choice : stateChoices())
        stateCombo->addItem(tr(choice.text), choice.state);
    tree = new QTreeWidget(this);
    tree->setObjectName("fieldTree");
    // A field is checked as the user leaves its editor, also for a button
    // of its own (a date's clear button): what was typed is done with. The
    // form scrolls to the field entered: the tree does not follow the focus
    // into its rows.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        const QString left = fieldHolding(old);
        const QString entered = fieldHolding(now);
        if (!left.isEmpty() && old != now)
            checkLeftField(left);
        if (!entered.isEmpty() && entered != left)
            tree->scrollToItem(fieldItems.value(entered));
    });

    readFailureLabel = new QLabel(this);
    readFailureLabel->setObjectName("readFailureLabel");
    readFailureLabel->setWordWrap(true);
    readFailureLabel->setStyleSheet("color: #a00000");
    readFailureLabel->hide();

    reviewLabel = new QLabel(this);
    reviewLabel->setObjectName("reviewLabel");
    reviewLabel->setWordWrap(true);
    verifyButton = new QToolButton(this);
    verifyButton->setObjectName("verifyButton");
    verifyButton->setText(tr("marquer vérifiée"));
    verifyButton->setToolTip(
        tr("Marquer la fiche vérifiée : tous ses champs valides ou sans objet, aucune question ouverte"));
    lockButton = new QToolButton(this);
    lockButton->setObjectName("lockButton");
    connect(verifyButton, &QToolButton::clicked, this, &FieldListWidget::verify);
    connect(lockButton, &QToolButton::clicked, this, [this] {
        if (!m_review.locked()) {
            lock();
            return;
        }
        bool given = false;
        const QString reason = QInputDialog::getMultiLineText(
            this, tr("déverrouiller"), tr("Pourquoi la fiche est-elle déverrouillée ?"), QString(), &given);
        if (given)
            unlock(reason);
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(readFailureLabel);
    auto *reviewRow = new QHBoxLayout;
    reviewRow->addWidget(reviewLabel, 1);
    reviewRow->addWidget(verifyButton);
    reviewRow->addWidget(lockButton);
    layout->addLayout(reviewRow);
    auto *filters = new QHBoxLayout;
    filters->addWidget(filterEdit);
    filters->addWidget(stateCombo);
    layout->addLayout(filters);
    layout->addWidget(tree);

    m_record = SqlHelper::emptyRecord(table);
    showReview(RecordReviews::Review());

    tree->setColumnCount(columnCount);
    tree->setHeaderHidden(true);
    tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree->setSelectionMode(QAbstractItemView::NoSelection);
    tree->setRootIsDecorated(false);
    tree->setAlternatingRowColors(true);
    // Rows of unequal heights: by whole rows, the one scrolled to could
    // stay cut at the bottom.
    tree->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    connect(filterEdit, &QLineEdit::textChanged, this, &FieldListWidget::filter);
    connect(stateCombo, &QComboBox::currentIndexChanged, this, &FieldListWidget::stateChoiceMade);

    // The state of the field being typed in, without leaving the keyboard.
    auto *cycleState = new QShortcut(QKeySequence(Qt::Key_F2), this);
    cycleState->setContext(Qt::WidgetWithChildrenShortcut);
    connect(cycleState, &QShortcut::activated, this, [this] {
        const QString name = fieldHolding(QApplication::focusWidget());
        if (!name.isEmpty() && !m_review.locked())
            fieldWidgets.value(name)->toogleState();
    });
    // The fields' own filter, as Ctrl+F is the list's.
    auto *findField = new QShortcut(QKeySequence::Find, this);
    findField->setContext(Qt::WidgetWithChildrenShortcut);
    connect(findField, &QShortcut::activated, this, [this] {
        filterEdit->setFocus(Qt::ShortcutFocusReason);
        filterEdit->selectAll();
    });
    filterEdit->setToolTip(tr("N'afficher que les champs dont le libellé contient ce texte (%1)")
                               .arg(QKeySequence(QKeySequence::Find).toString(QKeySequence::NativeText)));
    auto *question = new QShortcut(questionKeys(), this);
    question->setContext(Qt::WidgetWithChildrenShortcut);
    connect(question, &QShortcut::activated, this, [this] {
        const QString name = fieldHolding(QApplication::focusWidget());
        if (!name.isEmpty() && m_stored)
            showQuestion(name);
    });
}

QKeySequence FieldListWidget::questionKeys()
{
    return QKeySequence(Qt::SHIFT | Qt::Key_F2);
}

// A title row carries neither a column name nor a state. fieldNames() therefore gives an empty
// name for it, which finds no editor, and filterState() hides it unless all states are asked for.
void FieldListWidget::addSection(const QString &title)
{
    auto *item = new QTreeWidgetItem;
    const QBrush background(QColor("#2d67b2"));
    for (int column = 0; column < columnCount; ++column)
        item->setBackground(column, background);
    QFont font = item->font(2);
    font.setBold(true);
    item->setFont(2, font);
    item->setForeground(2, QBrush(Qt::white));
    item->setText(2, title);
    tree->addTopLevelItem(item);
    item->setSizeHint(2, QSize(20, 30));
}

void FieldListWidget::addField(const QString &label, const QString &name, AbstractFieldWidget *widget)
{
    auto *item = new QTreeWidgetItem;
    auto *button = new QToolButton(tree);
    button->setMaximumSize(32, 32);
    button->setObjectName("state_" + name);
    // Tab goes from editor to editor; F2 stands in for the button.
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(stateHint());
    // The field the new one follows, for the Tab order.
    AbstractFieldWidget *previous = nullptr;
    for (int row = tree->topLevelItemCount() - 1; row >= 0 && !previous; --row)
        previous = fieldWidgets.value(tree->topLevelItem(row)->data(1, Qt::UserRole).toString());
    tree->addTopLevelItem(item);
    tree->setItemWidget(item, 0, button);
    item->setText(1, label);
    item->setTextAlignment(1, Qt::AlignTop);
    item->setData(1, Qt::UserRole, name);
    tree->setItemWidget(item, 2, widget);

    widget->setUnit(FieldRules::unit(tableName, name));
    fieldWidgets.insert(name, widget);
    fieldItems.insert(name, item);
    stateButtons.insert(name, button);

    // The editors may have been made in another order than their rows.
    const QWidgetList before = previous ? tabStops(previous) : QWidgetList();
    QWidget *last = before.isEmpty() ? nullptr : before.constLast();
    for (QWidget *stop : tabStops(widget)) {
        if (last)
            QWidget::setTabOrder(last, stop);
        last = stop;
    }

    connect(button, &QToolButton::clicked, this, [this, widget] {
        if (!m_review.locked())
            widget->toogleState();
    });
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(button, &QToolButton::customContextMenuRequested, this, [this, name, button](const QPoint &at) {
        QMenu menu(button);
        const FieldQuestions::Question open = m_questions.value(name);
        QAction *question =
            menu.addAction(open.id ? tr("Voir la question (%1)…").arg(FieldQuestions::statusText(open.status))
                                   : tr("Question sur ce champ…"));
        question->setShortcut(questionKeys());
        question->setEnabled(m_stored);
        // Each state at once, "sans objet" among them, beside the cycle.
        menu.addSeparator();
        AbstractFieldWidget *widget = fieldWidgets.value(name);
        for (const StateChoice &choice : stateChoices()) {
            if (choice.state == allStates)
                continue;
            QAction *set = menu.addAction(tr(choice.text));
            set->setCheckable(true);
            set->setChecked(FieldStates::known(widget->state()) == choice.state);
            set->setEnabled(!m_review.locked());
            set->setData(choice.state);
        }
        QAction *chosen = menu.exec(button->mapToGlobal(at));
        if (chosen == question)
            showQuestion(name);
        else if (chosen && chosen->data().isValid() && !m_review.locked())
            widget->setState(chosen->data().toInt());
    });
    connect(widget, &AbstractFieldWidget::stateChanged, this, &FieldListWidget::stateChanged);
}

QSqlRecord FieldListWidget::record()
{
    // The loaded record stays as loaded: a save compares it with the row.
    QSqlRecord values = m_record;
    // A column without an editor goes through with its loaded value.
    for (int i = 0; i < values.count(); ++i) {
        if (AbstractFieldWidget *widget = fieldWidgets.value(values.fieldName(i)))
            values.setValue(i, widget->value());
    }
    return values;
}

// m_shown is left alone, so a value set here counts as a change, just like one typed by the user.
// A name without an editor is ignored.
void FieldListWidget::setFieldValue(const QString &name, const QVariant &value)
{
    if (AbstractFieldWidget *widget = fieldWidgets.value(name))
        widget->setValue(value);
}

// A name without an editor gives the integer 0, not a null.
QVariant FieldListWidget::fieldValue(const QString &name)
{
    if (AbstractFieldWidget *widget = fieldWidgets.value(name))
        return widget->value();
    return QVariant(0);
}

QStringList FieldListWidget::fieldNames() const
{
    QStringList names;
    for (int row = 0; row < tree->topLevelItemCount(); ++row)
        names << tree->topLevelItem(row)->data(1, Qt::UserRole).toString();
    return names;
}

// Falls back to the column's own name when the form has no row for it.
QString FieldListWidget::label(const QString &name) const
{
    QTreeWidgetItem *item = fieldItems.value(name);
    return item ? item->text(1) : name;
}

QStringList FieldListWidget::changedColumns()
{
    QStringList names;
    for (auto it = fieldWidgets.cbegin(); it != fieldWidgets.cend(); ++it) {
        if (m_record.indexOf(it.key()) >= 0 && !RecordSave::same(m_shown.value(it.key()), it.value()->value()))
            names << it.key();
    }
    return names;
}

// A field without a stored state counts as 0. One click on it (0 to 1) lists it here; two more
// bring it back to 0, and it is no longer listed.
QStringList FieldListWidget::changedStates()
{
    QStringList names;
    for (auto it = fieldWidgets.cbegin(); it != fieldWidgets.cend(); ++it) {
        const QVariant loaded = m_loadedStates.value(it.key());
        if (loaded.isNull() ? it.value()->state() != 0 : loaded.toInt() != it.value()->state())
            names << it.key();
    }
    return names;
}

bool FieldListWidget::isModified()
{
    return !changedColumns().isEmpty() || !changedStates().isEmpty();
}

bool FieldListWidget::inputAccepted()
{
    QStringList problems;
    // A rule between two fields is the concern of both.
    QStringList touched = changedColumns();
    for (const FieldRule &rule : FieldRules::of(tableName)) {
        if (touched.contains(rule.other) && !touched.contains(rule.column))
            touched << rule.column;
    }
    for (const QString &name : fieldNames()) {
        if (!fieldWidgets.contains(name))
            continue;
        const FieldCheck found = checkField(name);
        QString problem = found.input.isEmpty() ? found.column : found.input;
        // What was stored before the rules held is kept when untouched.
        if (problem.isEmpty() && (!m_stored || touched.contains(name)))
            problem = found.rules;
        if (!problem.isEmpty())
            problems << tr("« %1 » : %2").arg(label(name), problem);
    }
    if (problems.isEmpty())
        return true;
    QMessageBox box(QMessageBox::Warning, tr("error"), tr("cannot save..."), QMessageBox::Ok, this);
    box.setInformativeText(problems.join('\n'));
    box.exec();
    return false;
}

FieldListWidget::~FieldListWidget()
{
    // The editors go after the maps that name them, and their focus with them.
    disconnect(qApp, nullptr, this, nullptr);
}

QString FieldListWidget::ruleProblems(const QString &name)
{
    // A column the form does not show keeps what was loaded.
    const auto value = [this](const QString &column) {
        AbstractFieldWidget *widget = fieldWidgets.value(column);
        return widget ? widget->value() : m_record.value(column);
    };
    const auto labelOf = [this](const QString &column) { return label(column); };
    QStringList problems;
    for (const FieldRule &rule : FieldRules::of(tableName)) {
        if (rule.column != name)
            continue;
        const QString problem = FieldRules::problem(rule, value, labelOf);
        if (!problem.isEmpty())
            problems << problem;
    }
    return problems.join(tr(" ; "));
}

FieldListWidget::FieldCheck FieldListWidget::checkField(const QString &name)
{
    FieldCheck found;
    AbstractFieldWidget *widget = fieldWidgets.value(name);
    if (!widget)
        return found;
    // The editor marks its own reason.
    found.input = widget->inputError();
    const QVariant value = widget->value();
    if (found.input.isEmpty() && beyondColumn(tableName, name, value))
        found.column = tr("la valeur %1 dépasse ce que la base accepte").arg(value.toString());
    // No PostgreSQL text holds one; the other engines keep it as typed.
    if (found.input.isEmpty() && value.metaType().id() == QMetaType::QString && value.toString().contains(QChar(0))
        && QSqlDatabase::database().driver()->dbmsType() == QSqlDriver::PostgreSQL)
        found.column = tr("le texte contient un caractère nul (U+0000), que le serveur ne peut pas enregistrer");
    found.rules = ruleProblems(name);
    QStringList marked;
    for (const QString &problem : {found.column, found.rules}) {
        if (!problem.isEmpty())
            marked << problem;
    }
    widget->markRuleProblem(marked.join(tr(" ; ")));
    return found;
}

void FieldListWidget::checkLeftField(const QString &name)
{
    // The checks of the save, each one: the field's own, and those of the
    // fields whose rules look at it.
    QStringList affected{name};
    for (const FieldRule &rule : FieldRules::of(tableName)) {
        if (rule.other == name && !affected.contains(rule.column))
            affected << rule.column;
    }
    for (const QString &column : std::as_const(affected))
        checkField(column);
}

QString FieldListWidget::fieldHolding(QWidget *widget) const
{
    for (auto it = fieldWidgets.cbegin(); widget && it != fieldWidgets.cend(); ++it) {
        if (it.value() == widget || it.value()->isAncestorOf(widget))
            return it.key();
    }
    return QString();
}

// The readable sentence goes in the box when there is one; the driver's own text is kept under the
// details.
void FieldListWidget::reportFailure(const QSqlError &error)
{
    QMessageBox box(QMessageBox::Critical, tr("error"), tr("cannot save..."), QMessageBox::Ok, this);
    const QString sentence = SqlFailure::sentence(error);
    if (!sentence.isEmpty())
        box.setInformativeText(sentence);
    if (!error.text().trimmed().isEmpty())
        box.setDetailedText(error.text());
    box.exec();
}

bool FieldListWidget::save()
{
    if (!SessionAccess::canWrite()) {
        QMessageBox box(QMessageBox::Warning, tr("error"), tr("cannot save..."), QMessageBox::Ok, this);
        box.setInformativeText(SessionAccess::readOnlyReason());
        box.exec();
        return false;
    }
    if (m_review.locked()) {
        QMessageBox box(QMessageBox::Warning, tr("error"), tr("cannot save..."), QMessageBox::Ok, this);
        box.setInformativeText(RecordReviews::lockedText(m_review));
        box.exec();
        return false;
    }
    if (!inputAccepted())
        return false;
    // Nothing goes while an earlier save of the form may still land.
    if (m_pending && !settlePending())
        return false;
    bool overwrite = false;
    const RecordSave::Loaded before = loaded();
    const RecordSave::Typed input = typed();
    for (;;) {
        // The save leaves with its transaction ended: no lock is held while
        // a box below waits for the user.
        FileWaitNotice wait(this);
        RecordSave engine(tableName, CurrentUser::id(), CurrentUser::login(), &wait);
        RecordSave::Outcome outcome = RecordSave::Outcome::Refused;
        QSqlError error;
        StepRunner::Failure failure = StepRunner::Failure::Refused;
        // A transaction rolled back with the connection runs again as a
        // whole once the connection is back (on whichever server takes
        // writes by then); a server silent past its bound counts as gone.
        const StepRunner::Verdict verdict = StepRunner::run(
            window(),
            {tr("Enregistrement de la fiche"),
             [&] {
                 outcome = engine.save(before, input, overwrite);
                 m_failure = engine.lastError();
                 return outcome != RecordSave::Outcome::Refused && outcome != RecordSave::Outcome::Unconfirmed;
             },
             [&] { return m_failure; }, [&] { return engine.unansweredCommit(); },
             [&](bool *landed, QSqlError *why) {
                 const bool read =
                     RecordSave::landed(tableName, input, engine.attemptedId(), before.stored, landed, &m_failure);
                 *why = m_failure;
                 return read;
             },
             maxReconnections, QSqlError(tr("le serveur ne répond plus"), QString(), QSqlError::ConnectionError)},
            &error, &failure);
        switch (verdict) {
        case StepRunner::Verdict::GivenUp:
            QMessageBox::information(this, tr("enregistrer"),
                                     tr("Vous avez cessé d'attendre le serveur : rien n'a été enregistré. "
                                        "Ce qui a été saisi est gardé."));
            return false;
        case StepRunner::Verdict::Unconfirmed: {
            // Given up while the commit was on its way, or the server holds
            // it still: it may land yet.
            m_pending =
                Pending{engine.unansweredCommit(), input, engine.written(), engine.attemptedId(), before.stored};
            QMessageBox box(QMessageBox::Warning, tr("enregistrer"),
                            CommitSettlement::unconfirmed(tr("l'enregistrement de la fiche")), QMessageBox::Ok, this);
            box.exec();
            return false;
        }
        case StepRunner::Verdict::Landed:
            showWritten(engine.written());
            return true;
        case StepRunner::Verdict::Failed:
            if (failure == StepRunner::Failure::Unsettled)
                m_pending =
                    Pending{engine.unansweredCommit(), input, engine.written(), engine.attemptedId(), before.stored};
            // Given up bringing the connection back: the user knows.
            if (failure != StepRunner::Failure::Abandoned)
                reportFailure(error);
            return false;
        case StepRunner::Verdict::Done:
            break;
        }
        switch (outcome) {
        case RecordSave::Outcome::Saved:
            showWritten(engine.written());
            return true;
        case RecordSave::Outcome::Refused:
        case RecordSave::Outcome::Unconfirmed:
            // The runner's verdict has told of these.
            return false;
        case RecordSave::Outcome::Locked: {
            // Locked meanwhile: what was typed stays on screen, not stored.
            showReview(engine.written().review);
            QMessageBox box(QMessageBox::Warning, tr("error"), tr("cannot save..."), QMessageBox::Ok, this);
            box.setInformativeText(RecordReviews::lockedText(engine.written().review)
                                   + tr(" Rien n'a été enregistré ; ce qui a été saisi reste affiché."));
            box.exec();
            return false;
        }
        case RecordSave::Outcome::Conflict:
        case RecordSave::Outcome::Gone:
            break;
        }
        QList<SaveConflictDialog::Row> rows;
        const QList<RecordSave::Change> conflicts = engine.conflicts();
        for (const RecordSave::Change &change : conflicts) {
            if (change.state) {
                rows << SaveConflictDialog::Row{label(change.name) + tr(" (état)"), stateText(change.loaded),
                                                stateText(change.theirs), stateText(change.mine)};
            } else {
                rows << SaveConflictDialog::Row{label(change.name), RecordSave::canonical(change.loaded),
                                                RecordSave::canonical(change.theirs),
                                                RecordSave::canonical(change.mine)};
            }
        }
        SaveConflictDialog dialog(rows, outcome == RecordSave::Outcome::Gone, this);
        dialog.exec();
        switch (dialog.choice()) {
        case SaveConflictDialog::KeepMine:
            overwrite = true;
            continue;
        case SaveConflictDialog::TakeTheirs:
            load(tableName, m_record.value("id").toInt());
            return false;
        case SaveConflictDialog::Back:
            return false;
        }
    }
}

void FieldListWidget::showWritten(const RecordSave::Written &written)
{
    // The form now shows the record as stored, with what others changed in
    // the other columns; a second save updates it. The choices were read at
    // the load: the save changed none.
    m_keepChoices = true;
    showRecord(written.record, written.name, written.states, written.notes, true, QSqlError());
    showReview(written.review);
    m_keepChoices = false;
}

RecordSave::Loaded FieldListWidget::loaded() const
{
    return {m_record, m_stored, m_loadedStates, m_notes, m_recordName};
}

RecordSave::Typed FieldListWidget::typed()
{
    RecordSave::Typed typed;
    typed.columns = changedColumns();
    typed.states = changedStates();
    typed.record = record();
    for (auto it = fieldWidgets.cbegin(); it != fieldWidgets.cend(); ++it) {
        typed.values.insert(it.key(), it.value()->value());
        typed.stateOf.insert(it.key(), it.value()->state());
    }
    return typed;
}

bool FieldListWidget::settlePending()
{
    const Pending pending = *m_pending;
    QSqlError error;
    const CommitSettlement::Verdict verdict = CommitSettlement::settle(
        window(), pending.handle,
        [&](bool *landed, QSqlError *why) {
            const bool read =
                RecordSave::landed(tableName, pending.typed, pending.id, pending.wasStored, landed, &m_failure);
            *why = m_failure;
            return read;
        },
        &error);
    switch (verdict) {
    case CommitSettlement::Verdict::Landed:
        m_pending.reset();
        // Shown as the record's own when it is the one on screen; what was
        // typed since goes with this save.
        if (pending.written.record.value("id").toInt() == m_record.value("id").toInt()
            || (!m_stored && !pending.wasStored))
            adoptWritten(pending.written, pending.typed);
        QMessageBox::information(this, tr("enregistrer"),
                                 tr("L'enregistrement que le serveur n'avait pas confirmé a abouti."));
        return true;
    case CommitSettlement::Verdict::NotLanded:
        m_pending.reset();
        return true;
    case CommitSettlement::Verdict::Pending: {
        QMessageBox box(QMessageBox::Warning, tr("enregistrer"),
                        tr("Le serveur n'a toujours pas confirmé l'enregistrement précédent de la fiche : rien n'est "
                           "envoyé tant qu'il ne l'a pas fait. Réessayez dans un moment ; ce qui a été saisi reste "
                           "affiché."),
                        QMessageBox::Ok, this);
        box.exec();
        return false;
    }
    case CommitSettlement::Verdict::Failed:
        reportFailure(error);
        return false;
    }
    return false;
}

void FieldListWidget::adoptWritten(const RecordSave::Written &written, const RecordSave::Typed &typed)
{
    m_record = written.record;
    m_stored = true;
    m_recordName = written.name;
    m_notes = written.notes;
    m_loadedStates.clear();
    for (auto it = written.states.cbegin(); it != written.states.cend(); ++it) {
        if (fieldWidgets.contains(it.key()))
            m_loadedStates.insert(it.key(), it.value());
    }
    // What the editors held when that save was typed.
    m_shown = typed.values;
    showReview(written.review);
}

void FieldListWidget::load(QSqlRecord rec)
{
    // A question window belongs to the record it was opened on.
    const QList<QuestionDialog *> windows = findChildren<QuestionDialog *>();
    for (QuestionDialog *dialog : windows) {
        if (dialog->recordId() != rec.value("id").toInt() || rec.value("id").isNull())
            dialog->close();
    }
    m_record = rec;
    m_stored = !rec.value("id").isNull() && !rec.value("id").toString().trimmed().isEmpty();
    m_shown.clear();
    // What the record comes with is read off the window's thread: the
    // editors' choices, the states and who set them, the review, the
    // questions. A connection lost meanwhile (a failover) is brought back
    // and the read made again, as a save is.
    const int id = rec.value("id").toInt();
    RecordLoad with;
    with.statesRead = true;
    QSqlError failed;
    StepRunner::read(
        window(), tr("Lecture de la fiche"),
        [&](QSqlError *why) {
            if (!m_keepChoices) {
                for (AbstractFieldWidget *widget : std::as_const(fieldWidgets))
                    widget->readChoices();
            }
            return !m_stored || with.read(tableName, id, why);
        },
        &failed, maxReconnections);
    showRecord(rec, with.name, with.states, with.notes, with.statesRead, with.statesError);
    showReview(with.review);
    showQuestions(with.questions);
    if (with.reviewError.isValid() && with.statesRead)
        showReadFailure(tr("Les questions et le verrou de la fiche n'ont pas pu être lus : %1")
                            .arg(SqlFailure::sentence(with.reviewError).isEmpty()
                                     ? with.reviewError.text()
                                     : SqlFailure::sentence(with.reviewError)));
}

void FieldListWidget::showRecord(const QSqlRecord &rec, const QString &recordName,
                                 const QMap<QString, QVariant> &states,
                                 const QMap<QString, AuditTrail::StateNote> &notes, bool statesRead,
                                 const QSqlError &statesError)
{
    m_record = rec;
    m_stored = !rec.value("id").isNull() && !rec.value("id").toString().trimmed().isEmpty();
    m_shown.clear();
    m_recordName = recordName;
    m_notes = statesRead ? notes : QMap<QString, AuditTrail::StateNote>();
    if (!m_keepChoices) {
        for (AbstractFieldWidget *widget : std::as_const(fieldWidgets))
            widget->applyChoices();
    }
    for (int i = 0; i < rec.count(); ++i) {
        if (AbstractFieldWidget *widget = fieldWidgets.value(rec.fieldName(i))) {
            // After a save most editors show what was stored already; setting
            // a text again lays it out again.
            if (!m_keepChoices || !RecordSave::same(widget->value(), rec.value(i)))
                widget->setValue(rec.value(i));
            m_shown.insert(rec.fieldName(i), widget->value());
        }
    }
    for (AbstractFieldWidget *widget : std::as_const(fieldWidgets))
        widget->markRuleProblem(QString());
    // A comment's editor says whose comment it is.
    for (auto it = fieldWidgets.cbegin(); it != fieldWidgets.cend(); ++it) {
        if (auto *comment = qobject_cast<CommentFieldWidget *>(it.value()))
            comment->setDialogTitle(
                m_stored ? tr("%1 — %2 « %3 »").arg(label(it.key()), TableTitles::record(tableName), recordName)
                         : tr("%1 — %2 (nouveau)").arg(label(it.key()), TableTitles::record(tableName)));
    }
    // Every record starts from "to do", unpainted: a field without a stored
    // state must not show the state of the record shown before.
    m_loadedStates.clear();
    const QString hint = stateHint();
    // The states one save set share their login and time: their tips are
    // told apart by the state alone.
    QMap<std::tuple<int, QString, QDateTime>, QString> tips;
    for (auto it = fieldWidgets.cbegin(); it != fieldWidgets.cend(); ++it) {
        const QString &name = it.key();
        QVariant state;
        if (m_stored && statesRead && states.contains(name)) {
            state = states.value(name).toInt();
            m_loadedStates.insert(name, states.value(name));
        }
        // Who set the state, and when; a state older than the trail has no note.
        QString tip = hint;
        const auto note = notes.constFind(name);
        if (m_stored && statesRead && note != notes.constEnd() && note->state == state.toInt()) {
            const std::tuple<int, QString, QDateTime> key{note->state, note->login, note->when};
            auto known = tips.constFind(key);
            if (known == tips.constEnd())
                known = tips.insert(key, noteTip(*note));
            tip = *known;
        }
        showFieldState(name, state, tip);
    }
    // States that could not be read are not shown as all "to do".
    showReadFailure(statesRead
                        ? QString()
                        : tr("Les états des champs n'ont pas pu être lus : %1")
                              .arg(SqlFailure::sentence(statesError).isEmpty() ? statesError.text()
                                                                               : SqlFailure::sentence(statesError)));
    filterState(stateCombo->currentData().toInt());
    if (!filterEdit->text().isEmpty())
        filter(filterEdit->text());
}

void FieldListWidget::load(QString table, int modelId)
{
    QSqlRecord record;
    bool found = false;
    QSqlError error;
    const bool read = StepRunner::read(
        window(), tr("Lecture de la fiche"),
        [&](QSqlError *why) {
            const bool done = SqlHelper::readRecord(table, modelId, &record, &found);
            *why = SqlHelper::lastError();
            return done;
        },
        &error, maxReconnections);
    // A record that cannot be read is no empty record: the form keeps what
    // it shows, and says why.
    if (!read) {
        const QString sentence = SqlFailure::sentence(error);
        showReadFailure(tr("La fiche n'a pas pu être relue : %1").arg(sentence.isEmpty() ? error.text() : sentence));
        return;
    }
    load(record);
}

// An empty text hides the line, which is how a load that succeeds takes down an earlier notice.
void FieldListWidget::showReadFailure(const QString &failure)
{
    readFailureLabel->setText(failure);
    readFailureLabel->setVisible(!failure.isEmpty());
}

void FieldListWidget::load(QString query)
{
    QSqlQuery sql;
    sql.setForwardOnly(true);
    if (!sql.exec(query))
        qCDebug(fieldsLog) << sql.lastError().text();
    if (sql.next()) {
        load(sql.record());
        return;
    }
    QSqlRecord empty = sql.record();
    empty.clearValues();
    load(empty);
}

void FieldListWidget::stateChanged()
{
    auto *widget = qobject_cast<AbstractFieldWidget *>(sender());
    const QString name = fieldWidgets.key(widget);
    QTreeWidgetItem *item = fieldItems.value(name);
    QToolButton *button = stateButtons.value(name);
    if (name.isNull() || !item || !button)
        return;
    item->setData(0, Qt::UserRole, FieldStates::known(widget->state()));
    paintRow(item, button, widget->state());
}

void FieldListWidget::itemClicked(QTreeWidgetItem *, int)
{ }

void FieldListWidget::filter(QString filter)
{
    for (int row = 0; row < tree->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = tree->topLevelItem(row);
        showRow(item, item->text(1).contains(filter, Qt::CaseSensitive));
    }
}

void FieldListWidget::filterState(int state)
{
    for (int row = 0; row < tree->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = tree->topLevelItem(row);
        const QVariant data = item->data(0, Qt::UserRole);
        showRow(item, state == allStates || (data.isValid() && data.toInt() == state));
    }
}

void FieldListWidget::showRow(QTreeWidgetItem *item, bool shown)
{
    // The view lays out all of its rows again for any row hidden or shown,
    // even as it was: after every save and load.
    if (item->isHidden() == shown)
        item->setHidden(!shown);
}

void FieldListWidget::stateChoiceMade(int index)
{
    // A negative index means that the combo box has no current choice; every row is then shown.
    filterState(index < 0 ? allStates : stateCombo->itemData(index).toInt());
}

void FieldListWidget::paintRow(QTreeWidgetItem *item, QToolButton *button, int state)
{
    QColor color;
    QIcon icon;
    statePainting(state, &color, &icon);
    for (int column = 0; column < columnCount; ++column)
        item->setBackground(column, color);
    button->setIcon(icon);
}

void FieldListWidget::showFieldState(const QString &name, const QVariant &state, const QString &tip)
{
    AbstractFieldWidget *widget = fieldWidgets.value(name);
    QTreeWidgetItem *item = fieldItems.value(name);
    QToolButton *button = stateButtons.value(name);
    if (!widget || !item || !button)
        return;
    const int wanted = FieldStates::known(state);
    // A save's refresh finds most rows as they are: each row painted again
    // costs its item's and view's updates.
    const auto shown = m_shownStates.constFind(name);
    const bool painted = item->background(0).style() != Qt::NoBrush;
    const bool toPaint = !state.isNull();
    if (shown != m_shownStates.constEnd() && shown->state.isNull() == state.isNull() && shown->state == state
        && shown->tip == tip && widget->state() == wanted && painted == toPaint)
        return;
    {
        const QSignalBlocker blocker(widget);
        widget->setState(wanted);
    }
    item->setData(0, Qt::UserRole, wanted);
    // Set straight to what it ends as, never cleared first: a role set to
    // the value it holds changes nothing, and each change measures the
    // row again.
    QColor color;
    QIcon icon;
    if (!state.isNull())
        statePainting(wanted, &color, &icon);
    const QBrush brush = !state.isNull() ? QBrush(color) : QBrush();
    for (int column = 0; column < columnCount; ++column) {
        if (item->background(column) != brush)
            item->setBackground(column, brush);
    }
    if (button->icon().cacheKey() != icon.cacheKey())
        button->setIcon(icon);
    button->setToolTip(tip);
    m_shownStates.insert(name, {state, tip});
}

QString FieldListWidget::stateHint()
{
    return tr("État du champ : à faire, valide, erreur, sans objet (clic ou F2, ou clic droit) ; question : clic "
              "droit ou %1")
        .arg(questionKeys().toString(QKeySequence::NativeText));
}

void FieldListWidget::showReview(const RecordReviews::Review &review)
{
    const bool wasLocked = m_review.locked();
    m_review = review;
    QStringList said;
    if (review.verified())
        said << tr("Fiche vérifiée par %1 le %2.")
                    .arg(review.verifiedLogin,
                         QLocale().toString(review.verifiedAt.toLocalTime(), QLocale::ShortFormat));
    if (review.locked())
        said << RecordReviews::lockedText(review);
    // Kept in the row when empty: the buttons stay at its end.
    reviewLabel->setText(said.join(' '));
    const bool writable = SessionAccess::canWrite() && m_stored;
    verifyButton->setEnabled(writable && !review.locked() && !review.verified());
    lockButton->setText(review.locked() ? tr("déverrouiller") : tr("verrouiller"));
    lockButton->setToolTip(review.locked()
                               ? tr("Déverrouiller la fiche, en disant pourquoi")
                               : tr("Verrouiller la fiche : plus aucune modification jusqu'au déverrouillage"));
    lockButton->setEnabled(writable);
    // A locked record is shown, not edited.
    for (AbstractFieldWidget *widget : std::as_const(fieldWidgets))
        widget->setEnabled(!review.locked());
    if (wasLocked != review.locked())
        emit lockedChanged(review.locked());
}

void FieldListWidget::showQuestions(const QMap<QString, FieldQuestions::Question> &questions)
{
    const QStringList before = m_questions.keys();
    m_questions = questions;
    for (const QString &name : before)
        showQuestionMark(name);
    for (auto it = questions.cbegin(); it != questions.cend(); ++it)
        showQuestionMark(it.key());
}

void FieldListWidget::showQuestionMark(const QString &name)
{
    QTreeWidgetItem *item = fieldItems.value(name);
    if (!item)
        return;
    const auto open = m_questions.constFind(name);
    if (open == m_questions.constEnd()) {
        item->setIcon(1, QIcon());
        item->setToolTip(1, QString());
        return;
    }
    static const QIcon mark = QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion);
    item->setIcon(1, mark);
    QString tip = tr("Question %1").arg(FieldQuestions::statusText(open->status));
    if (!open->messages.isEmpty()) {
        const FieldQuestions::Message &last = open->messages.constLast();
        tip += tr(" — %1, %2 : %3")
                   .arg(last.login, QLocale().toString(last.when.toLocalTime(), QLocale::ShortFormat), last.body);
    }
    item->setToolTip(1, tip);
}

QuestionDialog *FieldListWidget::showQuestion(const QString &name)
{
    if (!m_stored || !fieldWidgets.contains(name))
        return nullptr;
    const QList<QuestionDialog *> open = findChildren<QuestionDialog *>();
    for (QuestionDialog *dialog : open) {
        if (dialog->field() == name) {
            dialog->raise();
            dialog->activateWindow();
            return dialog;
        }
    }
    auto *dialog = new QuestionDialog(tableName, m_record.value("id").toInt(), name, label(name), m_recordName, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QuestionDialog::stepped, this, &FieldListWidget::questionStepped);
    const int id = m_record.value("id").toInt();
    connect(dialog, &QuestionDialog::refused, this, [this, id](const RecordReviews::Review &review) {
        if (m_stored && m_record.value("id").toInt() == id)
            showReview(review);
    });
    dialog->show();
    // What is typed next is the question: the window takes the keys.
    dialog->activateWindow();
    return dialog;
}

void FieldListWidget::questionStepped(const FieldQuestions::Question &question, int state)
{
    if (!m_stored || question.table != tableName || question.recordId != m_record.value("id").toInt())
        return;
    const QString &name = question.field;
    if (question.status == FieldQuestions::Closed)
        m_questions.remove(name);
    else
        m_questions.insert(name, question);
    showQuestionMark(name);
    AbstractFieldWidget *widget = fieldWidgets.value(name);
    if (!widget)
        return;
    // What the user set and has not saved yet stays; the next save starts
    // from the stored state either way.
    const QVariant loaded = m_loadedStates.value(name);
    const bool untouched = widget->state() == (loaded.isNull() ? 0 : loaded.toInt());
    m_loadedStates.insert(name, state);
    const QString login = question.messages.isEmpty() ? CurrentUser::login() : question.messages.constLast().login;
    const QDateTime when =
        question.messages.isEmpty() ? QDateTime::currentDateTimeUtc() : question.messages.constLast().when;
    const AuditTrail::StateNote note{state, login, when};
    m_notes.insert(name, note);
    if (untouched)
        showFieldState(name, state, noteTip(note));
    if (state != FieldStates::Valid && m_review.verified()) {
        RecordReviews::Review review = m_review;
        review.verifiedAt = QDateTime();
        review.verifiedLogin.clear();
        showReview(review);
    }
}

bool FieldListWidget::reviewStep(const QString &what, bool keepsTyping,
                                 const std::function<RecordReviews::Outcome(RecordReviews &)> &step)
{
    if (!m_stored)
        return false;
    if (!keepsTyping && isModified()) {
        QMessageBox::information(this, what, tr("Enregistrez d'abord la fiche."));
        return false;
    }
    RecordReviews reviews(tableName, CurrentUser::id(), CurrentUser::login());
    RecordReviews::Outcome outcome = RecordReviews::Outcome::Failed;
    const int id = m_record.value("id").toInt();
    RecordReviews::Review landedReview;
    QSqlError error;
    const StepRunner::Verdict verdict = StepRunner::run(
        window(),
        {what,
         [&] {
             outcome = step(reviews);
             return outcome != RecordReviews::Outcome::Failed;
         },
         [&] { return reviews.lastError(); }, [&] { return reviews.unansweredCommit(); },
         [&](bool *landed, QSqlError *why) {
             return RecordReviews::stepLanded(QSqlDatabase::database(), tableName, id, m_review, landed, why);
         }},
        &error);
    switch (verdict) {
    case StepRunner::Verdict::GivenUp:
        QMessageBox::information(this, what, tr("Vous avez cessé d'attendre le serveur : rien n'a été enregistré."));
        return false;
    case StepRunner::Verdict::Unconfirmed:
        QMessageBox::warning(this, what, CommitSettlement::unconfirmed(what));
        return false;
    case StepRunner::Verdict::Landed:
        if (StepRunner::read(
                window(), what,
                [&](QSqlError *why) {
                    return RecordReviews::read(QSqlDatabase::database(), tableName, id, &landedReview, why);
                },
                &error))
            showReview(landedReview);
        else
            showReadFailure(
                tr("Le verrou et la vérification de la fiche n'ont pas pu être relus : %1")
                    .arg(SqlFailure::sentence(error).isEmpty() ? error.text() : SqlFailure::sentence(error)));
        return true;
    case StepRunner::Verdict::Failed:
        reportFailure(error.isValid() ? error : reviews.lastError());
        return false;
    case StepRunner::Verdict::Done:
        break;
    }
    switch (outcome) {
    case RecordReviews::Outcome::Done:
        showReview(reviews.review());
        return true;
    case RecordReviews::Outcome::Refused: {
        // The record as stored, whatever the form showed: another client
        // may have locked, unlocked or verified it meanwhile.
        showReview(reviews.review());
        QMessageBox box(QMessageBox::Warning, what, reviews.refusal(), QMessageBox::Ok, this);
        box.exec();
        return false;
    }
    case RecordReviews::Outcome::Missing:
        QMessageBox::warning(this, what, tr("La fiche a été supprimée entre-temps : rien n'a été enregistré."));
        return false;
    case RecordReviews::Outcome::Failed:
        reportFailure(reviews.lastError());
        return false;
    }
    return false;
}

bool FieldListWidget::verify()
{
    QMap<QString, QString> fields;
    for (auto it = fieldWidgets.cbegin(); it != fieldWidgets.cend(); ++it)
        fields.insert(it.key(), label(it.key()));
    const int id = m_record.value("id").toInt();
    return reviewStep(tr("vérifiée"), false, [&](RecordReviews &reviews) { return reviews.verify(id, fields); });
}

bool FieldListWidget::lock()
{
    const int id = m_record.value("id").toInt();
    return reviewStep(tr("verrouiller"), false, [&](RecordReviews &reviews) { return reviews.lock(id); });
}

bool FieldListWidget::unlock(const QString &reason)
{
    const int id = m_record.value("id").toInt();
    // No value changes with it: what was typed on the locked form (before
    // another client's lock came) stays for the save it allows again.
    return reviewStep(tr("déverrouiller"), true, [&](RecordReviews &reviews) { return reviews.unlock(id, reason); });
}
