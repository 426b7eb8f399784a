#include "otheruser.h"

#include "fields/fieldlistwidget.h"
#include "fields/stringfieldwidget.h"
#include "store/currentuser.h"
#include "store/sqlhelper.h"
#include "study/recordwrites.h"
#include "testdatabase.h"

#include <QDialog>
#include <QMessageBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <iostream>
#include <memory>
#include <string>

OtherUser::OtherUser(const TestDatabase &database, int userId, const QString &login)
{
    // The child's error output goes to the test's own, which leaves standard output for answers
    // alone.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QCoreApplication::applicationFilePath(), {childFlag, database.databaseName()});
    // The first command doubles as a handshake: its answer comes only once the child has opened
    // the database.
    m_ready = m_process.waitForStarted(10000) && send(QString("user %1 %2").arg(userId).arg(login)) == "done";
}

OtherUser::~OtherUser()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // End of input makes the child's read loop stop, so it can leave normally; it is killed only
    // if that takes over ten seconds.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(10000))
        m_process.kill();
    m_process.waitForFinished(2000);
}

QString OtherUser::send(const QString &command, int timeoutMs)
{
    post(command);
    return answer(timeoutMs);
}

void OtherUser::post(const QString &command)
{
    m_process.write(command.toUtf8() + '\n');
    m_process.waitForBytesWritten(1000);
}

QString OtherUser::answer(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!m_process.canReadLine()) {
        if (m_process.state() == QProcess::NotRunning)
            return "no answer: the other user's process ended";
        if (clock.elapsed() > timeoutMs)
            return "no answer: none within the time";
        m_process.waitForReadyRead(100);
    }
    return QString::fromUtf8(m_process.readLine()).trimmed();
}

namespace {

// A form of text fields, as any of the program's forms saves.
class OtherForm : public FieldListWidget
{
public:
    OtherForm(const QString &table, const QStringList &fields) : FieldListWidget(table)
    {
        for (const QString &field : fields)
            addField(field, field, new StringFieldWidget);
    }
};

QString runWrite(const QString &verb, const QString &table, int id)
{
    RecordWrites writes(table, CurrentUser::id(), CurrentUser::login());
    RecordWrites::Outcome outcome = RecordWrites::Outcome::Failed;
    if (verb == "delete") {
        QList<int> missing;
        outcome = writes.remove({id}, &missing);
    } else if (verb == "tag") {
        outcome = writes.tag(id);
    } else {
        outcome = writes.untag(id);
    }
    switch (outcome) {
    case RecordWrites::Outcome::Done:
        return "done";
    case RecordWrites::Outcome::Missing:
        return "missing";
    case RecordWrites::Outcome::Unchanged:
        return "unchanged";
    case RecordWrites::Outcome::Locked:
    case RecordWrites::Outcome::Failed:
        break;
    }
    return "failed " + writes.lastError().text().simplified();
}

} // namespace

int OtherUser::childMain(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QString error;
    if (argc < 3 || !TestDatabase::attach(QString::fromLocal8Bit(argv[2]), &error)) {
        std::cerr << "other user: cannot open the database: " << error.toStdString() << std::endl;
        return 1;
    }
    // Every box a write raises is named in the answer, then closed.
    QStringList boxes;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&boxes] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || w->property("otherUserClosing").toBool())
            return;
        w->setProperty("otherUserClosing", true);
        auto *box = qobject_cast<QMessageBox *>(w);
        boxes << QString("%1: %2").arg(w->metaObject()->className(),
                                       box ? box->text() + " " + box->informativeText() : w->windowTitle());
        QTimer::singleShot(0, w, [w] {
            if (auto *dialog = qobject_cast<QDialog *>(w))
                dialog->reject();
        });
    });
    closer.start();

    std::unique_ptr<OtherForm> form;
    std::string line;
    while (std::getline(std::cin, line)) {
        const QString command = QString::fromStdString(line).trimmed();
        const QString verb = command.section(' ', 0, 0);
        QString answer = "done";
        if (verb == "user") {
            CurrentUser::set(command.section(' ', 1, 1).toInt(), command.section(' ', 2));
        } else if (verb == "open") {
            const QString table = command.section(' ', 1, 1);
            const QString id = command.section(' ', 2, 2);
            form = std::make_unique<OtherForm>(table, command.section(' ', 3).split(',', Qt::SkipEmptyParts));
            if (id == "new")
                form->load(SqlHelper::emptyRecord(table));
            else
                form->load(table, id.toInt());
        } else if (verb == "set" && form) {
            form->setFieldValue(command.section(' ', 1, 1), command.section(' ', 2));
        } else if (verb == "state" && form) {
            if (AbstractFieldWidget *field = form->fieldWidget(command.section(' ', 1, 1)))
                field->setState(command.section(' ', 2, 2).toInt());
        } else if (verb == "save" && form) {
            boxes.clear();
            if (form->save())
                answer = "saved " + form->record().value("id").toString();
            else
                answer = "refused " + boxes.join(" / ").simplified();
        } else if (verb == "delete" || verb == "tag" || verb == "untag") {
            answer = runWrite(verb, command.section(' ', 1, 1), command.section(' ', 2, 2).toInt());
        } else if (verb == "sql") {
            QSqlQuery query;
            if (!query.exec(command.section(' ', 1)))
                answer = "failed " + query.lastError().text().simplified();
        } else {
            answer = "unknown command: " + command;
        }
        std::cout << answer.toStdString() << std::endl;
    }
    form.reset();
    return 0;
}
