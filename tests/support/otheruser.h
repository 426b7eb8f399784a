#ifndef OTHERUSER_H
#define OTHERUSER_H

#include <QApplication>
#include <QProcess>
#include <QString>
#include <QTest>

class TestDatabase;

// Another user of the same database, on another desktop: a process of its
// own (this test executable run again), with its own connection, saving
// through the program's own forms and writing through its own list writes.
// It takes one command a line and answers one line:
//   user <id> <login>                     who it works as (CurrentUser)
//   open <table> <id|new> <f1,f2,...>     a form of those text fields
//   set <field> <value>                   types into the open form
//   state <field> <n>                     sets a field's state there
//   save                                  "saved <id>", or "refused <boxes>"
//   delete|tag|untag <table> <id>         "done", "missing", "unchanged" or
//                                         "failed <why>" (RecordWrites)
//   sql <statement>                       "done" or "failed <why>"
// Boxes a save raises are closed as "back to the form" and named in the
// answer. A test using it starts with CARDINE_TEST_MAIN_WITH_OTHER_USER.
class OtherUser
{
public:
    static constexpr const char *childFlag = "--cardine-other-user";

    explicit OtherUser(const TestDatabase &database, int userId = 1, const QString &login = "autre");
    ~OtherUser();

    bool isReady() const { return m_ready; }
    // The answer; "no answer: ..." when the process gave none in time.
    QString send(const QString &command, int timeoutMs = 60000);
    // The same in two steps, for a command that waits (on a lock) while
    // the test goes on: post() returns at once, answer() waits for it.
    void post(const QString &command);
    QString answer(int timeoutMs = 60000);

    static int childMain(int argc, char *argv[]);

private:
    QProcess m_process;
    bool m_ready = false;
};

#define CARDINE_TEST_MAIN_WITH_OTHER_USER(TestObject)                                                                  \
    int main(int argc, char *argv[])                                                                                   \
    {                                                                                                                  \
        if (argc > 1 && qstrcmp(argv[1], OtherUser::childFlag) == 0)                                                   \
            return OtherUser::childMain(argc, argv);                                                                   \
        QApplication app(argc, argv);                                                                                  \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }

#endif // OTHERUSER_H
