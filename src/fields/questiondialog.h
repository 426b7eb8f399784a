#ifndef QUESTIONDIALOG_H
#define QUESTIONDIALOG_H

#include "store/questionthreads.h"

#include <QDialog>
#include <QMap>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextBrowser;

// A field's question: its messages, oldest first, and the steps that apply
// to it now (ask, answer, close as corrected or as validated, reopen). Each
// step is stored at once, with the field's state; what was typed stays in
// the box until a step stores it.
class QuestionDialog : public QDialog
{
    Q_OBJECT
public:
    // recordName: the record as users know it, for the title.
    QuestionDialog(const QString &table, int recordId, const QString &field, const QString &label,
                   const QString &recordName, QWidget *parent = nullptr);

    QuestionThreads::Thread thread() const { return m_thread; }
    QPlainTextEdit *textEdit() const { return m_text; }
    QPushButton *button(QuestionThreads::Action action) const { return m_buttons.value(int(action)); }
    QString field() const { return m_field; }
    int recordId() const { return m_recordId; }

public slots:
    // Reads the field's newest question again; false when it cannot be read.
    bool reload();
    // One step with what the box holds; true when stored.
    bool step(QuestionThreads::Action action);

signals:
    // A step was stored: the question as it stands, and the field's state.
    void stepped(const QuestionThreads::Thread &thread, int state);

private:
    void showThread(const QuestionThreads::Thread &thread);
    void say(const QString &problem);

    QString m_table;
    int m_recordId;
    QString m_field;
    QString m_label;
    QuestionThreads::Thread m_thread;
    QTextBrowser *m_messages;
    QLabel *m_status;
    QLabel *m_problem;
    QPlainTextEdit *m_text;
    QMap<int, QPushButton *> m_buttons;
};

#endif // QUESTIONDIALOG_H
