#include "transportmanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QMetaEnum>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace Transports
{
namespace
{
// How long a change waits for another writer to let go of the file.
constexpr int LockTimeoutMs = 10000;
constexpr int FileVersion = 1;

struct FileContents
{
    Transport::List transports;
    Transport::Id nextId = 1;
    Transport::Id defaultId = 0;
};

template<typename Enum> QString wordOf(Enum value)
{
    return QString::fromLatin1(QMetaEnum::fromType<Enum>().valueToKey(int(value)));
}

// A word the file does not know (written by a newer program) reads as fallback.
template<typename Enum> Enum valueOf(const QString &word, Enum fallback)
{
    bool ok = false;
    const int value = QMetaEnum::fromType<Enum>().keyToValue(word.toLatin1().constData(), &ok);
    return ok ? Enum(value) : fallback;
}

QJsonObject toJson(const Transport &transport)
{
    return QJsonObject{
        {u"id"_s, transport.id()},
        {u"name"_s, transport.name()},
        {u"type"_s, transport.identifier()},
        {u"host"_s, transport.host()},
        {u"port"_s, transport.port()},
        {u"encryption"_s, wordOf(transport.encryption())},
        {u"requiresAuthentication"_s, transport.requiresAuthentication()},
        {u"userName"_s, transport.userName()},
        {u"authenticationType"_s, wordOf(transport.authenticationType())},
        {u"storePassword"_s, transport.storePassword()},
    };
}

Transport fromJson(const QJsonObject &object)
{
    Transport transport(object.value(u"id"_s).toInt());
    transport.setName(object.value(u"name"_s).toString());
    transport.setIdentifier(object.value(u"type"_s).toString());
    transport.setHost(object.value(u"host"_s).toString());
    transport.setPort(object.value(u"port"_s).toInt());
    transport.setEncryption(valueOf(object.value(u"encryption"_s).toString(), Transport::EncryptionMode::None));
    transport.setRequiresAuthentication(object.value(u"requiresAuthentication"_s).toBool());
    transport.setUserName(object.value(u"userName"_s).toString());
    transport.setAuthenticationType(
        valueOf(object.value(u"authenticationType"_s).toString(), Transport::AuthenticationType::Plain));
    transport.setStorePassword(object.value(u"storePassword"_s).toBool());
    return transport;
}

// A missing file holds no transports. A file that is there but unreadable is an error, and
// nothing is written over it: it may hold transports that a newer program wrote.
bool readFile(FileContents &contents, QString &error)
{
    contents = FileContents();
    QFile file(TransportManager::fileName());
    if (!file.exists()) {
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        error = u"Cannot read %1: %2"_s.arg(file.fileName(), file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!document.isObject()) {
        error = u"%1 is not a transport file: %2"_s.arg(file.fileName(), parseError.errorString());
        return false;
    }
    const QJsonObject root = document.object();
    if (root.value(u"version"_s).toInt() > FileVersion) {
        error = u"%1 was written by a newer program"_s.arg(file.fileName());
        return false;
    }
    Transport::Id highest = 0;
    for (const QJsonValue &value : root.value(u"transports"_s).toArray()) {
        const Transport transport = fromJson(value.toObject());
        if (transport.isValid()) {
            contents.transports.append(transport);
            highest = std::max(highest, transport.id());
        }
    }
    // Never below an id in use, even when the counter was lost.
    contents.nextId = std::max(root.value(u"nextId"_s).toInt(), highest + 1);
    contents.defaultId = root.value(u"defaultTransport"_s).toInt();
    return true;
}

bool writeFile(const FileContents &contents, QString &error)
{
    QJsonArray transports;
    for (const Transport &transport : contents.transports) {
        transports.append(toJson(transport));
    }
    const QJsonObject root{
        {u"version"_s, FileVersion},
        {u"nextId"_s, contents.nextId},
        {u"defaultTransport"_s, contents.defaultId},
        {u"transports"_s, transports},
    };
    QSaveFile file(TransportManager::fileName());
    if (!file.open(QIODevice::WriteOnly)) {
        error = u"Cannot write %1: %2"_s.arg(file.fileName(), file.errorString());
        return false;
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    if (!file.commit()) {
        error = u"Cannot write %1: %2"_s.arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

// The one way to change the file: under its lock, from what it holds now.
bool updateFile(const std::function<bool(FileContents &, QString &)> &change, QString &error)
{
    const QString path = TransportManager::fileName();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        error = u"Cannot create the folder of %1"_s.arg(path);
        return false;
    }
    QLockFile lock(path + u".lock"_s);
    if (!lock.tryLock(LockTimeoutMs)) {
        error = u"Cannot lock %1: another program holds it"_s.arg(path);
        return false;
    }
    FileContents contents;
    if (!readFile(contents, error) || !change(contents, error)) {
        return false;
    }
    return writeFile(contents, error);
}

bool nameTaken(const Transport::List &transports, const QString &name, Transport::Id except)
{
    return std::any_of(transports.cbegin(), transports.cend(), [&](const Transport &transport) {
        return transport.id() != except && transport.name() == name;
    });
}

void makeNameUnique(const Transport::List &transports, Transport &transport)
{
    const QString base = transport.name();
    QString name = base;
    for (int n = 2; nameTaken(transports, name, transport.id()); ++n) {
        name = u"%1 (%2)"_s.arg(base, QString::number(n));
    }
    transport.setName(name);
}

Transport::List::iterator findTransport(Transport::List &transports, Transport::Id id)
{
    return std::find_if(transports.begin(), transports.end(),
                        [id](const Transport &transport) { return transport.id() == id; });
}
} // namespace

TransportManager *TransportManager::self()
{
    static TransportManager sManager;
    return &sManager;
}

QString TransportManager::fileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/corvel/transports.json"_s;
}

Transport::List TransportManager::transports() const
{
    mError.clear();
    FileContents contents;
    readFile(contents, mError);
    return contents.transports;
}

Transport TransportManager::transportById(Transport::Id id, bool takeDefault) const
{
    mError.clear();
    FileContents contents;
    if (!readFile(contents, mError)) {
        return Transport();
    }
    auto it = findTransport(contents.transports, id);
    if (it == contents.transports.end() && takeDefault) {
        it = findTransport(contents.transports, contents.defaultId);
    }
    return it == contents.transports.end() ? Transport() : *it;
}

Transport::Id TransportManager::defaultTransportId() const
{
    mError.clear();
    FileContents contents;
    if (!readFile(contents, mError)) {
        return 0;
    }
    // A default whose transport is gone is no default.
    return findTransport(contents.transports, contents.defaultId) == contents.transports.end() ? 0 : contents.defaultId;
}

Transport TransportManager::createTransport()
{
    mError.clear();
    Transport::Id id = 0;
    const bool ok = updateFile(
        [&id](FileContents &contents, QString &) {
            id = contents.nextId++;
            return true;
        },
        mError);
    return ok ? Transport(id) : Transport();
}

void TransportManager::forceUniqueName(Transport &transport) const
{
    makeNameUnique(transports(), transport);
}

bool TransportManager::addTransport(Transport &transport, bool makeDefault)
{
    mError.clear();
    Transport added = transport;
    const bool ok = updateFile(
        [&added, makeDefault](FileContents &contents, QString &error) {
            // Only ids that createTransport() handed out, and each once.
            if (!added.isValid() || added.id() >= contents.nextId ||
                findTransport(contents.transports, added.id()) != contents.transports.end()) {
                error = u"Transport %1 is not a new transport"_s.arg(added.id());
                return false;
            }
            makeNameUnique(contents.transports, added);
            contents.transports.append(added);
            if (makeDefault) {
                contents.defaultId = added.id();
            }
            return true;
        },
        mError);
    if (ok) {
        transport = added;
    }
    return ok;
}

bool TransportManager::save(const Transport &transport)
{
    mError.clear();
    return updateFile(
        [&transport](FileContents &contents, QString &error) {
            const auto it = findTransport(contents.transports, transport.id());
            if (it == contents.transports.end()) {
                error = u"No transport with id %1"_s.arg(transport.id());
                return false;
            }
            *it = transport;
            return true;
        },
        mError);
}

bool TransportManager::setDefaultTransport(Transport::Id id)
{
    mError.clear();
    return updateFile(
        [id](FileContents &contents, QString &error) {
            if (findTransport(contents.transports, id) == contents.transports.end()) {
                error = u"No transport with id %1"_s.arg(id);
                return false;
            }
            contents.defaultId = id;
            return true;
        },
        mError);
}

QString TransportManager::errorString() const
{
    return mError;
}
} // namespace Transports
