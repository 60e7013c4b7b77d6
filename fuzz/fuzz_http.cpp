// The MCP endpoint on arbitrary bytes from one client connection: the real HTTP transport
// and protocol object with the test tools, listening on loopback. Each input is sent as it
// is on a new connection, which is closed once the server has answered or fallen quiet. The text @SESSION@ in an input
// stands for the id of a live session, so that inputs reach the methods that need one.
#include "mcptesttools.h"

#include <mcpprotocol/mcpprotocolimplementation.h>
#include <mcpprotocol/mcpprotocolserverlimits.h>
#include <mcpprotocol/mcpprotocolserverprotocolmanager.h>
#include <mcpprotocol/mcpprotocolsettings.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QUrl>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{
QCoreApplication *app = nullptr;
McpProtocolServerProtocolManager *manager = nullptr;
QByteArray sessionId;
unsigned inputsSinceSession = 0;
bool printAnswers = false;

// How long a connection may stay without a byte either way before the input counts as
// answered: the server answers at once, from the event loop; a slower tool call is left to
// answer a client that has gone.
constexpr int QuietMs = 10;
// How long the fuzzer's own requests may take on a loaded machine.
constexpr int AnswerDeadlineMs = 30000;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "fuzz_http: %s\n", what);
    std::abort();
}

// Sends `request` on a new connection and returns what the server answered by the time it
// closed the connection or fell quiet; then closes the connection, whether the server is
// done with it or not (a tool call may still run: its answer then finds the client gone).
// The server runs on this thread: the event loop turns between every step.
// With `complete`, waits (up to a generous deadline) until it says the answer is whole.
QByteArray exchange(const QByteArray &request, bool (*complete)(const QByteArray &) = nullptr)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        fail("no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(manager->serverPort());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) < 0 && errno != EINPROGRESS)
        fail("cannot connect");

    QByteArray answer;
    qsizetype sent = 0;
    QDeadlineTimer quiet(QuietMs);
    const QDeadlineTimer deadline(AnswerDeadlineMs);
    for (;;) {
        const bool sending = sent < request.size();
        pollfd p{fd, short(POLLIN | (sending ? POLLOUT : 0)), 0};
        ::poll(&p, 1, 1);
        if (sending && (p.revents & POLLOUT)) {
            const ssize_t n = ::send(fd, request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
            if (n > 0) {
                sent += n;
                quiet.setRemainingTime(QuietMs);
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                sent = request.size(); // the server closed the connection: read what it said
            }
        }
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[16384];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                answer.append(buffer, n);
                quiet.setRemainingTime(QuietMs);
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                break;
            }
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (complete ? complete(answer) || deadline.hasExpired() : quiet.hasExpired())
            break;
    }
    ::close(fd);
    return answer;
}

// A new shared session; false when the server refused one (inputs may have filled every
// session with calls that never end, which the server then answers 503).
bool openSession()
{
    const QByteArray body = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18",)"
                            R"("capabilities":{},"clientInfo":{"name":"fuzz","version":"1"}}})";
    const QByteArray answer = exchange("POST /mcp HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                       "Content-Type: application/json\r\n"
                                       "Accept: application/json, text/event-stream\r\n"
                                       "Content-Length: " +
                                           QByteArray::number(body.size()) + "\r\n\r\n" + body,
                                       // The session id is in the head, which is all this needs.
                                       [](const QByteArray &sofar) { return sofar.contains("\r\n\r\n"); });
    const QByteArray lower = answer.toLower();
    const qsizetype at = lower.indexOf("mcp-session-id:");
    inputsSinceSession = 0;
    if (at < 0)
        return false;
    const qsizetype end = answer.indexOf("\r\n", at);
    sessionId = answer.mid(at + 15, end - at - 15).trimmed();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    app = new QCoreApplication(*argc, *argv);
    printAnswers = qEnvironmentVariableIsSet("CORVEL_FUZZ_HTTP_PRINT");
    // Every session and refusal would be logged: millions of lines in a long run.
    if (!printAnswers)
        QLoggingCategory::setFilterRules(u"lexigen.*.info=false\nlexigen.*.debug=false\nlexigen.*.warning=false"_s);
    manager = new McpProtocolServerProtocolManager(McpProtocolServerProtocolManager::TransportType::StreamableHttp);
    McpProtocolImplementation info;
    info.setName(u"fuzz"_s);
    info.setVersion(u"1"_s);
    manager->setServerInfo(info);
    manager->setInstructions(u"Fuzzing."_s);
    manager->setToolsPageSize(2);
    manager->addTool(std::make_unique<EchoTool>());
    manager->addTool(std::make_unique<SlowTool>());
    manager->addTool(std::make_unique<ErrorTool>());

    // Short request times, so that a request the input leaves unfinished ends quickly.
    McpProtocolServerLimits limits;
    limits.idleTimeout = std::chrono::seconds(2);
    limits.requestTimeout = std::chrono::seconds(2);
    manager->setLimits(limits);

    McpProtocolSettings settings;
    settings.setServerUrl(QUrl(u"http://127.0.0.1:0/mcp"_s));
    manager->setSettings(settings);
    if (!manager->start())
        fail("cannot listen");
    if (!openSession())
        fail("initialize gave no session");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Inputs may open sessions of their own and push the shared one out.
    if (++inputsSinceSession > 200)
        openSession();
    QByteArray request(reinterpret_cast<const char *>(data), qsizetype(size));
    request.replace("@SESSION@", sessionId);
    const QByteArray answer = exchange(request);
    // To see what an input gets: CORVEL_FUZZ_HTTP_PRINT=1 fuzz_http input...
    if (printAnswers)
        std::fprintf(stderr, "%s\n----\n", answer.constData());
    // An input that ended the shared session (DELETE) would leave the next ones without.
    if (request.contains("DELETE"))
        openSession();
    return 0;
}
