#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace Corvel
{
// Marks a resource as running while a long piece of work (an import, a scan) goes on: for
// as long as this object lives, the agent manager shows the resource as Running with the
// message; afterwards it is Idle again. The mark is kept in the store so that every
// program sees it, together with a lock file that lives as long as the work: a program
// that dies without clearing its mark leaves a stale lock, and the agent manager then
// shows the resource as Idle with a message that says the work was interrupted.
//
//     Corvel::ResourceActivity activity(collection.resource(), u"Importing mail.mbox"_s);
//     ... the work ...
class ResourceActivity
{
public:
    ResourceActivity(const QString &resourceIdentifier, const QString &message);
    ~ResourceActivity();
    Q_DISABLE_COPY_MOVE(ResourceActivity)

    // False when the mark could not be set (the resource is busy in another program, or
    // the store cannot be written); the work may go on unmarked.
    bool isActive() const;

    // True while a live program (this one included) holds the work lock of the resource.
    static bool isHeld(const QString &resourceIdentifier);

private:
    QString mIdentifier;
    std::unique_ptr<QLockFile> mLock;
    bool mActive = false;
};
} // namespace Corvel
