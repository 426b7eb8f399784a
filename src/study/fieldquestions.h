#ifndef FIELDQUESTIONS_H
#define FIELDQUESTIONS_H

#include "audittrail.h"
#include "recordreviews.h"
#include "store/commitoutcome.h"
#include "store/transactionretry.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>

// The questions on a record's fields: a monitor asks why a value is what
// it is, the site answers, someone closes it. Each step takes the record's
// lock, checks the step against the field's newest question as stored,
// and writes the question, its message, the field's new state and the
// trail's row in one transaction. A locked record takes no step.
class FieldQuestions
{
public:
    static constexpr const char *tableName = "questions";
    static constexpr const char *messagesTable = "question_messages";

    // As stored in questions.status; None: the field has no question yet.
    enum Status {
        None = -1,
        Open = 0,
        Answered = 1,
        Closed = 2
    };

    enum class Action {
        Ask,
        Answer,
        CloseCorrected,
        CloseValidated,
        Reopen
    };

    // What a step does from the status of the field's newest question.
    struct Rule {
        bool allowed = false;
        int status = None; // the question's status after it
        QVariant state;    // the field's state after it; null: left as it is
        AuditTrail::Action trail = AuditTrail::Action::Question;
        QString kind;    // the message's kind: question, answer, close, reopen
        QString outcome; // a close's: corrected or validated
    };
    static Rule rule(Action action, int status);
    // "ouverte", "répondue", "fermée".
    static QString statusText(int status);
    static QString actionText(Action action);

    struct Message {
        QString kind;
        QString body;
        QString login;
        QDateTime when; // UTC
    };

    struct Question {
        int id = 0; // 0: none
        QString table;
        int recordId = 0;
        QString field;
        QString label;
        int status = None;
        QString outcome;
        QString askedLogin;
        QDateTime askedAt;
        QDateTime lastAt;
        QList<Message> messages; // oldest first
    };

    enum class Outcome {
        Done,
        Missing, // the record is gone
        Refused, // the step does not apply (now): refusal() says why
        Failed,  // lastError() says why; nothing was written
    };

    FieldQuestions(const QString &table, const QVariant &userId, const QString &login,
                   QSqlDatabase db = QSqlDatabase::database(), TransactionRetry::Waiter *waiter = nullptr);

    // label: the field's, as the form shows it. text: the question, the
    // answer, or what a close or a reopen says (may be empty for those).
    Outcome act(Action action, int recordId, const QString &field, const QString &label, const QString &text);

    // After a step: the question as stored, and the field's state.
    Question question() const { return m_question; }
    int fieldState() const { return m_state; }
    // The record's review as the step found it, the record locked: after a
    // refusal, as stored (another client's lock included).
    RecordReviews::Review review() const { return m_review; }
    QString refusal() const { return m_refusal; }
    QSqlError lastError() const { return m_error; }
    // Failed with a commit the server did not answer, which may still land:
    // what to ask it about (CommitOutcome); invalid otherwise.
    CommitOutcome::Handle unansweredCommit() const { return m_unanswered; }

    // The field's newest question with its messages; id 0 for none.
    static bool read(const QSqlDatabase &db, const QString &table, int recordId, const QString &field,
                     Question *question, QSqlError *error);
    // After a step whose commit got no answer, when the server cannot say:
    // whether the field's question ends with it. before: the question as
    // the step was asked on it; text: what the step said.
    static bool stepLanded(const QSqlDatabase &db, const QString &table, int recordId, const QString &field,
                           const Question &before, Action action, const QString &text, bool *landed, QSqlError *error);
    // The record's questions not closed, by field, each with its last
    // message only.
    static bool unclosed(const QSqlDatabase &db, const QString &table, int recordId, QMap<QString, Question> *questions,
                         QSqlError *error);

private:
    Outcome once(Action action, int recordId, const QString &field, const QString &label, const QString &text);
    bool run(const QString &statement, const QVariantList &values);

    QSqlDatabase m_db;
    QString m_table;
    QVariant m_userId;
    QString m_login;
    TransactionRetry::Waiter *m_waiter;
    Question m_question;
    int m_state = 0;
    RecordReviews::Review m_review;
    QString m_refusal;
    QSqlError m_error;
    CommitOutcome::Handle m_unanswered;
};

#endif // FIELDQUESTIONS_H
