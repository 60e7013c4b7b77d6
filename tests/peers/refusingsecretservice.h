#pragma once

#include <QDBusVirtualObject>

namespace CorvelTest
{
// A Secret Service that owns org.freedesktop.secrets on the test's session bus, in the
// test's own process, and answers every call with an access-denied error: the Secret
// Service of a user who refuses, without any prompt to wait for. The name is released
// when the object goes.
class RefusingSecretService : public QDBusVirtualObject
{
    Q_OBJECT
public:
    RefusingSecretService();
    ~RefusingSecretService() override;

    // False when the name or the object path cannot be had.
    bool registerOnBus();
    int callCount() const { return mCalls; }

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    bool mRegistered = false;
    int mCalls = 0;
};
} // namespace CorvelTest
