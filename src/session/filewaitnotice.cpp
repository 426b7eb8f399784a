#include "filewaitnotice.h"

FileWaitNotice::FileWaitNotice(QWidget *parent)
    : WaitNotice(parent, "fileWaitNotice", tr("Fichier occupé"),
                 tr("Le fichier est en cours d'écriture par un autre programme… (%1 s)\nCe qui a été saisi est gardé."))
{ }
