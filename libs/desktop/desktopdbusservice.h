#pragma once

#include <QObject>

namespace Desktop
{
// Registers the application's unique name on the session bus: the reversed organisation
// domain and the component name (org.example.app). In Unique mode a process that cannot
// own the name prints a message and exits with status 1, so only one instance runs per
// session.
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
    QString serviceName() const;
    QString errorMessage() const;

private:
    QString mServiceName;
    QString mErrorMessage;
    bool mRegistered = false;
};
} // namespace Desktop

Q_DECLARE_OPERATORS_FOR_FLAGS(Desktop::DBusService::StartupOptions)
