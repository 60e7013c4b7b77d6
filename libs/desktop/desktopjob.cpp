#include "desktopjob.h"

#include <QLoggingCategory>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcDesktopJob, "corvel.desktop.job", QtInfoMsg)

namespace Desktop
{
Job::Job(QObject *parent)
    : QObject(parent)
{ }

Job::~Job() = default;

int Job::error() const
{
    return mError;
}

QString Job::errorText() const
{
    return mErrorText;
}

QString Job::errorString() const
{
    if (mError == NoError) {
        return {};
    }
    if (!mErrorText.isEmpty()) {
        return mErrorText;
    }
    // A job that set only a code still owes the caller something readable.
    if (mError == KilledJobError) {
        return u"The operation was cancelled."_s;
    }
    return u"The operation failed (error %1)."_s.arg(mError);
}

bool Job::isFinished() const
{
    return mFinished;
}

void Job::start()
{
    // A job killed before it started must never do its work: kill() marks it finished.
    if (mStarted || mFinished) {
        return;
    }
    mStarted = true;
    doStart();
}

bool Job::kill()
{
    if (mFinished) {
        return false;
    }
    // Mark the job finished before doKill() so that an emitResult() reached from inside
    // the subclass' cleanup stays quiet.
    mFinished = true;
    mError = KilledJobError;
    doKill();
    qCDebug(lcDesktopJob) << "killed" << this;
    // deleteLater, never delete: kill() is often called from a slot of this very job.
    deleteLater();
    return true;
}

void Job::doKill() { }

bool Job::startsByItself() const
{
    return mStartsByItself;
}

void Job::startLater()
{
    mStartsByItself = true;
    // The context object drops the queued call if the job is deleted first.
    QMetaObject::invokeMethod(this, &Job::start, Qt::QueuedConnection);
}

void Job::setError(int error)
{
    mError = error;
}

void Job::setErrorText(const QString &text)
{
    mErrorText = text;
}

void Job::emitResult()
{
    if (mFinished) {
        return;
    }
    mFinished = true;
    Q_EMIT result(this);
    deleteLater();
}
} // namespace Desktop
