#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

// Waiting on another process from a test: a helper program, a D-Bus peer, the bus daemon.
//
// QProcess::waitForStarted(), waitForFinished() and waitForReadyRead() answer false when
// what they wait for has already happened while the test's event loop ran (a QSignalSpy
// wait, a QTRY_ macro, a store job's result): the process was reaped, or its output was
// read into the buffer. These helpers look first, then wait.
namespace TestProcess
{
// How long a test waits for another process before it calls the wait failed. Generous: a
// machine that runs sanitizer builds of many tests at once is slow, and a good run never
// waits that long. QTRY_ macros that wait on another process take it too (they wait three
// times as long before they fail, so it stays well inside a test's time limit).
inline constexpr int TimeoutMs = 30000;

// Starts the program and waits until it runs (or has run already); false when it could
// not be started.
inline bool start(QProcess &process, const QString &program, const QStringList &arguments = {},
                  int timeoutMs = 2 * TimeoutMs)
{
    process.start(program, arguments);
    if (process.waitForStarted(timeoutMs)) {
        return true;
    }
    // Started and ended already, or not started (yet).
    return process.state() == QProcess::NotRunning && process.error() != QProcess::FailedToStart;
}

// Whether the process has ended, by now or within timeoutMs; false also when it never
// started. Its exit status and code are then those of the end.
inline bool finish(QProcess &process, int timeoutMs = 2 * TimeoutMs)
{
    if (process.state() == QProcess::NotRunning) {
        return process.error() != QProcess::FailedToStart;
    }
    return process.waitForFinished(timeoutMs) || process.state() == QProcess::NotRunning;
}

// Ends the process if it still runs: SIGTERM, then SIGKILL when it does not go in time.
inline void stop(QProcess &process, int timeoutMs = TimeoutMs)
{
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!finish(process, timeoutMs)) {
        process.kill();
        finish(process, timeoutMs);
    }
}

// The next line the process writes on its standard output, without the line break; a
// null array when it ends first or says nothing more within timeoutMs.
inline QByteArray readLine(QProcess &process, int timeoutMs = TimeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!process.canReadLine()) {
        // A process that has ended has handed over all it wrote.
        if (process.state() == QProcess::NotRunning || deadline.hasExpired()) {
            return QByteArray();
        }
        process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    QByteArray line = process.readLine();
    line.chop(1);
    return line;
}
} // namespace TestProcess
