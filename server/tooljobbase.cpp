/*
 * Takes a tool call from its argument check to its single answer. start() either refuses or hands
 * over to doStart(), whose platform jobs report back through checkJobResult(). Success, failure
 * and cancellation all meet in end(), whose mEnded flag silences whatever still arrives before the
 * deferred deletion.
 */
#include "tooljobbase.h"

#include "corvelmcpprotocol_debug.h"

ToolJobBase::ToolJobBase(QObject *parent)
    : QObject(parent)
{ }

ToolJobBase::~ToolJobBase() = default;

void ToolJobBase::setToolCall(McpProtocolServerToolCall *call)
{
    mToolCall = call;
}

void ToolJobBase::setRunningJob(Desktop::Job *job)
{
    mRunningJob = job;
}

bool ToolJobBase::canStart()
{
    return !mToolCall.isNull();
}

QString ToolJobBase::invalidArgumentsText() const
{
    return tr("Invalid arguments");
}

void ToolJobBase::start()
{
    if (!canStart()) {
        qCWarning(CORVELMCPPROTOCOL_LOG) << metaObject()->className() << "can't start";
        // If the call is gone, this sends nothing but still schedules the deletion.
        finish(invalidArgumentsText(), true);
        return;
    }
    connect(mToolCall, &McpProtocolServerToolCall::cancelled, this, &ToolJobBase::slotCancelled);
    doStart();
}

void ToolJobBase::finish(const QString &text, bool isError)
{
    if (mEnded) {
        return;
    }
    if (mToolCall) {
        mToolCall->finishWithText(text, isError);
    }
    end();
}

void ToolJobBase::finishWithLines(const QStringList &lines, const QString &emptyText)
{
    if (lines.isEmpty()) {
        finish(emptyText, false);
        return;
    }
    finish(lines.join(u'\n'), false);
}

void ToolJobBase::launch(Desktop::Job *job)
{
    // Registered before it starts, so that slotCancelled() can find it from the first moment.
    setRunningJob(job);
    // Store jobs mostly start themselves from the event loop; the rest wait for this.
    if (!job->startsByItself()) {
        job->start();
    }
}

bool ToolJobBase::checkJobResult(Desktop::Job *job, const QString &message)
{
    // A result can still arrive between end() and the deletion; it must not reach the handler.
    if (mEnded) {
        return false;
    }
    if (!mToolCall) {
        end();
        return false;
    }
    if (job->error() == 0) {
        return true;
    }
    qCWarning(CORVELMCPPROTOCOL_LOG) << metaObject()->className() << "job failed:" << job->errorText();
    finish(message.arg(job->errorText()), true);
    return false;
}

void ToolJobBase::slotCancelled()
{
    if (mRunningJob) {
        mRunningJob->kill();
    }
    // A cancelled call gets no answer, so this bypasses finish().
    end();
}

void ToolJobBase::end()
{
    // Deferred, so that a job may end from inside a signal of its own platform job.
    mEnded = true;
    deleteLater();
}
