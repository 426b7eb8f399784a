#ifndef FILEWAITNOTICE_H
#define FILEWAITNOTICE_H

#include "waitnotice.h"

// Shown while the database file is locked by another program (a copy being
// made, another tool writing).
class FileWaitNotice : public WaitNotice
{
    Q_OBJECT
public:
    explicit FileWaitNotice(QWidget *parent);
};

#endif // FILEWAITNOTICE_H
