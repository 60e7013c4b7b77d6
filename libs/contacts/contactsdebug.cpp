/*
 * Defines a logging category that by default passes warnings and anything worse.
 */
#include "contactsdebug_p.h"

Q_LOGGING_CATEGORY(lcContacts, "corvel.contacts", QtWarningMsg)
