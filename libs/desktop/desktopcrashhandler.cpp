/*
 * Prepares a message prefix and registers one handler for five fatal signals. On a crash that
 * handler writes the prefix, the signal's description and a newline straight to standard error,
 * then raises the signal again. The prefix buffer links the two phases, so it is filled before the
 * first sigaction call.
 */
#include "desktopcrashhandler.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#if !defined(__SANITIZE_ADDRESS__)
namespace
{
// Filled before any handler can run: a signal handler may not allocate.
char sMessagePrefix[256];

void writeAll(const char *text)
{
    size_t left = std::strlen(text);
    // A write may be partial: if 5 of 12 bytes go out, the pointer advances by 5 and 7 remain. An
    // error or zero result ends the loop rather than spinning in a crashing process.
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, text, left);
        if (written <= 0) {
            return;
        }
        text += written;
        left -= size_t(written);
    }
}

const char *signalName(int signalNumber)
{
    switch (signalNumber) {
    case SIGSEGV:
        return "segmentation fault";
    case SIGBUS:
        return "bus error";
    case SIGFPE:
        return "arithmetic exception";
    case SIGILL:
        return "illegal instruction";
    case SIGABRT:
        return "aborted";
    }
    return "fatal signal";
}

void handleFatalSignal(int signalNumber)
{
    writeAll(sMessagePrefix);
    writeAll(signalName(signalNumber));
    writeAll("\n");
    // The handler was reset on entry (SA_RESETHAND): the signal now takes its default course.
    std::raise(signalNumber);
}
} // namespace

#endif

void Desktop::installCrashHandler()
{
#if !defined(__SANITIZE_ADDRESS__)
    const QByteArray name = QCoreApplication::applicationName().toLocal8Bit();
    std::snprintf(sMessagePrefix, sizeof(sMessagePrefix),
                  "%s crashed: ", name.isEmpty() ? "program" : name.constData());
    for (const int signalNumber : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        struct sigaction action = {};
        action.sa_handler = handleFatalSignal;
        sigemptyset(&action.sa_mask);
        // Without SA_NODEFER the signal stays blocked while its handler runs, so the one raised
        // there is delivered once the handler returns.
        action.sa_flags = SA_RESETHAND;
        sigaction(signalNumber, &action, nullptr);
    }
#endif
}
