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
//   response under way is closed. A request's head (request line and header fields) must
//   arrive within headerTimeout of its first byte, the whole request within requestTimeout
//   (a slow trickle is answered 408 and closed). A connection whose response is still
//   pending (a tool call waiting for the user) is never closed for that.
// - At most maxConnections connections are open. A new one beyond that takes the place of
//   the open connection that has waited longest without a request under way (idle, or
//   still sending a request's head); when every connection is at work, the new one is
//   answered 503 and closed.
// - At most maxSessions sessions live; a new one then replaces the least recently used
//   session that is not at work: one without calls in flight and without a tool call
//   started within sessionWorkingTime. When all are at work, it is refused (503).
//   A session without calls in flight that sees no request for sessionIdleTimeout ends;
//   its id then answers 404 and the client starts a new session.
// - A session has at most maxPendingCallsPerSession tool calls in flight; more are
//   answered with a JSON-RPC error.
// - Answers that come within streamDelay of the request still go out as one JSON body;
//   a request whose answers take longer gets an event stream, whose head goes out then.
// - Once no tool call has been in flight for settleDelay after some were, a burst of calls
//   is over: the manager emits callsSettled() and the heap's free memory goes back to the
//   system.
struct McpProtocolServerLimits
{
    qint64 maxBodySize = 4 * 1024 * 1024;
    qint64 maxHeaderSize = 64 * 1024;
    std::chrono::milliseconds idleTimeout{std::chrono::seconds(30)};
    std::chrono::milliseconds headerTimeout{std::chrono::seconds(5)};
    std::chrono::milliseconds requestTimeout{std::chrono::seconds(30)};
    int maxConnections = 64;
    int maxSessions = 32;
    std::chrono::milliseconds sessionWorkingTime{std::chrono::minutes(5)};
    std::chrono::milliseconds sessionIdleTimeout{std::chrono::hours(1)};
    int maxPendingCallsPerSession = 32;
    std::chrono::milliseconds streamDelay{std::chrono::seconds(1)};
    std::chrono::milliseconds settleDelay{std::chrono::seconds(2)};

    bool operator==(const McpProtocolServerLimits &other) const = default;
};
