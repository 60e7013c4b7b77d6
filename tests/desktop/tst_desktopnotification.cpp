/*
 * Checks desktop notifications against a scripted notification service on the session bus, and
 * also without a service and without a bus. A test starts the peer in some mode, sends one
 * confirmation, waits for the activated and closed signals, and then asks the peer what it
 * recorded. The peer must be up before sendEvent(), or the call is answered with an error and
 * counts as closed. A notification deletes itself after it closed, which the tests see as a
 * QPointer turning null while the event loop runs.
 */
#include "notificationpeerprocess.h"
#include "testprocess.h"

#include <desktop/desktopnotification.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Peer = CorvelTest::NotificationPeerProcess;

namespace
{
// Also expected back in the x-corvel-event hint of the recorded call.
const QString sEventId = u"Mcp-Tool-Confirmation"_s;

Desktop::Notification *makeConfirmation(Desktop::Notification::Flags flags = Desktop::Notification::Flag::Persistent)
{
    auto *notification = new Desktop::Notification(sEventId, flags);
    notification->setComponentName(u"corveltest"_s);
    notification->setTitle(u"MCP tool asks confirmation"_s);
    // Holds quotes, a line break and escaped markup on purpose: the peer must record the body
    // exactly like this, neither escaped again nor unescaped.
    notification->setText(u"Run \"Create Contact\"?\nname: &lt;Ann&gt;"_s);
    notification->setIconName(u"dialog-question"_s);
    // Actions are numbered from 1 in this order, so Accept arrives as activated(1) and Reject as
    // activated(2).
    notification->setActions({u"Accept"_s, u"Reject"_s});
    return notification;
}
} // namespace

class NotificationTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answersByMode_data();
    void answersByMode();
    void scriptedAnswersAndOwnClose();
    void closeBeforeReplyClosesLater();
    void deletingShownNotificationClosesIt();
    void missingServiceCountsAsClosed();
    void missingBusCountsAsClosed();
    void peerLogsAndAnswersQueries();
};

void NotificationTest::answersByMode_data()
{
    QTest::addColumn<Peer::Mode>("mode");
    QTest::addColumn<bool>("persistent");
    QTest::addColumn<QList<uint>>("activations");
    QTest::addColumn<bool>("shown");

    QTest::newRow("accept") << Peer::Mode::Accept << true << QList<uint>{1} << true;
    QTest::newRow("reject") << Peer::Mode::Reject << true << QList<uint>{2} << true;
    QTest::newRow("close") << Peer::Mode::Close << true << QList<uint>{} << true;
    // The service refuses to show it: no activation, yet closed must still come so that a waiting
    // caller gets an end.
    QTest::newRow("fail") << Peer::Mode::Fail << true << QList<uint>{} << false;
    QTest::newRow("accept, not persistent") << Peer::Mode::Accept << false << QList<uint>{1} << true;
}

void NotificationTest::answersByMode()
{
    QFETCH(Peer::Mode, mode);
    QFETCH(bool, persistent);
    QFETCH(QList<uint>, activations);
    QFETCH(bool, shown);

    Peer peer;
    QVERIFY2(peer.start(mode), qPrintable(peer.errorString()));

    QPointer<Desktop::Notification> notification =
        makeConfirmation(persistent ? Desktop::Notification::Flag::Persistent : Desktop::Notification::Flag::Default);
    // The order of events matters to the confirmation: the answer first, then closed.
    QStringList events;
    // Both signals write to one list, because two separate spies would give counts but not the
    // order between them.
    connect(notification, &Desktop::Notification::activated, this,
            [&](unsigned int number) { events << u"activated %1"_s.arg(number); });
    connect(notification, &Desktop::Notification::closed, this, [&] { events << u"closed"_s; });
    notification->sendEvent();

    // The notification goes away only after its last signal, so the event list is complete from
    // here on.
    QTRY_VERIFY_WITH_TIMEOUT(notification.isNull(), TestProcess::TimeoutMs);
    QStringList expected;
    for (uint number : activations) {
        expected << u"activated %1"_s.arg(number);
    }
    expected << u"closed"_s;
    QCOMPARE(events, expected);

    const QList<Peer::Record> records = peer.notifications();
    QCOMPARE(records.size(), 1);
    const Peer::Record &record = records.first();
    QCOMPARE(record.failed, !shown);
    QCOMPARE(record.appName, u"corveltest"_s);
    // Zero asks for a new notification instead of replacing one already shown.
    QCOMPARE(record.replacesId, 0u);
    QCOMPARE(record.appIcon, u"dialog-question"_s);
    QCOMPARE(record.summary, u"MCP tool asks confirmation"_s);
    QCOMPARE(record.body, u"Run \"Create Contact\"?\nname: &lt;Ann&gt;"_s);
    // On the bus the actions are a flat list of key and label pairs, the key being the action's
    // number as text: 1, Accept, 2, Reject.
    QCOMPARE(record.actions, (QStringList{u"1"_s, u"Accept"_s, u"2"_s, u"Reject"_s}));
    QCOMPARE(record.hints.value(u"x-corvel-event"_s).toString(), sEventId);
    QCOMPARE(record.hints.value(u"desktop-entry"_s).toString(), u"corveltest"_s);
    // An expire timeout of 0 means that it never expires, -1 leaves the time to the service.
    QCOMPARE(record.expireTimeout, persistent ? 0 : -1);
}

void NotificationTest::scriptedAnswersAndOwnClose()
{
    Peer peer;
    // In this mode the peer gives no answer by itself; the test sends each one through invoke()
    // and close().
    QVERIFY2(peer.start(Peer::Mode::None), qPrintable(peer.errorString()));

    QPointer<Desktop::Notification> notification = makeConfirmation();
    QSignalSpy activated(notification.data(), &Desktop::Notification::activated);
    QSignalSpy closed(notification.data(), &Desktop::Notification::closed);
    notification->sendEvent();
    // The id stays 0 until the reply to Notify has arrived, and without it no answer can be
    // matched to this notification.
    QTRY_VERIFY_WITH_TIMEOUT(notification->id() != 0, TestProcess::TimeoutMs);
    const uint id = notification->id();

    // Answers that are not ours, or no action of ours, change nothing.
    QVERIFY(peer.invoke(id + 1, u"1"_s));
    QVERIFY(peer.close(id + 1, 2));
    QVERIFY(peer.invoke(id, u"default"_s));
    // Only two actions were set, so 3 is out of range, and "default" above is no number at all.
    QVERIFY(peer.invoke(id, u"3"_s));
    // This one is ours; everything before it was delivered first.
    QVERIFY(peer.invoke(id, u"2"_s));
    // A count of exactly 1 also proves that the four foreign or unknown answers sent before were
    // ignored.
    QTRY_COMPARE_WITH_TIMEOUT(activated.count(), 1, TestProcess::TimeoutMs);
    QCOMPARE(activated.first().first().toUInt(), 2u);
    // An activation alone does not close the notification; the service or the program has to do
    // that.
    QCOMPARE(closed.count(), 0);
    QVERIFY(notification);

    // The program closes it: closed at once, and the service is told.
    notification->close();
    QCOMPARE(closed.count(), 1);
    // A second close, made while the object still waits for its deletion, must not emit closed
    // again.
    notification->close();
    QTRY_VERIFY_WITH_TIMEOUT(notification.isNull(), TestProcess::TimeoutMs);
    QCOMPARE(closed.count(), 1);
    // value(0) gives a default record while the list is empty, where first() would assert. Reason
    // 3 in the next check is the one for a notification closed by a call.
    QTRY_VERIFY_WITH_TIMEOUT(peer.notifications().value(0).closed, TestProcess::TimeoutMs);
    QCOMPARE(peer.notifications().value(0).closedReason, 3u);
}

void NotificationTest::closeBeforeReplyClosesLater()
{
    Peer peer;
    // The delay holds back the reply to Notify, which leaves time to close while the id is still
    // unknown.
    QVERIFY2(peer.start(Peer::Mode::None, /*delayMs=*/200), qPrintable(peer.errorString()));

    QPointer<Desktop::Notification> notification = makeConfirmation();
    QSignalSpy closed(notification.data(), &Desktop::Notification::closed);
    notification->sendEvent();
    // No event was processed since: the Notify call is on its way and no id is known.
    QCOMPARE(notification->id(), 0u);

    // closed is emitted at once instead of waiting for the id. The object may be gone before the
    // reply comes, so the close on the service's side must not depend on it staying alive.
    notification->close();
    QCOMPARE(closed.count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(notification.isNull(), TestProcess::TimeoutMs);
    // Once the service tells the id, the notification is taken off the screen.
    QTRY_VERIFY_WITH_TIMEOUT(peer.notifications().value(0).closed, TestProcess::TimeoutMs);
    QCOMPARE(peer.notifications().value(0).closedReason, 3u);
}

void NotificationTest::deletingShownNotificationClosesIt()
{
    Peer peer;
    QVERIFY2(peer.start(Peer::Mode::None), qPrintable(peer.errorString()));

    auto *notification = makeConfirmation();
    notification->sendEvent();
    QTRY_VERIFY_WITH_TIMEOUT(notification->id() != 0, TestProcess::TimeoutMs);
    // Deletes it without close(); the destructor alone has to tell the service, or the
    // notification would stay on the screen with nobody to take its answer.
    delete notification;
    QTRY_VERIFY_WITH_TIMEOUT(peer.notifications().value(0).closed, TestProcess::TimeoutMs);
    QCOMPARE(peer.notifications().value(0).closedReason, 3u);
}

void NotificationTest::missingServiceCountsAsClosed()
{
    // No peer runs: the bus answers Notify with an error.
    QPointer<Desktop::Notification> notification = makeConfirmation();
    QSignalSpy activated(notification.data(), &Desktop::Notification::activated);
    QSignalSpy closed(notification.data(), &Desktop::Notification::closed);
    notification->sendEvent();
    // The error comes back as an asynchronous reply, so closed is waited for and not expected
    // right after sendEvent().
    QTRY_VERIFY_WITH_TIMEOUT(!closed.isEmpty(), TestProcess::TimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(notification.isNull(), TestProcess::TimeoutMs);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(activated.count(), 0);
}

void NotificationTest::missingBusCountsAsClosed()
{
    // The session bus is process-wide, so a process of its own goes without one.
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Points to a socket that does not exist, so that connecting fails. The rest of the
    // environment is kept for the helper.
    environment.insert(u"DBUS_SESSION_BUS_ADDRESS"_s, u"unix:path=/nonexistent/corvel-test-bus"_s);
    helper.setProcessEnvironment(environment);
    QVERIFY2(TestProcess::start(helper, QStringLiteral(CORVEL_DESKTOP_TESTHELPER), {u"notify"_s}),
             qPrintable(helper.errorString()));
    QVERIFY(TestProcess::finish(helper));
    QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(helper.exitCode(), 0);
    // The helper prints a line when its notification closes; comparing the whole output also rules
    // out a second closed.
    QCOMPARE(helper.readAllStandardOutput(), QByteArray("closed\n"));
}

void NotificationTest::peerLogsAndAnswersQueries()
{
    // Declared before the peer and so destroyed after it: the folder of the log file outlives the
    // process that writes to it.
    QTemporaryDir dir;
    const QString logFile = dir.filePath(u"peer.log"_s);
    Peer peer;
    QVERIFY2(peer.start(Peer::Mode::Accept, 0, logFile), qPrintable(peer.errorString()));

    const QDBusMessage capabilities = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(u"org.freedesktop.Notifications"_s, u"/org/freedesktop/Notifications"_s,
                                       u"org.freedesktop.Notifications"_s, u"GetCapabilities"_s));
    QCOMPARE(capabilities.arguments().value(0).toStringList(),
             (QStringList{u"actions"_s, u"body"_s, u"body-markup"_s, u"persistence"_s}));
    // A mode the peer does not know is refused, not taken as some default.
    QDBusMessage setMode = QDBusMessage::createMethodCall(u"org.corvel.test.NotificationPeer"_s, u"/peer"_s,
                                                          u"org.corvel.test.NotificationPeer"_s, u"SetMode"_s);
    setMode << u"sideways"_s;
    QCOMPARE(QDBusConnection::sessionBus().call(setMode).type(), QDBusMessage::ErrorMessage);

    QPointer<Desktop::Notification> notification = makeConfirmation();
    notification->sendEvent();
    // In this mode the peer accepts and closes by itself, so once the notification is gone the log
    // holds the whole exchange.
    QTRY_VERIFY_WITH_TIMEOUT(notification.isNull(), TestProcess::TimeoutMs);

    QFile file(logFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList events;
    while (!file.atEnd()) {
        const QJsonObject entry = QJsonDocument::fromJson(file.readLine()).object();
        // A field that an entry lacks reads as an empty string, so key and summary can simply be
        // joined. An entry with neither, such as the close, ends in a blank.
        events << entry.value(u"event"_s).toString() + u' ' + entry.value(u"key"_s).toString() +
                entry.value(u"summary"_s).toString();
    }
    QCOMPARE(events, (QStringList{u"notify MCP tool asks confirmation"_s, u"action 1"_s, u"close "_s}));

    QVERIFY(peer.clear());
    QVERIFY(peer.notifications().isEmpty());
}

QTEST_GUILESS_MAIN(NotificationTest)
#include "tst_desktopnotification.moc"
