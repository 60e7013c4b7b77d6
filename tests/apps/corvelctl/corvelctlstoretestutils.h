#pragma once

// Reading back, from the test process, what corvelctl runs wrote to the store.

#include <desktop/desktopjob.h>

#include <QDebug>
#include <QObject>
#include <QSignalSpy>

namespace CtlTest
{
// Waits for a store job that starts by itself; `read` copies its results out while it lives.
template<typename J, typename Read> bool runJob(J *job, Read read)
{
    bool ok = false;
    QObject::connect(job, &Desktop::Job::result, job, [&](Desktop::Job *done) {
        ok = done->error() == 0;
        if (ok) {
            read(static_cast<J *>(done));
        } else {
            qWarning() << "store job failed:" << done->errorText();
        }
    });
    QSignalSpy spy(job, &Desktop::Job::result);
    spy.wait(20000);
    return ok;
}
} // namespace CtlTest
