#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QProcess>

// Waiting on a process that a test started. QProcess::waitForFinished() and
// waitForReadyRead() answer false when what they wait for has already happened while the
// test's event loop ran (a QSignalSpy::wait, a QTRY_ macro, a store job's result): the
// process was reaped, or its output was read into the buffer. These helpers look first.

// Whether the process has ended, by now or within timeoutMs; false also when it never
// started. Its exit status and code are then those of the end.
inline bool finishProcess(QProcess &process, int timeoutMs = 60000)
{
    if (process.state() == QProcess::NotRunning) {
        return process.error() != QProcess::FailedToStart;
    }
    return process.waitForFinished(timeoutMs) || process.state() == QProcess::NotRunning;
}

// The next line the process writes on its standard output, without the line break; a
// null array when it ends first or says nothing more within timeoutMs.
inline QByteArray readLineFrom(QProcess &process, int timeoutMs = 60000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!process.canReadLine()) {
        if (process.state() == QProcess::NotRunning || deadline.hasExpired()) {
            return QByteArray();
        }
        process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    QByteArray line = process.readLine();
    line.chop(1);
    return line;
}
