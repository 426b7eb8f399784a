#ifndef RECONNECTNOTICE_H
#define RECONNECTNOTICE_H

#include "waitnotice.h"

// Shown while no server of the list takes the session back: a failover in
// progress, a server restarting.
class ReconnectNotice : public WaitNotice
{
    Q_OBJECT
public:
    explicit ReconnectNotice(QWidget *parent);
};

#endif // RECONNECTNOTICE_H
