#pragma once

#include <QObject>

namespace Desktop
{
// Registers the application's unique name on the session bus: the reversed organisation
// domain and the component name (org.example.app), both taken from QCoreApplication (see
// AboutData::setApplicationData). In Unique mode a process that cannot own the name
// prints a message to stderr and exits with status 1, so only one instance runs per
// session; with NoExitOnFailure it goes on and isRegistered() says false. The name is
// released when the object is destroyed.
class DBusService : public QObject
{
    Q_OBJECT
public:
    enum class StartupOption {
        Unique = 0x1,
        Multiple = 0x2,
        NoExitOnFailure = 0x4,
    };
    Q_DECLARE_FLAGS(StartupOptions, StartupOption)
    Q_FLAG(StartupOptions)

    explicit DBusService(StartupOptions options = StartupOption::Multiple, QObject *parent = nullptr);
    ~DBusService() override;

    bool isRegistered() const;
    // The name asked for; in Multiple mode with the process id appended ("-1234").
    QString serviceName() const;
    // Why registering failed; empty when registered.
    QString errorMessage() const;

    // The unique name for an organisation domain and a component:
    // ("veltra.org", "corvelmcpprotocol") gives "org.veltra.corvelmcpprotocol".
    static QString uniqueServiceName(const QString &organizationDomain, const QString &componentName);

private:
    QString mServiceName;
    QString mErrorMessage;
    bool mRegistered = false;
};
} // namespace Desktop

Q_DECLARE_OPERATORS_FOR_FLAGS(Desktop::DBusService::StartupOptions)
