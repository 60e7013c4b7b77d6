#pragma once

#include <QObject>
#include <QString>

namespace Desktop
{
// The base of every asynchronous platform operation (store jobs and the like).
//
// A job emits `result` exactly once, with error() 0 on success or a non-zero code and an
// errorText() otherwise, and then deletes itself with deleteLater(). kill() stops it
// quietly: no `result`, and the job is deleted later. Subclasses report their outcome
// through setError()/setErrorText() and emitResult(); they never delete themselves.
class Job : public QObject
{
    Q_OBJECT
public:
    enum Error {
        NoError = 0,
        KilledJobError = 1,
        UserDefinedError = 100,
    };

    explicit Job(QObject *parent = nullptr);
    ~Job() override;

    int error() const;
    QString errorText() const;
    // The error text, or an empty string on success (convenience for messages).
    QString errorString() const;

    bool isFinished() const;

    // Starts the job. Jobs that start by themselves call it from their constructor through
    // startLater(); the rest are started by their caller. Starting twice does nothing.
    void start();
    // True for jobs that start themselves from the event loop (they called startLater()
    // when they were made); the others wait for their caller's start().
    bool startsByItself() const;

    // Stops the job without emitting `result`; it is deleted later from the event loop.
    // Returns false if the job had already finished.
    bool kill();

Q_SIGNALS:
    // Emitted once when the job ends (not when it is killed).
    void result(Desktop::Job *job);

protected:
    // Does the work; ends, now or later, with emitResult().
    virtual void doStart() = 0;
    // Called by kill() before the job goes away: stop pending work. Default: nothing.
    virtual void doKill();

    // Schedules start() for when control returns to the event loop.
    void startLater();

    void setError(int error);
    void setErrorText(const QString &text);
    // Emits `result` (at most once) and schedules deletion.
    void emitResult();

private:
    int mError = NoError;
    QString mErrorText;
    bool mStarted = false;
    bool mFinished = false;
    bool mStartsByItself = false;
};
} // namespace Desktop
