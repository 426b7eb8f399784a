#ifndef RECRUITMENTBUTTON_H
#define RECRUITMENTBUTTON_H

#include <QKeySequence>
#include <QPushButton>

#include <functional>

// Opens the recruitment view of the protocol a form shows or belongs to.
class RecruitmentButton : public QPushButton
{
    Q_OBJECT
public:
    // protocolId: the protocol at the time of the click; 0 for none yet.
    // The key works anywhere in parent.
    explicit RecruitmentButton(std::function<int()> protocolId, QWidget *parent = nullptr);

    // Ctrl+R, here and above the protocol list.
    static QKeySequence keys();
};

#endif // RECRUITMENTBUTTON_H
