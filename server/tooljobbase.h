#pragma once

#include <desktop/desktopjob.h>
#include <mcpprotocol/mcpprotocolservertoolcall.h>

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <concepts>
#include <utility>

// Carries one tool call that needs asynchronous work until it is answered.
//
// A job is created by the tool's execute() with the call as its Qt parent, so it never
// outlives the call. start() runs it; it ends exactly once, by finish(), by a failed
// checkJobResult() or by the client's cancellation, and always deletes itself later from
// the event loop, so it may end from inside a handler of its own platform job.
//
// A tool's execute() reads its arguments, then:
//
//     auto *job = ToolJobBase::create<ContactSearchToolJob>(call);
//     job->setSearchString(*query);
//     job->start();
//
// and the job's doStart() runs its platform jobs with runJob():
//
//     runJob(new Corvel::ContactSearchJob(this), tr("Contact search failed: %1"),
//            [this](Corvel::ContactSearchJob *search) { finishWithLines(blocksOf(search->items()), tr("...")); });
class ToolJobBase : public QObject
{
    Q_OBJECT
public:
    explicit ToolJobBase(QObject *parent);
    ~ToolJobBase() override;

    // Makes a job of the given class for the call: a Qt child of the call that carries it.
    template<typename JobType>
    requires std::derived_from<JobType, ToolJobBase>
    static JobType *create(McpProtocolServerToolCall *call)
    {
        auto *job = new JobType(call);
        job->setToolCall(call);
        return job;
    }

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

    // Finishes successfully with the lines joined by line feeds, or with emptyText when
    // there are none (an empty result is an answer, not an error).
    void finishWithLines(const QStringList &lines, const QString &emptyText);

    // To be called first by every result handler. False when the job failed (the call is
    // then answered with message, %1 being the job's error text) or the call is gone.
    bool checkJobResult(Desktop::Job *job, const QString &message);

    // Runs one platform job for the call: registers it as the running job, starts it
    // unless it starts by itself, and, once it succeeded, hands it with its own type to
    // onSuccess. A failure ends the call with failureMessage (%1: the job's error text);
    // a call that went away ends the job silently. The job must be new and not yet
    // connected; onSuccess may run the next job or finish.
    template<typename PlatformJob, typename Handler>
    requires std::derived_from<PlatformJob, Desktop::Job> && std::invocable<Handler &, PlatformJob *>
    void runJob(PlatformJob *job, const QString &failureMessage, Handler onSuccess)
    {
        connect(job, &Desktop::Job::result, this,
                [this, failureMessage, onSuccess = std::move(onSuccess)](Desktop::Job *finished) mutable {
                    if (checkJobResult(finished, failureMessage)) {
                        onSuccess(static_cast<PlatformJob *>(finished));
                    }
                });
        launch(job);
    }

    QPointer<McpProtocolServerToolCall> mToolCall;
    QPointer<Desktop::Job> mRunningJob;

private:
    void launch(Desktop::Job *job);
    void slotCancelled();
    void end();

    bool mEnded = false;
};
