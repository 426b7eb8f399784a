#include "questiondialog.h"

#include "session/steprunner.h"
#include "store/currentuser.h"
#include "store/sessionaccess.h"
#include "store/sqlfailure.h"
#include "study/tabletitles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

using Action = FieldQuestions::Action;

const QList<Action> &steps()
{
    static const QList<Action> all = {Action::Ask, Action::Answer, Action::CloseCorrected, Action::CloseValidated,
                                      Action::Reopen};
    return all;
}

QString when(const QDateTime &time)
{
    return QLocale().toString(time.toLocalTime(), QLocale::ShortFormat);
}

QString failureText(const QSqlError &error)
{
    const QString sentence = SqlFailure::sentence(error);
    return sentence.isEmpty() ? error.text() : sentence;
}

} // namespace

QuestionDialog::QuestionDialog(const QString &table, int recordId, const QString &field, const QString &label,
                               const QString &recordName, QWidget *parent)
    : QDialog(parent), m_table(table), m_recordId(recordId), m_field(field), m_label(label)
{
    setObjectName("questionDialog");
    setWindowTitle(tr("Question — %1 — %2 « %3 »").arg(label, TableTitles::record(table), recordName));
    m_status = new QLabel(this);
    m_status->setObjectName("statusLabel");
    m_messages = new QTextBrowser(this);
    m_messages->setObjectName("messagesView");
    m_problem = new QLabel(this);
    m_problem->setObjectName("problemLabel");
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet("color: #a00000");
    m_problem->hide();
    m_text = new QPlainTextEdit(this);
    m_text->setObjectName("textEdit");
    m_text->setMaximumHeight(100);

    auto *buttons = new QHBoxLayout;
    static const QMap<int, const char *> names = {{int(Action::Ask), "askButton"},
                                                  {int(Action::Answer), "answerButton"},
                                                  {int(Action::CloseCorrected), "closeCorrectedButton"},
                                                  {int(Action::CloseValidated), "closeValidatedButton"},
                                                  {int(Action::Reopen), "reopenButton"}};
    for (Action action : steps()) {
        auto *button = new QPushButton(FieldQuestions::actionText(action), this);
        button->setObjectName(names.value(int(action)));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, action] { step(action); });
        buttons->addWidget(button);
        m_buttons.insert(int(action), button);
    }
    buttons->addStretch();
    auto *reloadButton = new QPushButton(tr("relire"), this);
    reloadButton->setObjectName("reloadButton");
    reloadButton->setToolTip(tr("Relire la question : les réponses données ailleurs depuis"));
    connect(reloadButton, &QPushButton::clicked, this, &QuestionDialog::reload);
    buttons->addWidget(reloadButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addWidget(m_messages, 1);
    layout->addWidget(m_problem);
    layout->addWidget(m_text);
    layout->addLayout(buttons);
    resize(560, 420);
    reload();
}

bool QuestionDialog::reload()
{
    FieldQuestions::Question question;
    QSqlError error;
    const bool read = StepRunner::read(window(), tr("Lecture de la question"), [&](QSqlError *why) {
        return FieldQuestions::read(QSqlDatabase::database(), m_table, m_recordId, m_field, &question, why);
    }, &error);
    if (!read) {
        say(tr("La question n'a pas pu être lue : %1").arg(failureText(error)));
        // Nothing is offered on a question that could not be read.
        for (QPushButton *button : std::as_const(m_buttons))
            button->setEnabled(false);
        return false;
    }
    say(QString());
    showQuestion(question);
    return true;
}

bool QuestionDialog::step(Action action)
{
    FieldQuestions questions(m_table, CurrentUser::id(), CurrentUser::login());
    const QString text = m_text->toPlainText();
    FieldQuestions::Outcome outcome = FieldQuestions::Outcome::Failed;
    const FieldQuestions::Rule rule = FieldQuestions::rule(action, m_question.id ? m_question.status : FieldQuestions::None);
    QSqlError error;
    const StepRunner::Verdict verdict = StepRunner::run(
        window(),
        {tr("Enregistrement de la question"),
         [&] {
             outcome = questions.act(action, m_recordId, m_field, m_label, text);
             return outcome != FieldQuestions::Outcome::Failed;
         },
         [&] { return questions.lastError(); }, [&] { return questions.unansweredCommit(); },
         [&](bool *landed, QSqlError *why) {
             return FieldQuestions::stepLanded(QSqlDatabase::database(), m_table, m_recordId, m_field, m_question, action,
                                               text, landed, why);
         }},
        &error);
    switch (verdict) {
    case StepRunner::Verdict::GivenUp:
        say(tr("Vous avez cessé d'attendre le serveur : rien n'a été enregistré."));
        return false;
    case StepRunner::Verdict::Unconfirmed:
        say(CommitSettlement::unconfirmed(tr("la question")));
        return false;
    case StepRunner::Verdict::Landed:
        m_text->clear();
        reload();
        if (!rule.state.isNull())
            emit stepped(m_question, rule.state.toInt());
        return true;
    case StepRunner::Verdict::Failed:
        say(tr("Rien n'a été enregistré : %1").arg(failureText(error.isValid() ? error : questions.lastError())));
        return false;
    case StepRunner::Verdict::Done:
        break;
    }
    switch (outcome) {
    case FieldQuestions::Outcome::Done:
        m_text->clear();
        say(QString());
        showQuestion(questions.question());
        emit stepped(m_question, questions.fieldState());
        return true;
    case FieldQuestions::Outcome::Refused:
        say(questions.refusal());
        if (questions.question().id)
            showQuestion(questions.question());
        emit refused(questions.review());
        return false;
    case FieldQuestions::Outcome::Missing:
        say(tr("La fiche a été supprimée entre-temps : rien n'a été enregistré."));
        return false;
    case FieldQuestions::Outcome::Failed:
        say(tr("Rien n'a été enregistré : %1").arg(failureText(questions.lastError())));
        return false;
    }
    return false;
}

void QuestionDialog::showQuestion(const FieldQuestions::Question &question)
{
    m_question = question;
    if (question.id == 0)
        m_status->setText(tr("Aucune question sur ce champ."));
    else
        m_status->setText(tr("%1 — posée par %2 le %3").arg(FieldQuestions::statusText(question.status),
                                                            question.askedLogin, when(question.askedAt)));
    static const QMap<QString, const char *> kinds = {{"question", QT_TR_NOOP("question")},
                                                      {"answer", QT_TR_NOOP("réponse")},
                                                      {"close", QT_TR_NOOP("fermeture")},
                                                      {"reopen", QT_TR_NOOP("réouverture")}};
    QString html;
    for (const FieldQuestions::Message &message : question.messages) {
        QString kind = tr(kinds.value(message.kind, "question"));
        if (message.kind == "close" && &message == &question.messages.constLast())
            kind += question.outcome == "validated" ? tr(" (validé)") : tr(" (corrigé, à vérifier)");
        html += QString("<p><b>%1</b> — %2, %3<br>%4</p>")
                    .arg(kind.toHtmlEscaped(), message.login.toHtmlEscaped(), when(message.when).toHtmlEscaped(),
                         message.body.toHtmlEscaped().replace('\n', "<br>"));
    }
    m_messages->setHtml(html);
    const int status = question.id ? question.status : FieldQuestions::None;
    const bool writable = SessionAccess::canWrite();
    for (Action action : steps()) {
        QPushButton *button = m_buttons.value(int(action));
        const bool allowed = FieldQuestions::rule(action, status).allowed;
        button->setVisible(allowed);
        button->setEnabled(allowed && writable);
    }
    m_text->setPlaceholderText(status == FieldQuestions::None || status == FieldQuestions::Closed
                                   ? tr("La question à poser sur « %1 »").arg(m_label)
                                   : tr("La réponse, ou ce que dit la fermeture"));
}

void QuestionDialog::say(const QString &problem)
{
    m_problem->setText(problem);
    m_problem->setVisible(!problem.isEmpty());
}
