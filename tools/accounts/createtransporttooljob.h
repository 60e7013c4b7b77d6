#pragma once

#include <tooljobbase.h>

#include <transport/transport.h>

// mail_create_transport with a password: stores the password in the Secret Service under
// the new transport's id, then adds the transport. When the Secret Service fails, nothing
// is added; when adding fails, the stored password is removed again.
class CreateTransportToolJob : public ToolJobBase
{
    Q_OBJECT
public:
    using ToolJobBase::ToolJobBase;
    ~CreateTransportToolJob() override;

    void setTransport(const Transports::Transport &transport, bool makeDefault);
    void setPassword(const QString &password);

protected:
    void doStart() override;

private:
    Transports::Transport mTransport;
    bool mMakeDefault = false;
    QString mPassword;
};
