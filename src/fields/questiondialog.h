#ifndef QUESTIONDIALOG_H
#define QUESTIONDIALOG_H

#include "study/fieldquestions.h"

#include <QDialog>
#include <QMap>
#include <QPointer>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextBrowser;

// A field's question: its messages, oldest first, and the steps that apply
// to it now (ask, answer, close as corrected or as validated, reopen). Each
// step is stored at once, with the field's state; what was typed stays in
// the box until a step stores it. The box has the keys: Ctrl+Return sends
// it as the question or the answer, Alt+C and Alt+V close, Alt+O reopens,
// F5 reads again.
class QuestionDialog : public QDialog
{
    Q_OBJECT
public:
    // recordName: the record as users know it, for the title.
    QuestionDialog(const QString &table, int recordId, const QString &field, const QString &label,
                   const QString &recordName, QWidget *parent = nullptr);

    FieldQuestions::Question question() const { return m_question; }
    QPlainTextEdit *textEdit() const { return m_text; }
    QPushButton *button(FieldQuestions::Action action) const { return m_buttons.value(int(action)); }
    QString field() const { return m_field; }
    int recordId() const { return m_recordId; }

public slots:
    // Reads the field's newest question again; false when it cannot be read.
    bool reload();
    // One step with what the box holds; true when stored.
    bool step(FieldQuestions::Action action);

signals:
    // A step was stored: the question as it stands, and the field's state.
    void stepped(const FieldQuestions::Question &question, int state);
    // A step was refused: the record's review as it found it stored.
    void refused(const RecordReviews::Review &review);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void stopTakingKeys();
    void showQuestion(const FieldQuestions::Question &question);
    void say(const QString &problem);

    QString m_table;
    int m_recordId;
    QString m_field;
    QString m_label;
    FieldQuestions::Question m_question;
    QTextBrowser *m_messages;
    QLabel *m_status;
    QLabel *m_problem;
    QPlainTextEdit *m_text;
    QMap<int, QPushButton *> m_buttons;
    // The window the keys are still typed in, until this one has them.
    QPointer<QWidget> m_opener;
};

#endif // QUESTIONDIALOG_H
