#ifndef FIELDLISTWIDGET_H
#define FIELDLISTWIDGET_H

#include "store/commitoutcome.h"
#include "store/sqlstatement.h"
#include "study/audittrail.h"
#include "study/fieldquestions.h"
#include "study/recordreviews.h"
#include "study/recordsave.h"

#include <QHash>
#include <QMap>
#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class AbstractFieldWidget;
class QComboBox;
class QKeySequence;
class QuestionDialog;
class QLabel;
class QLineEdit;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The body of a record form: one row per field (state button, label,
// editor) under section rows. Loads a record into the editors, saves it
// back, and keeps every field's state in the table "fields".
class FieldListWidget : public QWidget
{
    Q_OBJECT
public:
    // What the state filter offers, in order: shown text and state.
    struct StateChoice {
        const char *text;
        int state;
    };
    static const QList<StateChoice> &stateChoices();
    // The state that shows every row.
    static constexpr int allStates = -2;

    explicit FieldListWidget(const QString &table, QWidget *parent = nullptr);
    ~FieldListWidget() override;

    void addSection(const QString &title);
    void addField(const QString &label, const QString &name, AbstractFieldWidget *widget);

    QSqlRecord record();
    void setFieldValue(const QString &name, const QVariant &value);
    QVariant fieldValue(const QString &name);
    QStringList fieldNames() const;

    QString table() const { return tableName; }
    AbstractFieldWidget *fieldWidget(const QString &name) const { return fieldWidgets.value(name); }
    QToolButton *stateButton(const QString &name) const { return stateButtons.value(name); }
    QTreeWidgetItem *fieldItem(const QString &name) const { return fieldItems.value(name); }
    QTreeWidget *treeWidget() const { return tree; }
    QLineEdit *filterLineEdit() const { return filterEdit; }
    QComboBox *stateComboBox() const { return stateCombo; }

    // Whether the editors or the states differ from what was loaded.
    bool isModified();

    // The record's review as loaded or as the last step left it.
    RecordReviews::Review review() const { return m_review; }
    bool isLocked() const { return m_review.locked(); }
    // A field's question not closed; id 0 for none.
    FieldQuestions::Question openQuestion(const QString &name) const { return m_questions.value(name); }
    QToolButton *verifyToolButton() const { return verifyButton; }
    QToolButton *lockToolButton() const { return lockButton; }
    QLabel *reviewTextLabel() const { return reviewLabel; }
    static QKeySequence questionKeys();

signals:
    // The record was locked or unlocked, as read or by a step.
    void lockedChanged(bool locked);

public slots:
    // The record and its states in one transaction: all stored, or nothing
    // and the "error" box. Only the columns and states changed since the
    // load are written; when another client changed one of those meanwhile,
    // or deleted the record, the user chooses what wins. True when stored;
    // the form then shows the record as stored.
    bool save();
    void load(QSqlRecord rec);
    void load(QString table, int modelId);
    void load(QString query);
    void stateChanged();
    void itemClicked(QTreeWidgetItem *item, int col);
    void filter(QString filter);
    void filterState(int state);
    // The field's question in a window of its own beside the form (the one
    // already open for it, if any); null for a record not stored yet.
    QuestionDialog *showQuestion(const QString &name);
    // A step on a field's question was stored: the field shows its state
    // and its question, and the next save starts from them.
    void questionStepped(const FieldQuestions::Question &question, int state);
    // The record's review steps, each stored at once; a verification and a
    // lock take a form with no unsaved change, an unlock keeps what was
    // typed. True when stored; otherwise a box says why, and the form shows
    // the record's review as stored.
    bool verify();
    bool lock();
    bool unlock(const QString &reason);

private slots:
    void stateChoiceMade(int index);

private:
    // The record as loaded, and what the user typed, read from the editors
    // before the save runs off the window's thread.
    RecordSave::Loaded loaded() const;
    RecordSave::Typed typed();
    // What load() shows once the record's states and name are read.
    void showRecord(const QSqlRecord &rec, const QString &recordName, const QMap<QString, QVariant> &states,
                    const QMap<QString, AuditTrail::StateNote> &notes, bool statesRead, const QSqlError &statesError);
    // The save the server had not confirmed, asked about again: false when
    // this save must not go on (still unconfirmed, or the server cannot be
    // asked; the user is told).
    bool settlePending();
    // The form's record becomes what a save wrote, the editors left as they
    // are: what is typed beyond it is the next save's.
    void adoptWritten(const RecordSave::Written &written, const RecordSave::Typed &typed);
    // What a save wrote, shown as the form's record.
    void showWritten(const RecordSave::Written &written);
    // A failover may take more than one: the first server taken back may
    // be the one leaving.
    static constexpr int maxReconnections = 3;
    bool inputAccepted();
    QStringList changedColumns();
    QStringList changedStates();
    void reportFailure(const QSqlError &error);
    void showReview(const RecordReviews::Review &review);
    void showQuestions(const QMap<QString, FieldQuestions::Question> &questions);
    void showQuestionMark(const QString &name);
    // keepsTyping: the step may go with unsaved changes, which stay.
    bool reviewStep(const QString &what, bool keepsTyping,
                    const std::function<RecordReviews::Outcome(RecordReviews &)> &step);
    // A field's state (null: none stored, shown unpainted as "to do") and
    // its button's tooltip; what shows so already is left as it is.
    void showFieldState(const QString &name, const QVariant &state, const QString &tip);
    // Above the fields: what of the record could not be read; none when empty.
    void showReadFailure(const QString &failure);
    static QString stateHint();
    void paintRow(QTreeWidgetItem *item, QToolButton *button, int state);
    void showRow(QTreeWidgetItem *item, bool shown);
    QString label(const QString &name) const;
    // What the record's rules find wrong with one field, as the form holds it.
    QString ruleProblems(const QString &name);
    // Every check a save makes of one field, each reason marked on it:
    // the editor's own (text that reads as nothing), what the column cannot
    // hold, and the record's rules.
    struct FieldCheck {
        QString input;
        QString column;
        QString rules;
    };
    FieldCheck checkField(const QString &name);
    // Checks a field the user left, and those whose rules look at it.
    void checkLeftField(const QString &name);
    QString fieldHolding(QWidget *widget) const;

    QMap<QString, AbstractFieldWidget *> fieldWidgets;
    QMap<QString, QTreeWidgetItem *> fieldItems;
    QMap<QString, QToolButton *> stateButtons;
    QString tableName;
    QSqlRecord m_record;                    // as loaded
    bool m_stored = false;                  // loaded from a row that existed
    QMap<QString, QVariant> m_shown;        // each editor's value right after the load
    QMap<QString, QVariant> m_loadedStates; // null where no state was stored
    QSqlError m_failure;                    // why the last write was refused
    // A save whose commit the server has not confirmed yet: settled before
    // anything else of this form is sent.
    struct Pending {
        CommitOutcome::Handle handle;
        RecordSave::Typed typed;
        RecordSave::Written written;
        int id = 0;
        bool wasStored = false;
    };
    std::optional<Pending> m_pending;
    bool m_keepChoices = false;                   // the reload right after a save
    QString m_recordName;                         // as shown in the comments' titles
    QMap<QString, AuditTrail::StateNote> m_notes; // who set the loaded states
    struct ShownState {
        QVariant state; // null: none stored
        QString tip;
    };
    QHash<QString, ShownState> m_shownStates; // as showFieldState() last showed them
    RecordReviews::Review m_review;
    QMap<QString, FieldQuestions::Question> m_questions; // not closed, by field
    QTreeWidget *tree;
    QLabel *readFailureLabel;
    QLabel *reviewLabel;
    QToolButton *verifyButton;
    QToolButton *lockButton;
    QLineEdit *filterEdit;
    QComboBox *stateCombo;
};

#endif // FIELDLISTWIDGET_H
