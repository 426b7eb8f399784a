#include "typeahead.h"

#include "store/logging.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QList>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {

struct Key {
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool autoRepeat;
    int count;
};

// The window's thread only.
int depth = 0;
bool givingBackLater = false;
QPointer<QWidget> heldWindow;
QPointer<QWidget> target;
QList<Key> held;

// Typing, as opposed to a command: text, and the keys that edit it.
bool isTyping(const QKeyEvent *event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        break;
    }
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

// The widget window a key went to: the system hands it first to the
// window object, then Qt to the widget with the focus.
QWidget *windowOf(QObject *watched)
{
    if (auto *widget = qobject_cast<QWidget *>(watched))
        return widget->window();
    if (auto *window = qobject_cast<QWindow *>(watched)) {
        const QList<QWidget *> windows = QApplication::topLevelWidgets();
        for (QWidget *candidate : windows) {
            if (candidate->windowHandle() == window)
                return candidate;
        }
    }
    return nullptr;
}

// The held window, or a window in front of it (its notice).
bool isHeld(QWidget *window)
{
    for (; window; window = window->parentWidget() ? window->parentWidget()->window() : nullptr) {
        if (window == heldWindow)
            return true;
    }
    return false;
}

} // namespace

TypeAhead::TypeAhead(QObject *parent) : QObject(parent)
{ }

TypeAhead *TypeAhead::instance()
{
    static QPointer<TypeAhead> filter;
    if (!filter)
        filter = new TypeAhead(QCoreApplication::instance());
    return filter;
}

TypeAhead::Hold::Hold(QWidget *window)
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread())
        return;
    if (!window)
        window = QApplication::activeWindow();
    if (!window)
        return;
    m_active = true;
    if (depth++ == 0) {
        heldWindow = window->window();
        // Keys held already go where they were meant for.
        if (held.isEmpty()) {
            QWidget *focus = QApplication::focusWidget();
            target = focus && focus->window() == heldWindow ? focus : heldWindow->focusWidget();
        }
    }
    // Asked first, before the window's own hold of its input, which would
    // drop the keys.
    app->installEventFilter(instance());
}

TypeAhead::Hold::~Hold()
{
    if (!m_active || --depth > 0)
        return;
    QCoreApplication::instance()->removeEventFilter(instance());
    // Once what waited has shown its outcome: the caller goes on first.
    if (!held.isEmpty() && !givingBackLater) {
        givingBackLater = true;
        QMetaObject::invokeMethod(instance(), &TypeAhead::giveBack, Qt::QueuedConnection);
    }
}

bool TypeAhead::pendingFor(const QWidget *widget)
{
    return !held.isEmpty() && target && widget && (widget == target || widget->isAncestorOf(target));
}

bool TypeAhead::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    QWidget *window = windowOf(watched);
    if (depth == 0 || !target || !isTyping(key) || !isHeld(window))
        return false;
    // Space on a button (a notice's, once it offers to give up) presses it.
    auto *receiver = qobject_cast<QWidget *>(watched);
    if (!receiver && window)
        receiver = window->focusWidget();
    if (key->key() == Qt::Key_Space && qobject_cast<QAbstractButton *>(receiver))
        return false;
    held.append({key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count()});
    return true;
}

void TypeAhead::giveBack()
{
    givingBackLater = false;
    // Another wait began meanwhile: its end gives them.
    if (depth > 0)
        return;
    const QList<Key> keys = std::exchange(held, {});
    QWidget *receiver = target;
    if (!receiver) {
        qCWarning(connectionLog) << keys.size() << "keys typed during a wait had no field left to go to";
        return;
    }
    for (const Key &key : keys) {
        QKeyEvent event(key.type, key.key, key.modifiers, key.text, key.autoRepeat, ushort(key.count));
        QCoreApplication::sendEvent(receiver, &event);
    }
}
