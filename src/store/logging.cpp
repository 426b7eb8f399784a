#include "logging.h"

Q_LOGGING_CATEGORY(storeLog, "cardine.store", QtWarningMsg)
Q_LOGGING_CATEGORY(listLog, "cardine.list", QtWarningMsg)
Q_LOGGING_CATEGORY(fieldsLog, "cardine.fields", QtWarningMsg)
Q_LOGGING_CATEGORY(connectionLog, "cardine.connection", QtWarningMsg)
Q_LOGGING_CATEGORY(browseLog, "cardine.browse", QtWarningMsg)
