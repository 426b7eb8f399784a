#ifndef ABSTRACTSETTINGS_H
#define ABSTRACTSETTINGS_H

#include <QWidget>

// A page of settings: its owner calls load() before showing it and save()
// to write what it shows back to the settings store.
class AbstractSettings : public QWidget
{
    Q_OBJECT

public:
    explicit AbstractSettings(QWidget *parent = nullptr);

public slots:
    virtual void save() = 0;
    virtual void load() = 0;
};

#endif // ABSTRACTSETTINGS_H
