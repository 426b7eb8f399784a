#ifndef LOGGING_H
#define LOGGING_H

#include <QLoggingCategory>

// What each room reports for a developer, silent unless asked for:
// QT_LOGGING_RULES="cardine.*.debug=true" shows all of it.
Q_DECLARE_LOGGING_CATEGORY(storeLog)
Q_DECLARE_LOGGING_CATEGORY(listLog)
Q_DECLARE_LOGGING_CATEGORY(fieldsLog)
Q_DECLARE_LOGGING_CATEGORY(connectionLog)
Q_DECLARE_LOGGING_CATEGORY(browseLog)

#endif // LOGGING_H
