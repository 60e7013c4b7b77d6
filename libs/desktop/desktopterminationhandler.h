#pragma once

#include <QObject>

namespace Desktop
{
// Turns SIGTERM and SIGINT into QCoreApplication::quit(), so that a stopped service
// leaves its event loop and cleans up (open stores are closed, sockets released) instead
// of dying where it stands. Create it once, after the application object; it restores the
// previous handlers when destroyed.
class TerminationHandler : public QObject
{
    Q_OBJECT
public:
    explicit TerminationHandler(QObject *parent = nullptr);
    ~TerminationHandler() override;

Q_SIGNALS:
    // Emitted from the event loop, before the application is asked to quit.
    void terminationRequested(int signalNumber);

private:
    void readSignal();
};
} // namespace Desktop
