#pragma once

// Reading back, from the test process, what corvelctl runs wrote to the store.

#include <desktop/desktopjob.h>

#include <QDebug>
#include <QObject>
#include <QTest>

namespace CtlTest
{
// Waits for a store job that starts by itself; `read` copies its results out while it lives.
template<typename J, typename Read> bool runJob(J *job, Read read)
{
    bool ok = false;
    bool done = false;
    QObject::connect(job, &Desktop::Job::result, job, [&](Desktop::Job *finished) {
        done = true;
        ok = finished->error() == 0;
        if (ok) {
            read(static_cast<J *>(finished));
        } else {
            qWarning() << "store job failed:" << finished->errorText();
        }
    });
    (void)QTest::qWaitFor([&done] { return done; }, 60000);
    return ok;
}
} // namespace CtlTest
