/*
 * Defines the exchange interface's virtual destructor outside the class, with default cleanup.
 */
#include "mcpprotocolexchange_p.h"

McpProtocolExchange::~McpProtocolExchange() = default;
