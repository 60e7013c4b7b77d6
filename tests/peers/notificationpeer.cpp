/*
 * Plays a notification service and the user in front of it. notify() stores and logs a
 * notification, then a timer answers the call and, depending on the mode, invokes an action,
 * closes the notification or leaves it open. invoke() and close() each update the stored record,
 * append a log line and emit a signal, in that order. Records are looked up by id in mRecords,
 * while the log keeps the events as separate JSON lines.
 */
#include "notificationpeer.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace
{
// Reasons of NotificationClosed.
constexpr uint sDismissed = 2;
constexpr uint sClosedByCall = 3;

// The key of the action with this label, else the key at `fallbackIndex`; empty if none.
QString actionKey(const QStringList &actions, const QString &label, qsizetype fallbackIndex)
{
    // The list alternates key and label. With ["a", "Accept", "b", "Reject"], the label "Reject"
    // matches at i = 2 and gives "b". The bound i + 1 skips a last key that has no label.
    for (qsizetype i = 0; i + 1 < actions.size(); i += 2) {
        if (actions.at(i + 1) == label) {
            return actions.at(i);
        }
    }
    // Helps when labels are worded differently: index 1 means the second pair, so the key at
    // position 2. With just one pair, 3 < 2 fails and the result is empty.
    const qsizetype keyIndex = fallbackIndex * 2;
    return keyIndex + 1 < actions.size() ? actions.at(keyIndex) : QString();
}
} // namespace

QJsonObject NotificationPeer::Record::toJson() const
{
    QJsonObject hintsObject;
    for (auto it = hints.cbegin(); it != hints.cend(); ++it) {
        hintsObject.insert(it.key(), QJsonValue::fromVariant(it.value()));
    }
    // Ids are unsigned and widened to qint64, so large ones do not turn negative. closed_reason is
    // null until the notification is closed, which keeps "still open" apart from a real reason.
    return QJsonObject{
        {u"id"_s, qint64(id)},
        {u"app_name"_s, appName},
        {u"replaces_id"_s, qint64(replacesId)},
        {u"app_icon"_s, appIcon},
        {u"summary"_s, summary},
        {u"body"_s, body},
        {u"actions"_s, QJsonArray::fromStringList(actions)},
        {u"hints"_s, hintsObject},
        {u"expire_timeout"_s, expireTimeout},
        {u"failed"_s, failed},
        {u"closed"_s, closed},
        {u"closed_reason"_s, closed ? QJsonValue(qint64(closedReason)) : QJsonValue()},
        {u"invoked"_s, QJsonArray::fromStringList(invokedActions)},
    };
}

NotificationPeer::NotificationPeer(QObject *parent)
    : QObject(parent)
{ }

// Case does not matter here, so "Accept" and "accept" are the same; an unknown or empty name gives
// nullopt.
std::optional<NotificationPeer::Mode> NotificationPeer::parseMode(const QString &name)
{
    static const QList<std::pair<QString, Mode>> modes{
        {u"accept"_s, Mode::Accept}, {u"reject"_s, Mode::Reject}, {u"close"_s, Mode::Close},
        {u"none"_s, Mode::None},     {u"fail"_s, Mode::Fail},
    };
    for (const auto &[modeName, mode] : modes) {
        if (name.compare(modeName, Qt::CaseInsensitive) == 0) {
            return mode;
        }
    }
    return std::nullopt;
}

void NotificationPeer::setMode(Mode mode)
{
    mMode = mode;
}

void NotificationPeer::setDelay(int milliseconds)
{
    // A negative delay becomes 0, and even then the answer comes from the event loop, after
    // notify() has returned.
    mDelay = qMax(0, milliseconds);
}

bool NotificationPeer::openLog(const QString &path)
{
    mLog.setFileName(path);
    return mLog.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

// Gives out a new id each time, even when replacesId names an earlier notification; that value is
// only recorded. Record and log entry exist before the caller gets its answer, and a notification
// that is to fail is recorded too, marked as failed.
void NotificationPeer::notify(Record record, const QDBusMessage &call)
{
    const Mode mode = mMode;
    record.id = ++mLastId;
    record.failed = mode == Mode::Fail;
    mRecords.append(record);
    QJsonObject entry = record.toJson();
    entry.insert(u"event"_s, u"notify"_s);
    log(entry);

    // The timer gets copies, not a pointer to the record: clear() or further notifications may
    // change mRecords before it fires. If this object is destroyed first, the timer does not fire
    // at all.
    const uint id = record.id;
    const QStringList actions = record.actions;
    // The mode and delay in force when the notification came decide its answer.
    QTimer::singleShot(mDelay, this, [this, id, mode, actions, call] {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (mode == Mode::Fail) {
            bus.send(call.createErrorReply(u"org.freedesktop.DBus.Error.Failed"_s,
                                           u"The notification peer was told to fail"_s));
            return;
        }
        // The reply goes out before any signal, as a real service answers.
        bus.send(call.createReply(id));
        // Stays empty in Close mode or when the notification offers no fitting action; it is then
        // closed without an action.
        QString key;
        switch (mode) {
        case Mode::Accept:
            key = actionKey(actions, u"Accept"_s, 0);
            break;
        case Mode::Reject:
            key = actionKey(actions, u"Reject"_s, 1);
            break;
        case Mode::Close:
            break;
        // The call has been answered, but the notification stays open until closeByClient() ends
        // it. Fail has already returned above and is listed to complete the switch.
        case Mode::None:
        case Mode::Fail:
            return;
        }
        if (!key.isEmpty()) {
            invoke(id, key);
        }
        // Real services close a non-resident notification after an action.
        close(id, sDismissed);
    });
}

// Returns false, without a log entry or signal, for an id that is unknown, already closed or
// belongs to a failed notification.
bool NotificationPeer::closeByClient(uint id)
{
    Record *record = find(id);
    if (!record || record->closed || record->failed) {
        return false;
    }
    close(id, sClosedByCall);
    return true;
}

void NotificationPeer::invoke(uint id, const QString &actionKey)
{
    // The record may be gone if clear() ran during the delay; the action is logged and signalled
    // all the same.
    if (Record *record = find(id)) {
        record->invokedActions.append(actionKey);
    }
    log(QJsonObject{{u"event"_s, u"action"_s}, {u"id"_s, qint64(id)}, {u"key"_s, actionKey}});
    Q_EMIT actionInvoked(id, actionKey);
}

void NotificationPeer::close(uint id, uint reason)
{
    // The first close decides the reason kept in the record, and a later one does not overwrite
    // it. The log entry and the signal do not depend on the record.
    if (Record *record = find(id); record && !record->closed) {
        record->closed = true;
        record->closedReason = reason;
    }
    log(QJsonObject{{u"event"_s, u"close"_s}, {u"id"_s, qint64(id)}, {u"reason"_s, qint64(reason)}});
    Q_EMIT notificationClosed(id, reason);
}

void NotificationPeer::clear()
{
    // The id counter and the log file are left alone, so ids are not handed out again after
    // clearing.
    mRecords.clear();
}

QString NotificationPeer::recordsJson() const
{
    QJsonArray array;
    for (const Record &record : mRecords) {
        array.append(record.toJson());
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// The pointer leads into mRecords and holds only until that list changes, so use it at once and do
// not store it. Null means there is no record with this id.
NotificationPeer::Record *NotificationPeer::find(uint id)
{
    for (Record &record : mRecords) {
        if (record.id == id) {
            return &record;
        }
    }
    return nullptr;
}

void NotificationPeer::log(const QJsonObject &entry)
{
    // The log is optional; without one, the records in memory still tell what happened.
    if (!mLog.isOpen()) {
        return;
    }
    mLog.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
    // Flushed after each entry, so another process can follow the events while the peer runs.
    mLog.flush();
}
