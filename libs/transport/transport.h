#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace Transports
{
// One outgoing mail server account and its settings. A plain value: the manager stores it,
// and its password never lives here (see TransportPasswordJob), so that no copy of a
// transport can carry a secret into a file or a log line.
class Transport
{
    Q_GADGET
public:
    using Id = int;
    using List = QList<Transport>;

    // The numbers are the modes a transport is given and keeps in its file.
    enum class EncryptionMode {
        None = 0, // no encryption
        SSL = 1, // SSL/TLS from the start of the connection
        TLS = 2, // STARTTLS upgrade
    };
    Q_ENUM(EncryptionMode)

    enum class AuthenticationType {
        Login = 0,
        Plain = 1,
        CramMD5 = 2,
        DigestMD5 = 3,
        GSSAPI = 4,
        NTLM = 5,
    };
    Q_ENUM(AuthenticationType)

    // An invalid transport (id 0); TransportManager::createTransport() gives valid ones.
    Transport() = default;
    explicit Transport(Id id);

    bool isValid() const { return mId > 0; }
    Id id() const { return mId; }

    QString name() const { return mName; }
    void setName(const QString &name) { mName = name; }
    // The protocol, "SMTP" for the transports this program makes.
    QString identifier() const { return mIdentifier; }
    void setIdentifier(const QString &identifier) { mIdentifier = identifier; }
    QString host() const { return mHost; }
    void setHost(const QString &host) { mHost = host; }
    int port() const { return mPort; }
    void setPort(int port) { mPort = port; }
    EncryptionMode encryption() const { return mEncryption; }
    void setEncryption(EncryptionMode mode) { mEncryption = mode; }
    bool requiresAuthentication() const { return mRequiresAuthentication; }
    void setRequiresAuthentication(bool required) { mRequiresAuthentication = required; }
    QString userName() const { return mUserName; }
    void setUserName(const QString &userName) { mUserName = userName; }
    AuthenticationType authenticationType() const { return mAuthenticationType; }
    void setAuthenticationType(AuthenticationType type) { mAuthenticationType = type; }
    // Whether the Secret Service holds a password for this transport.
    bool storePassword() const { return mStorePassword; }
    void setStorePassword(bool store) { mStorePassword = store; }

    bool operator==(const Transport &other) const = default;

private:
    Id mId = 0;
    QString mName;
    QString mIdentifier;
    QString mHost;
    int mPort = 0;
    EncryptionMode mEncryption = EncryptionMode::None;
    bool mRequiresAuthentication = false;
    QString mUserName;
    AuthenticationType mAuthenticationType = AuthenticationType::Plain;
    bool mStorePassword = false;
};
} // namespace Transports
