#include "questiondialog.h"

#include "session/steprunner.h"
#include "store/currentuser.h"
#include "store/sessionaccess.h"
#include "store/sqlfailure.h"
#include "study/tabletitles.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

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

// Each step's keys: Ctrl+Return sends what was typed, as a question or an
// answer (never both offered at once).
QList<QKeySequence> stepKeys(Action action)
{
    switch (action) {
    case Action::Ask:
    case Action::Answer:
        return {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)};
    case Action::CloseCorrected:
        return {QKeySequence(Qt::ALT | Qt::Key_C)};
    case Action::CloseValidated:
        return {QKeySequence(Qt::ALT | Qt::Key_V)};
    case Action::Reopen:
        return {QKeySequence(Qt::ALT | Qt::Key_O)};
    }
    return {};
}

QString stepTip(Action action)
{
    switch (action) {
    case Action::Ask:
        return QuestionDialog::tr("Poser la question écrite dans la case");
    case Action::Answer:
        return QuestionDialog::tr("Répondre par ce qui est écrit dans la case");
    case Action::CloseCorrected:
        return QuestionDialog::tr("Fermer la question : la valeur est corrigée, le champ revient « à faire » "
                                  "pour être vérifié");
    case Action::CloseValidated:
        return QuestionDialog::tr("Fermer la question : la valeur est juste, le champ devient « valide »");
    case Action::Reopen:
        return QuestionDialog::tr("Rouvrir la question");
    }
    return QString();
}

QString withKeys(const QString &what, const QKeySequence &keys)
{
    return QStringLiteral("%1 (%2)").arg(what, keys.toString(QKeySequence::NativeText));
}

// Text typed, as opposed to a command.
bool isTyping(const QKeyEvent *key)
{
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    return key->key() == Qt::Key_Backspace || (!key->text().isEmpty() && key->text().at(0).isPrint());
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
    // Tab goes on to the steps; the box has the focus when the window opens.
    m_text->setTabChangesFocus(true);
    m_text->setFocus(Qt::OtherFocusReason);
    // Until the desktop gives this window the keys, what is typed in the
    // form that opened it is the question's beginning.
    if (parent && parent->window() != this) {
        m_opener = parent->window();
        qApp->installEventFilter(this);
        QTimer::singleShot(3000, this, &QuestionDialog::stopTakingKeys);
    }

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
        button->setToolTip(withKeys(stepTip(action), stepKeys(action).constFirst()));
    }
    // Pressed from the box, which keeps the focus; only a step offered. Ask
    // and answer share their keys, one shortcut for both.
    for (Action action : {Action::Ask, Action::CloseCorrected, Action::CloseValidated, Action::Reopen}) {
        auto *shortcut = new QShortcut(this);
        shortcut->setKeys(stepKeys(action));
        connect(shortcut, &QShortcut::activated, this, [this, action] {
            for (Action offered : {action, action == Action::Ask ? Action::Answer : action}) {
                QPushButton *button = m_buttons.value(int(offered));
                if (button->isVisible() && button->isEnabled()) {
                    button->click();
                    return;
                }
            }
        });
    }
    buttons->addStretch();
    auto *reloadButton = new QPushButton(tr("relire"), this);
    reloadButton->setObjectName("reloadButton");
    reloadButton->setAutoDefault(false);
    const QKeySequence reloadKeys(Qt::Key_F5);
    reloadButton->setToolTip(withKeys(tr("Relire la question : les réponses données ailleurs depuis"), reloadKeys));
    connect(reloadButton, &QPushButton::clicked, this, &QuestionDialog::reload);
    auto *reloadShortcut = new QShortcut(reloadKeys, this);
    connect(reloadShortcut, &QShortcut::activated, reloadButton, &QPushButton::click);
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
    const bool read = StepRunner::read(
        window(), tr("Lecture de la question"),
        [&](QSqlError *why) {
            return FieldQuestions::read(QSqlDatabase::database(), m_table, m_recordId, m_field, &question, why);
        },
        &error);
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
    const FieldQuestions::Rule rule =
        FieldQuestions::rule(action, m_question.id ? m_question.status : FieldQuestions::None);
    QSqlError error;
    const StepRunner::Verdict verdict =
        StepRunner::run(window(),
                        {tr("Enregistrement de la question"),
                         [&] {
                             outcome = questions.act(action, m_recordId, m_field, m_label, text);
                             return outcome != FieldQuestions::Outcome::Failed;
                         },
                         [&] { return questions.lastError(); }, [&] { return questions.unansweredCommit(); },
                         [&](bool *landed, QSqlError *why) {
                             return FieldQuestions::stepLanded(QSqlDatabase::database(), m_table, m_recordId, m_field,
                                                               m_question, action, text, landed, why);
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
        m_status->setText(
            tr("%1 — posée par %2 le %3")
                .arg(FieldQuestions::statusText(question.status), question.askedLogin, when(question.askedAt)));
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

bool QuestionDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A click in the form means the user went back to it.
    if (m_opener && event->type() == QEvent::MouseButtonPress) {
        if (auto *widget = qobject_cast<QWidget *>(watched); widget && widget->window() == m_opener)
            stopTakingKeys();
    }
    if (m_opener && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *widget = qobject_cast<QWidget *>(watched);
        auto *window = qobject_cast<QWindow *>(watched);
        const bool inOpener = widget ? widget->window() == m_opener : window && window == m_opener->windowHandle();
        if (inOpener && isTyping(key)) {
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                           ushort(key->count()));
            QCoreApplication::sendEvent(m_text, &copy);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool QuestionDialog::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        stopTakingKeys();
    return QDialog::event(event);
}

void QuestionDialog::stopTakingKeys()
{
    if (!m_opener)
        return;
    m_opener = nullptr;
    qApp->removeEventFilter(this);
}
