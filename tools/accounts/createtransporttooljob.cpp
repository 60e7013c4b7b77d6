#include "createtransporttooljob.h"

#include "createtransporttool.h"

#include <transport/transportpasswordjob.h>

using Transports::TransportPasswordJob;

CreateTransportToolJob::~CreateTransportToolJob()
{
    mPassword.fill(u'\0');
}

void CreateTransportToolJob::setTransport(const Transports::Transport &transport, bool makeDefault)
{
    mTransport = transport;
    mMakeDefault = makeDefault;
}

void CreateTransportToolJob::setPassword(const QString &password)
{
    mPassword = password;
}

void CreateTransportToolJob::doStart()
{
    auto *store = new TransportPasswordJob(TransportPasswordJob::Operation::Store, mTransport.id(), this);
    store->setPassword(mPassword);
    mPassword.fill(u'\0');
    runJob(store, tr("Storing the password of the mail transport failed: %1"), [this](TransportPasswordJob *) {
        bool failed = false;
        const QString answer = CreateTransportTool::addTransport(mTransport, mMakeDefault, &failed);
        if (failed) {
            // No secret of a transport that does not exist; the answer does not wait for it.
            new TransportPasswordJob(TransportPasswordJob::Operation::Remove, mTransport.id());
        }
        finish(answer, failed);
    });
}
