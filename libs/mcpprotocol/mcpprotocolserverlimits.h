#pragma once

#include <QtGlobal>

#include <chrono>

// Bounds that keep one client from taking the server's memory, connections or event loop.
// The defaults suit a desktop service; tests shorten the times.
//
// - A request body over maxBodySize is answered 413 (as soon as Content-Length announces
//   it, or once that many bytes arrived), a header block over maxHeaderSize 431; either
//   connection is then closed.
// - A connection that sends nothing for idleTimeout while it has no request and no
//   response under way is closed. A request must arrive completely within requestTimeout
//   of its first byte (a slow trickle is answered 408 and closed). A connection whose
//   response is still pending (a tool call waiting for the user) is never closed for that.
// - At most maxConnections connections are open; further ones are closed at once.
// - At most maxSessions sessions live; a new one then replaces the least recently used
//   session without calls in flight, or is refused (503) when all have calls in flight.
//   A session without calls in flight that sees no request for sessionIdleTimeout ends;
//   its id then answers 404 and the client starts a new session.
// - A session has at most maxPendingCallsPerSession tool calls in flight; more are
//   answered with a JSON-RPC error.
struct McpProtocolServerLimits
{
    qint64 maxBodySize = 4 * 1024 * 1024;
    qint64 maxHeaderSize = 64 * 1024;
    std::chrono::milliseconds idleTimeout{std::chrono::seconds(30)};
    std::chrono::milliseconds requestTimeout{std::chrono::seconds(30)};
    int maxConnections = 64;
    int maxSessions = 32;
    std::chrono::milliseconds sessionIdleTimeout{std::chrono::hours(1)};
    int maxPendingCallsPerSession = 32;

    bool operator==(const McpProtocolServerLimits &other) const = default;
};
