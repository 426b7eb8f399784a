#ifndef TYPEAHEAD_H
#define TYPEAHEAD_H

#include <QObject>

class QWidget;

// What the user types while the window waits for its server (a save, a
// reconnection and its notice) is kept: the keys go, in the order typed,
// to the field that had the focus, once no wait holds the window any more.
// Until then they are held, whether they reached the window or the notice
// in front of it, which has no use for them. Escape and Enter, Space on a
// button, and keys with Ctrl, Alt or Meta, are left to the window and its
// notice as ever: they give up, press a button, run a command.
class TypeAhead : public QObject
{
    Q_OBJECT
public:
    // While one lives, keys typed in window, or in the notices it holds,
    // are held. Holds nest; the keys go once the last one ends.
    class Hold
    {
    public:
        explicit Hold(QWidget *window);
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        bool m_active = false;
    };

    // Keys held for a field inside widget, not given to it yet: a form
    // whose save is done stays open for them.
    static bool pendingFor(const QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TypeAhead(QObject *parent = nullptr);
    static TypeAhead *instance();
    void giveBack();
};

#endif // TYPEAHEAD_H
