#pragma once

#include <desktop/desktopjob.h>

#include <functional>
#include <memory>

namespace Corvel
{
class StoreSession;
struct StoreOutcome;

// The base of the store's jobs. A job does its SQL on a store thread and reports on the
// thread it lives in; a killed job never reports, and the work it had started finishes
// against state of its own, never against the deleted job. A write that had not committed
// when the job was killed (or destroyed unfinished) is rolled back.
class Job : public Desktop::Job
{
    Q_OBJECT
public:
    // error() of a failed store job.
    enum StoreError {
        // The database cannot be used: not a store, a newer schema, no access.
        StoreUnavailableError = UserDefinedError + 1,
        // Another program held the database locked for longer than Store::busyTimeout().
        StoreBusyError,
        // A collection or item that the job names does not exist.
        NotFoundError,
        // The collection's rights, or its kind, do not allow the change.
        AccessDeniedError,
        // The item was changed by someone else since it was read.
        ConflictError,
        // The request itself is malformed (no MIME type, a bad flag, ...).
        InvalidRequestError,
        // Any other failure of the database.
        DatabaseError,
    };
    Q_ENUM(StoreError)

    explicit Job(QObject *parent = nullptr);
    ~Job() override;

protected:
    using Work = std::function<StoreOutcome(StoreSession &session)>;

    // Runs work on a store thread. When it succeeds, onSuccess runs on this job's thread
    // (to copy results out of the state the work filled) and the job emits its result;
    // when it fails the job emits its result with the work's error. Results travel in
    // state that work and onSuccess share (a shared pointer captured by both), never in
    // the job itself.
    void runInStore(Work work, std::function<void()> onSuccess = {});

    void doKill() override;

private:
    struct Handback;
    void workDone(const StoreOutcome &outcome);
    // Lets go of the work: it is skipped when it has not begun, and its outcome is dropped.
    void abandonWork();

    // Shared with the store thread while the work runs.
    std::shared_ptr<Handback> mHandback;
    std::function<void()> mOnSuccess;
};
} // namespace Corvel
