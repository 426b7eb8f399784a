#include "abstractsettings.h"

AbstractSettings::AbstractSettings(QWidget *parent) : QWidget(parent)
{ }
