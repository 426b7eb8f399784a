/*
 * Sets the allocator before Qt exists, then runs the program.
 */
#include "app/allocatorsettings.h"
#include "app/startup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    AllocatorSettings::apply();
    QApplication app(argc, argv);
    return runCardine(app);
}
