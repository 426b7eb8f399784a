#ifndef GUITEST_H
#define GUITEST_H

// Helpers for the widget tests of the login phase: a private settings
// store, a driver for the modal dialogs a test opens, and a watch on where
// a typed password could leak to.

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QMessageBox>
#include <QMutex>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>

// The folder the settings store lives in for this test run.
inline QString settingsSandboxPath()
{
    static QTemporaryDir dir(QDir::tempPath() + "/cardine-settings-XXXXXX");
    return dir.path();
}

// Points every QSettings of the process at the sandbox, so no test reads or
// writes the real user's store. Register it with
// Q_CONSTRUCTOR_FUNCTION(sandboxSettings) so it runs before the application
// object exists. The INI format is forced because Windows ignores the path
// of its native format.
inline void sandboxSettings()
{
    const QString path = settingsSandboxPath();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path));
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, path);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, path);
}

inline void storeServer(const QString &driver, const QString &host, const QString &databaseName)
{
    QSettings settings;
    settings.setValue("server/driver", driver);
    settings.setValue("server/host", host);
    settings.setValue("server/databaseName", databaseName);
}

// Acts on the modal dialogs a test opens, one step per dialog, in order.
// Each step waits for the active modal widget to match and then runs its
// action from inside that widget's event loop. Once the steps are used up,
// any further modal widget is recorded as unexpected and rejected, so a
// faulty loop ends the test instead of hanging it.
class ModalScript : public QObject
{
public:
    using Match = std::function<bool(QWidget *)>;
    using Action = std::function<void(QWidget *)>;

    explicit ModalScript(QObject *parent = nullptr) : QObject(parent)
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &ModalScript::poll);
        m_timer.start();
        m_clock.start();
    }

    ModalScript &then(const QString &what, Match match, Action action)
    {
        m_steps.append({what, std::move(match), std::move(action)});
        return *this;
    }

    bool done() const { return m_steps.isEmpty() && m_failure.isEmpty(); }
    // What went wrong, for QVERIFY2.
    QString report() const
    {
        QStringList lines;
        if (!m_failure.isEmpty())
            lines << m_failure;
        if (!m_steps.isEmpty())
            lines << "still waiting for: " + m_steps.first().what;
        if (!m_unexpected.isEmpty())
            lines << "unexpected: " + m_unexpected.join(", ");
        return lines.join("; ");
    }
    QStringList unexpected() const { return m_unexpected; }

    static QString describe(QWidget *w)
    {
        if (auto *box = qobject_cast<QMessageBox *>(w))
            return QString("message box \"%1\"").arg(box->text());
        return QString("%1 \"%2\"").arg(w->metaObject()->className(), w->windowTitle());
    }

private:
    struct Step {
        QString what;
        Match match;
        Action action;
    };

    void poll()
    {
        if (m_busy)
            return;
        QWidget *w = QApplication::activeModalWidget();
        // A widget already told to close is gone at the next event: seeing
        // it again in between is no new dialog.
        // The program's own notices of a wait come and go by themselves.
        if (!w || !w->isVisible() || w->property(closingProperty).toBool() || w->property("cardineWaitNotice").toBool())
            return;
        if (m_steps.isEmpty()) {
            if (m_unexpected.size() > 20)
                qFatal("modal dialogs keep coming: %s", qPrintable(m_unexpected.join(", ")));
            m_unexpected << describe(w);
            close(w);
            return;
        }
        if (!m_steps.first().match(w)) {
            if (m_clock.elapsed() > 10000) {
                m_failure = QString("gave up waiting for %1 over %2").arg(m_steps.first().what, describe(w));
                m_steps.clear();
            }
            return;
        }
        const Step step = m_steps.takeFirst();
        m_clock.restart();
        // Act from a fresh event so that a dialog the action opens runs its
        // loop outside this timer, which keeps polling from inside it.
        m_busy = true;
        QPointer<QWidget> guard(w);
        QTimer::singleShot(0, this, [this, step, guard] {
            m_busy = false;
            if (guard)
                step.action(guard);
        });
    }

public:
    // A modal widget that a step acted on and that stays up for a while
    // (a progress notice): not a new dialog when seen again.
    static void keep(QWidget *w) { w->setProperty(closingProperty, true); }

    // Ends a modal widget from a fresh event.
    static void close(QWidget *w)
    {
        w->setProperty(closingProperty, true);
        QPointer<QWidget> guard(w);
        QTimer::singleShot(0, w, [guard] {
            if (auto *dialog = qobject_cast<QDialog *>(guard.data()))
                dialog->reject();
            else if (guard)
                guard->close();
        });
    }

private:
    static constexpr const char *closingProperty = "modalScriptClosing";
    QTimer m_timer;
    QElapsedTimer m_clock;
    QList<Step> m_steps;
    QStringList m_unexpected;
    QString m_failure;
    bool m_busy = false;
};

inline ModalScript::Match anyMessageBox()
{
    return [](QWidget *w) { return qobject_cast<QMessageBox *>(w) != nullptr; };
}

// What a box said, its text and what it adds, then closed.
inline ModalScript::Action readAndClose(QString *said)
{
    return [said](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        *said = box ? box->text() + ' ' + box->informativeText() : w->windowTitle();
        ModalScript::close(w);
    };
}

inline ModalScript::Match messageBoxWithText(const QString &text)
{
    return [text](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        return box && box->text() == text;
    };
}

// A dialog that holds a widget of type T, or is one.
template <typename T> ModalScript::Match dialogWith()
{
    return [](QWidget *w) { return qobject_cast<T *>(w) || w->findChild<T *>(); };
}

// Collects every debug, warning and critical line while it lives and tells
// whether a secret shows in them or in any file of the settings sandbox.
class LeakWatch
{
public:
    LeakWatch()
    {
        s_lines().clear();
        previous() = qInstallMessageHandler(&LeakWatch::handler);
    }
    ~LeakWatch() { qInstallMessageHandler(previous()); }

    static QStringList lines()
    {
        QMutexLocker lock(&s_mutex());
        return s_lines();
    }

    // Where the secret shows, empty when nowhere.
    static QStringList placesShowing(const QString &secret)
    {
        QStringList places;
        for (const QString &line : lines()) {
            if (line.contains(secret))
                places << "debug line: " + line;
        }
        QSettings settings;
        settings.sync();
        for (const QString &key : settings.allKeys()) {
            if (settings.value(key).toString().contains(secret))
                places << "setting " + key;
        }
        QDirIterator it(settingsSandboxPath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(secret.toUtf8()))
                places << "file " + path;
        }
        return places;
    }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        {
            QMutexLocker lock(&s_mutex());
            s_lines() << message;
        }
        if (previous())
            previous()(type, context, message);
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static QStringList &s_lines()
    {
        static QStringList lines;
        return lines;
    }
    static QMutex &s_mutex()
    {
        static QMutex mutex;
        return mutex;
    }
};

#endif // GUITEST_H
