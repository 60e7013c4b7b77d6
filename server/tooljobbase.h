#pragma once

#include <QObject>
#include <QPointer>

class McpProtocolServerToolCall;
namespace Desktop
{
class Job;
}

// Carries one tool call that needs asynchronous work until it is answered.
//
// A job is created by the tool's execute() with the call as its Qt parent, so it never
// outlives the call. start() runs it; it ends exactly once, by finish(), by a failed
// checkJobResult() or by the client's cancellation, and always deletes itself later from
// the event loop, so it may end from inside a handler of its own platform job.
class ToolJobBase : public QObject
{
    Q_OBJECT
public:
    explicit ToolJobBase(QObject *parent);
    ~ToolJobBase() override;

    void setToolCall(McpProtocolServerToolCall *call);
    void start();

protected:
    // Argument checks of the tool; overrides call the base first. Default: the call lives.
    virtual bool canStart();
    virtual void doStart() = 0;
    virtual QString invalidArgumentsText() const;

    // Registers the platform job that runs now on the call's behalf, so that a
    // cancellation can stop it.
    void setRunningJob(Desktop::Job *job);

    // Sends the call's one answer (if the call still lives) and schedules deletion.
    void finish(const QString &text, bool isError);

    // To be called first by every result handler. False when the job failed (the call is
    // then answered with message, %1 being the job's error text) or the call is gone.
    bool checkJobResult(Desktop::Job *job, const QString &message);

    QPointer<McpProtocolServerToolCall> mToolCall;
    QPointer<Desktop::Job> mRunningJob;

private:
    void slotCancelled();
    void end();

    bool mEnded = false;
};
