#pragma once

#include <QString>

#include <memory>

class QProcess;

namespace CorvelTest
{
// Runs gnome-keyring-daemon's Secret Service on the test's session bus, its login keyring
// unlocked with a known password and kept under the test's $XDG_DATA_HOME. The daemon
// ends with this object.
//
//     CorvelTest::KeyringDaemonProcess keyring;
//     QVERIFY2(keyring.start(), qPrintable(keyring.errorString()));
class KeyringDaemonProcess
{
public:
    KeyringDaemonProcess();
    ~KeyringDaemonProcess();
    Q_DISABLE_COPY_MOVE(KeyringDaemonProcess)

    // Starts the daemon and waits until it owns org.freedesktop.secrets with its default
    // collection unlocked. False (see errorString()) when it cannot, or when another
    // program owns the name already.
    bool start(int timeoutMs = 20000);
    void stop();
    QString errorString() const;

    // The folder of the daemon's keyring files.
    static QString keyringFolder();

private:
    std::unique_ptr<QProcess> mProcess;
    QString mError;
};
} // namespace CorvelTest
