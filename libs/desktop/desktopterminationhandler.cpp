/*
 * Carries termination signals from signal context into the event loop through a socket pair. The
 * handler writes the signal number as one byte, a notifier wakes on the other end, and
 * readSignal() announces the signal and asks the application to quit. The sockets and the saved
 * handlers are file-wide because a plain signal handler receives no object pointer.
 */
#include "desktopterminationhandler.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcDesktopTermination, "corvel.desktop.termination", QtInfoMsg)

namespace
{
// A signal handler may do almost nothing: it writes the signal number into a socket whose
// other end the event loop watches.
int sSignalSockets[2] = {-1, -1};
struct sigaction sPreviousTerm = {};
struct sigaction sPreviousInt = {};

void writeSignal(int signalNumber)
{
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // The socket is non-blocking, so a full buffer drops the byte instead of hanging the handler;
    // bytes already queued still request the quit.
    [[maybe_unused]] const ssize_t written = ::write(sSignalSockets[1], &byte, 1);
}

void install(int signalNumber, struct sigaction *previous)
{
    struct sigaction action = {};
    action.sa_handler = writeSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signalNumber, &action, previous);
}
} // namespace

namespace Desktop
{
TerminationHandler::TerminationHandler(QObject *parent)
    : QObject(parent)
{
    // A descriptor other than -1 marks the pair as in use, and a further object then installs
    // nothing.
    if (sSignalSockets[0] != -1) {
        qCWarning(lcDesktopTermination) << "A termination handler is already installed";
        return;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, sSignalSockets) != 0) {
        qCWarning(lcDesktopTermination) << "Cannot watch termination signals:" << qt_error_string(errno);
        sSignalSockets[0] = sSignalSockets[1] = -1;
        return;
    }
    auto *notifier = new QSocketNotifier(sSignalSockets[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &TerminationHandler::readSignal);
    // Handlers come last, when the sockets they write to and the notifier that reads them are
    // ready.
    install(SIGTERM, &sPreviousTerm);
    install(SIGINT, &sPreviousInt);
}

TerminationHandler::~TerminationHandler()
{
    if (sSignalSockets[0] == -1) {
        return;
    }
    // The previous handlers return before the sockets close, so that no later signal writes to a
    // closed or reused descriptor.
    sigaction(SIGTERM, &sPreviousTerm, nullptr);
    sigaction(SIGINT, &sPreviousInt, nullptr);
    ::close(sSignalSockets[0]);
    ::close(sSignalSockets[1]);
    sSignalSockets[0] = sSignalSockets[1] = -1;
}

void TerminationHandler::readSignal()
{
    unsigned char byte = 0;
    // Reads until the socket is empty, which ends the loop only because the descriptor is
    // non-blocking. Two queued signals give two emissions.
    while (::read(sSignalSockets[0], &byte, 1) == 1) {
        qCInfo(lcDesktopTermination) << "Stopping on signal" << int(byte);
        Q_EMIT terminationRequested(int(byte));
        QCoreApplication::quit();
    }
}
} // namespace Desktop
