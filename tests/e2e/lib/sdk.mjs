// The official MCP SDK, resolved from tests/e2e/node_modules (pinned by package-lock.json),
// in one place so that the tests and bench/ share the exact same client.
export { Client } from '@modelcontextprotocol/sdk/client/index.js';
export { StreamableHTTPClientTransport } from '@modelcontextprotocol/sdk/client/streamableHttp.js';
export { McpError, ErrorCode, LATEST_PROTOCOL_VERSION } from '@modelcontextprotocol/sdk/types.js';
