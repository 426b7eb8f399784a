#ifndef STARTUP_H
#define STARTUP_H

class QApplication;

// The identity under which the settings store keeps the server settings.
void setApplicationIdentity();

// Makes the login's person the current user (UserDirectory::identify),
// saying once when tags and history go under user 1 instead.
void identifyUser();

// Sets the identity, asks for the login and, once the database is open,
// runs the main window until the last window closes. Returns the exit code:
// 0 when the login is abandoned, else the event loop's result.
int runCardine(QApplication &app);

#endif // STARTUP_H
