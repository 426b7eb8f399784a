#include "fieldquestions.h"

#include "recordtransaction.h"
#include "store/logging.h"
#include "store/recordids.h"
#include "store/schema.h"
#include "store/sqlstatement.h"
#include "store/valuetext.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("FieldQuestions", text);
}

QVariant nullText()
{
    return QVariant(QMetaType::fromType<QString>());
}

const QString threadColumns = QStringLiteral(
    "id, table_name, record_id, field_name, field_label, status, outcome, asked_login, asked_at, last_at");

FieldQuestions::Question questionOf(const QSqlQuery &query, int first = 0)
{
    FieldQuestions::Question question;
    question.id = query.value(first).toInt();
    question.table = query.value(first + 1).toString();
    question.recordId = query.value(first + 2).toInt();
    question.field = query.value(first + 3).toString();
    question.label = query.value(first + 4).toString();
    question.status = query.value(first + 5).toInt();
    question.outcome = query.value(first + 6).toString();
    question.askedLogin = query.value(first + 7).toString();
    question.askedAt = ValueText::utcTime(query.value(first + 8));
    question.lastAt = ValueText::utcTime(query.value(first + 9));
    return question;
}

} // namespace

FieldQuestions::Rule FieldQuestions::rule(Action action, int status)
{
    Rule rule;
    const bool unclosed = status == Open || status == Answered;
    switch (action) {
    case Action::Ask:
        // One question at a time on a field.
        rule.allowed = status == None || status == Closed;
        rule.status = Open;
        rule.state = -1;
        rule.trail = AuditTrail::Action::Question;
        rule.kind = "question";
        break;
    case Action::Answer:
        rule.allowed = unclosed;
        rule.status = Answered;
        rule.trail = AuditTrail::Action::Answer;
        rule.kind = "answer";
        break;
    case Action::CloseCorrected:
        // Corrected: for the monitor to verify again.
        rule.allowed = unclosed;
        rule.status = Closed;
        rule.state = 0;
        rule.trail = AuditTrail::Action::Close;
        rule.kind = "close";
        rule.outcome = "corrected";
        break;
    case Action::CloseValidated:
        rule.allowed = unclosed;
        rule.status = Closed;
        rule.state = 1;
        rule.trail = AuditTrail::Action::Close;
        rule.kind = "close";
        rule.outcome = "validated";
        break;
    case Action::Reopen:
        rule.allowed = status == Closed;
        rule.status = Open;
        rule.state = -1;
        rule.trail = AuditTrail::Action::Reopen;
        rule.kind = "reopen";
        break;
    }
    return rule;
}

QString FieldQuestions::statusText(int status)
{
    switch (status) {
    case Open:
        return tr("ouverte");
    case Answered:
        return tr("répondue");
    case Closed:
        return tr("fermée");
    default:
        return QString();
    }
}

QString FieldQuestions::actionText(Action action)
{
    switch (action) {
    case Action::Ask:
        return tr("poser la question");
    case Action::Answer:
        return tr("répondre");
    case Action::CloseCorrected:
        return tr("fermer : corrigé, à vérifier");
    case Action::CloseValidated:
        return tr("fermer : validé");
    case Action::Reopen:
        return tr("rouvrir");
    }
    return QString();
}

FieldQuestions::FieldQuestions(const QString &table, const QVariant &userId, const QString &login, QSqlDatabase db,
                               TransactionRetry::Waiter *waiter)
    : m_db(db), m_table(table), m_userId(userId), m_login(login), m_waiter(waiter)
{ }

FieldQuestions::Outcome FieldQuestions::act(Action action, int recordId, const QString &field, const QString &label,
                                            const QString &text)
{
    m_unanswered = CommitOutcome::Handle();
    return TransactionRetry::retried(m_waiter, Outcome::Failed, &m_error, [&] {
        m_refusal.clear();
        return once(action, recordId, field, label, text);
    });
}

bool FieldQuestions::run(const QString &statement, const QVariantList &values)
{
    QSqlQuery query(m_db);
    if (SqlStatement::exec(query, statement, values))
        return true;
    m_error = query.lastError();
    qCDebug(storeLog) << "cannot write the question:" << m_error.text();
    return false;
}

FieldQuestions::Outcome FieldQuestions::once(Action action, int recordId, const QString &field, const QString &label,
                                             const QString &text)
{
    m_review = RecordReviews::Review();
    RecordTransaction transaction(m_table, {m_userId, m_login, QString()}, m_db);
    // The record's lock orders this step after any save or step that holds
    // it; a refusal comes after it, with the record's review as stored.
    QMap<QString, QVariant> states;
    if (!transaction.lock(recordId, &m_error, &states))
        return Outcome::Failed;
    if (!transaction.found())
        return Outcome::Missing;
    m_review = transaction.review();
    if (transaction.review().locked()) {
        m_refusal = transaction.lockedText();
        return Outcome::Refused;
    }
    if ((action == Action::Ask || action == Action::Answer) && text.trimmed().isEmpty()) {
        m_refusal = action == Action::Ask ? tr("Écrivez la question.") : tr("Écrivez la réponse.");
        return Outcome::Refused;
    }
    Question stored;
    {
        QSqlQuery query(m_db);
        query.setForwardOnly(true);
        const QString lock = Schema::engineForDriver(m_db.driverName()) == "mysql" ? " FOR UPDATE" : "";
        if (!SqlStatement::exec(query,
                                QString("SELECT %1 FROM %2 WHERE table_name=? AND record_id=? AND field_name=? "
                                        "ORDER BY id DESC LIMIT 1")
                                        .arg(threadColumns, tableName)
                                    + lock,
                                {m_table, recordId, field})) {
            m_error = query.lastError();
            return Outcome::Failed;
        }
        if (query.next())
            stored = questionOf(query);
    }
    const Rule step = rule(action, stored.id ? stored.status : None);
    if (!step.allowed) {
        if (action == Action::Ask)
            m_refusal = tr("Une question est déjà ouverte sur ce champ, posée par %1.").arg(stored.askedLogin);
        else if (stored.id == 0)
            m_refusal = tr("Ce champ n'a pas de question.");
        else if (stored.status == Closed)
            m_refusal = tr("La question a été fermée entre-temps.");
        else
            m_refusal = tr("La question est déjà ouverte.");
        m_question = stored;
        return Outcome::Refused;
    }

    const QString now = AuditTrail::nowExpression(m_db);
    const QVariant login = m_login.isEmpty() ? nullText() : QVariant(m_login);
    const QVariant userId = m_userId.isNull() ? QVariant(QMetaType::fromType<int>()) : QVariant(m_userId.toInt());
    int id = stored.id;
    if (action == Action::Ask) {
        if (!RecordIds::take(m_db, tableName, &id, &m_error))
            return Outcome::Failed;
        if (!run(
                QString("INSERT INTO %1 (id, table_name, record_id, field_name, field_label, status, outcome, "
                        "asked_by, asked_login, asked_at, last_at, closed_at) VALUES (?,?,?,?,?,?,NULL,?,?,%2,%2,NULL)")
                    .arg(tableName, now),
                {id, m_table, recordId, field, label.isEmpty() ? field : label, step.status, userId, login}))
            return Outcome::Failed;
    } else {
        const QString closedAt = step.status == Closed ? now : QStringLiteral("NULL");
        if (!run(QString("UPDATE %1 SET status=?, outcome=?, last_at=%2, closed_at=%3 WHERE id=?")
                     .arg(tableName, now, closedAt),
                 {step.status, step.outcome.isEmpty() ? nullText() : QVariant(step.outcome), id}))
            return Outcome::Failed;
    }
    if (!run(QString("INSERT INTO %1 (question_id, kind, body, user_id, user_login, written_at) VALUES (?,?,?,?,?,%2)")
                 .arg(messagesTable, now),
             {id, step.kind, text.trimmed().isEmpty() ? nullText() : QVariant(text.trimmed()), userId, login}))
        return Outcome::Failed;

    // The field's state follows the question's.
    const QVariant storedState = states.value(field);
    const int oldState = storedState.isNull() ? 0 : storedState.toInt();
    m_state = step.state.isNull() ? oldState : step.state.toInt();
    const bool restated = !step.state.isNull() && (storedState.isNull() || oldState != m_state);
    if (restated) {
        const bool ok = storedState.isNull()
            ? run("INSERT INTO fields (table_name, field_name, field_id, state) VALUES (?,?,?,?)",
                  {m_table, field, QString::number(recordId), m_state})
            : run("UPDATE fields SET state=? WHERE table_name=? AND field_id=? AND field_name=?",
                  {m_state, m_table, QString::number(recordId), field});
        if (!ok)
            return Outcome::Failed;
    }
    // The server's triggers record the step on the field, with its state,
    // and drop the record's verification when the state is not valid.
    if (!read(m_db, m_table, recordId, field, &m_question, &m_error))
        return Outcome::Failed;
    if (!transaction.commit(&m_error, &m_unanswered))
        return Outcome::Failed;
    return Outcome::Done;
}

bool FieldQuestions::read(const QSqlDatabase &db, const QString &table, int recordId, const QString &field,
                          Question *question, QSqlError *error)
{
    *question = Question();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The newest question and its messages in one read.
    if (!SqlStatement::exec(query,
                            QString("SELECT q.id, q.table_name, q.record_id, q.field_name, q.field_label, q.status, "
                                    "q.outcome, q.asked_login, q.asked_at, q.last_at, m.kind, m.body, m.user_login, "
                                    "m.written_at FROM %1 q LEFT JOIN %2 m ON m.question_id = q.id "
                                    "WHERE q.id = (SELECT MAX(id) FROM %1 WHERE table_name=? AND record_id=? "
                                    "AND field_name=?) ORDER BY m.id")
                                .arg(tableName, messagesTable),
                            {table, recordId, field})) {
        *error = query.lastError();
        return false;
    }
    while (query.next()) {
        if (question->id == 0)
            *question = questionOf(query);
        if (!query.value(10).isNull())
            question->messages << Message{query.value(10).toString(), query.value(11).toString(),
                                          query.value(12).toString(), ValueText::utcTime(query.value(13))};
    }
    if (query.lastError().isValid()) {
        *error = query.lastError();
        return false;
    }
    return true;
}

bool FieldQuestions::stepLanded(const QSqlDatabase &db, const QString &table, int recordId, const QString &field,
                                const Question &before, Action action, const QString &text, bool *landed,
                                QSqlError *error)
{
    Question stored;
    if (!read(db, table, recordId, field, &stored, error))
        return false;
    const Rule step = rule(action, before.id ? before.status : None);
    const bool longer = stored.id != before.id || stored.messages.size() > before.messages.size();
    *landed = longer && !stored.messages.isEmpty() && stored.messages.constLast().kind == step.kind
        && stored.messages.constLast().body == text.trimmed();
    return true;
}

bool FieldQuestions::unclosed(const QSqlDatabase &db, const QString &table, int recordId,
                              QMap<QString, Question> *questions, QSqlError *error)
{
    questions->clear();
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!SqlStatement::exec(query,
                            QString("SELECT q.id, q.table_name, q.record_id, q.field_name, q.field_label, q.status, "
                                    "q.outcome, q.asked_login, q.asked_at, q.last_at, m.kind, m.body, m.user_login, "
                                    "m.written_at FROM %1 q JOIN %2 m ON m.question_id = q.id "
                                    "WHERE q.table_name=? AND q.record_id=? AND q.status<>2 "
                                    "AND m.id = (SELECT MAX(id) FROM %2 WHERE question_id = q.id)")
                                .arg(tableName, messagesTable),
                            {table, recordId})) {
        *error = query.lastError();
        return false;
    }
    while (query.next()) {
        Question question = questionOf(query);
        question.messages << Message{query.value(10).toString(), query.value(11).toString(), query.value(12).toString(),
                                     ValueText::utcTime(query.value(13))};
        questions->insert(question.field, question);
    }
    if (query.lastError().isValid()) {
        *error = query.lastError();
        return false;
    }
    return true;
}
