#include "reconnectnotice.h"

ReconnectNotice::ReconnectNotice(QWidget *parent)
    : WaitNotice(parent, "reconnectNotice", tr("Connexion"),
                 tr("Reconnexion au serveur… (%1 s)\nCe qui a été saisi est gardé."))
{ }
