/*
 * Reads and writes rows of the resources table as AgentInstance values. Reads and saves hand a
 * lambda to runSync(), which gives it a StoreSession, and pass the resulting StoreOutcome to
 * remember(), whose text lastErrorText() returns. What was read then goes through
 * withLiveStatus(), so a caller can get a status that differs from the stored one. The error text
 * is shared by the whole process, so it tells of the latest call by any thread.
 */
#include "corvelagentmanager.h"

#include "corvelresourceactivity.h"

#include "corvelstoreengine_p.h"
#include "corvelstoresession_p.h"
#include "corvelstoresql_p.h"
#include "corvelsyncrun_p.h"

#include <QMutex>
#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace Corvel
{
namespace
{
QMutex sErrorMutex;
QString sLastError;

// Called for successes as well, so the text of an earlier failure is replaced and does not outlive
// the next call.
void remember(const StoreOutcome &outcome)
{
    QMutexLocker lock(&sErrorMutex);
    sLastError = outcome.errorText;
    if (!outcome.isOk()) {
        qCWarning(lcCorvelStore) << "agent manager:" << outcome.errorText;
    }
}

QStringList splitList(const QString &text)
{
    // split() on an empty text would give a list of one empty string, so an empty column is turned
    // into an empty list here.
    return text.isEmpty() ? QStringList() : text.split(u',');
}

// A null identifier reads every row, a non-null one only the row that matches. On failure the list
// is empty and the reason is in out.
AgentInstance::List readInstances(StoreSession &session, const QString &identifier, StoreOutcome &out)
{
    AgentInstance::List result;
    QSqlQuery query;
    QString sql = u"SELECT identifier, name, type, type_name, capabilities, mime_types, status, status_message, "
                  "online FROM resources"_s;
    if (!identifier.isNull()) {
        sql += u" WHERE identifier = ?"_s;
    }
    sql += u" ORDER BY identifier"_s;
    if (!session.prepare(query, sql, out)) {
        return result;
    }
    // Must test the same condition as the WHERE clause above, so that the placeholder and the
    // bound value come together.
    if (!identifier.isNull()) {
        query.addBindValue(identifier);
    }
    if (!session.exec(query, out)) {
        return result;
    }
    while (query.next()) {
        AgentInstance instance;
        instance.setIdentifier(query.value(0).toString());
        instance.setName(query.value(1).toString());
        AgentType type;
        type.setIdentifier(query.value(2).toString());
        type.setName(query.value(3).toString());
        type.setCapabilities(splitList(query.value(4).toString()));
        type.setMimeTypes(splitList(query.value(5).toString()));
        instance.setType(type);
        instance.setStatus(query.value(6).toInt());
        instance.setStatusMessage(query.value(7).toString());
        instance.setIsOnline(query.value(8).toBool());
        result.append(instance);
    }
    return result;
}

// A resource marked running whose work lock nobody holds any more: the program that ran it
// ended before it could clear the mark. It is shown as it really is, idle.
AgentInstance::List withLiveStatus(AgentInstance::List instances)
{
    for (AgentInstance &instance : instances) {
        // Only the returned copy changes; the row keeps its Running mark. A message "Fetching"
        // becomes "Interrupted: Fetching", an empty one just "Interrupted".
        if (instance.status() == AgentInstance::Running && !ResourceActivity::isHeld(instance.identifier())) {
            instance.setStatus(AgentInstance::Idle);
            instance.setStatusMessage(
                instance.statusMessage().isEmpty() ? u"Interrupted"_s : u"Interrupted: "_s + instance.statusMessage());
        }
    }
    return instances;
}
} // namespace

AgentManager *AgentManager::self()
{
    static AgentManager sManager;
    return &sManager;
}

AgentInstance::List AgentManager::instances() const
{
    AgentInstance::List result;
    remember(runSync([&result](StoreSession &session) {
        StoreOutcome out;
        result = readInstances(session, QString(), out);
        return out;
    }));
    return withLiveStatus(result);
}

AgentInstance AgentManager::instance(const QString &identifier) const
{
    AgentInstance::List result;
    // A null identifier would make readInstances() return every agent, so it is replaced by an
    // empty, non-null one.
    remember(runSync([&result, identifier = identifier.isNull() ? u""_s : identifier](StoreSession &session) {
        StoreOutcome out;
        result = readInstances(session, identifier, out);
        return out;
    }));
    // value(0) of an empty list is a default AgentInstance, whose isValid() is false: the answer
    // for an unknown identifier and for a failed read alike.
    return withLiveStatus(result).value(0);
}

bool AgentManager::saveInstance(const AgentInstance &instance)
{
    if (!instance.isValid()) {
        remember(StoreOutcome::failure(1, u"An agent instance needs an identifier"_s));
        return false;
    }
    const StoreOutcome outcome = runSync([&instance](StoreSession &session) {
        return runWriteTransaction(session, [&](StoreOutcome &out) {
            QSqlQuery query;
            // An existing row is updated in place and keeps its id, which other tables refer to as
            // resource_id. The other listed columns are all overwritten, so to change one field,
            // load the instance first and save it back whole.
            if (!session.prepare(query,
                                 u"INSERT INTO resources (identifier, name, type, type_name, capabilities, mime_types, "
                                 "status, status_message, online) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
                                 "ON CONFLICT (identifier) DO UPDATE SET name = excluded.name, type = excluded.type, "
                                 "type_name = excluded.type_name, capabilities = excluded.capabilities, "
                                 "mime_types = excluded.mime_types, status = excluded.status, "
                                 "status_message = excluded.status_message, online = excluded.online"_s,
                                 out)) {
                return false;
            }
            query.addBindValue(notNull(instance.identifier()));
            query.addBindValue(notNull(instance.name()));
            query.addBindValue(notNull(instance.type().identifier()));
            query.addBindValue(notNull(instance.type().name()));
            query.addBindValue(notNull(instance.type().capabilities().join(u',')));
            query.addBindValue(notNull(instance.type().mimeTypes().join(u',')));
            query.addBindValue(instance.status());
            query.addBindValue(notNull(instance.statusMessage()));
            query.addBindValue(instance.isOnline());
            return session.exec(query, out);
        });
    });
    remember(outcome);
    return outcome.isOk();
}

QString AgentManager::lastErrorText() const
{
    QMutexLocker lock(&sErrorMutex);
    return sLastError;
}
} // namespace Corvel
