/*
 * Defines the library's logging category, which shows info messages and above.
 */
#include "mcpprotocollogging_p.h"

Q_LOGGING_CATEGORY(lcMcpProtocol, "lexigen.mcpprotocol", QtInfoMsg)
