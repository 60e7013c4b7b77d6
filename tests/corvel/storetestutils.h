#pragma once

#include <corvel/corveljob.h>

#include <QSignalSpy>
#include <QString>

#include <type_traits>

// The end of one store job as a test sees it.
struct JobOutcome
{
    bool finished = false;
    int error = -1;
    QString errorText;
};

// Waits for the job's result. `read` runs inside the result handler, while the job still
// lives, to copy what the test needs out of it.
template<typename J, typename Read = std::nullptr_t>
JobOutcome runJob(J *job, Read read = nullptr, int timeoutMs = 20000)
{
    JobOutcome outcome;
    QObject::connect(job, &Desktop::Job::result, job, [&outcome, &read](Desktop::Job *finished) {
        outcome.finished = true;
        outcome.error = finished->error();
        outcome.errorText = finished->errorText();
        if constexpr (!std::is_same_v<Read, std::nullptr_t>) {
            read(static_cast<J *>(finished));
        }
    });
    QSignalSpy spy(job, &Desktop::Job::result);
    spy.wait(timeoutMs);
    return outcome;
}
