/*
 * Defines the logging category, with debug messages off by default.
 */
#include "corvelmcpprotocol_debug.h"

Q_LOGGING_CATEGORY(CORVELMCPPROTOCOL_LOG, "org.veltra.corvelmcpprotocol", QtInfoMsg)
