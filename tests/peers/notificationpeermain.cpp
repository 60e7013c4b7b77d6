// corvel-notification-peer: a notification service for tests, steered from the command
// line and over D-Bus. Prints "ready" once it owns both of its names.

#include "notificationpeer.h"
#include "notificationsinterface.h"
#include "peercontrolinterface.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

// An unknown mode, a bad delay or a log that cannot be opened ends the program with exit code 2,
// trouble with the bus with 1, each after a message on stderr. The peer holds the state and the
// two interface objects only point to it, so it is declared first and destroyed last. The objects
// are exported before the names are requested and "ready" is printed last, so whoever has read
// that line can call both names at once. From then on the event loop does the work.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"corvel-notification-peer"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"Scriptable notification service for tests"_s);
    parser.addHelpOption();
    const QCommandLineOption modeOption(u"mode"_s, u"How to answer: accept, reject, close, none or fail."_s, u"mode"_s,
                                        u"none"_s);
    const QCommandLineOption delayOption(u"delay-ms"_s, u"Wait this long before answering Notify."_s, u"milliseconds"_s,
                                         u"0"_s);
    const QCommandLineOption logOption(u"log"_s, u"Append one JSON object per event to this file."_s, u"file"_s);
    parser.addOptions({modeOption, delayOption, logOption});
    parser.process(app);

    QTextStream err(stderr);
    NotificationPeer peer;
    const auto mode = NotificationPeer::parseMode(parser.value(modeOption));
    if (!mode) {
        err << "Unknown mode: " << parser.value(modeOption) << Qt::endl;
        return 2;
    }
    peer.setMode(*mode);
    bool delayOk = false;
    const int delay = parser.value(delayOption).toInt(&delayOk);
    // toInt() gives 0 for text that is no number, which alone would pass as a valid delay. So
    // "abc" fails on delayOk, "-5" on the sign, and "0" passes.
    if (!delayOk || delay < 0) {
        err << "Invalid delay: " << parser.value(delayOption) << Qt::endl;
        return 2;
    }
    peer.setDelay(delay);
    if (parser.isSet(logOption) && !peer.openLog(parser.value(logOption))) {
        err << "Cannot open log file " << parser.value(logOption) << Qt::endl;
        return 2;
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        err << "No session bus: " << bus.lastError().message() << Qt::endl;
        return 1;
    }
    NotificationsInterface notifications(&peer);
    PeerControlInterface control(&peer);
    const auto exported = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals;
    if (!bus.registerObject(u"/org/freedesktop/Notifications"_s, &notifications, exported) ||
        !bus.registerObject(u"/peer"_s, &control, QDBusConnection::ExportAllSlots)) {
        err << "Cannot export the objects: " << bus.lastError().message() << Qt::endl;
        return 1;
    }
    for (const QString &name : {u"org.freedesktop.Notifications"_s, u"org.corvel.test.NotificationPeer"_s}) {
        // Without DontQueueService a taken name would put the peer in the queue behind its owner;
        // this way the request fails at once.
        const auto reply = bus.interface()->registerService(name, QDBusConnectionInterface::DontQueueService);
        if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
            err << "Cannot own " << name << " (another notification service runs?)" << Qt::endl;
            return 1;
        }
    }

    // Tests kill the peer, but if one forgets, leaving with the bus keeps no process behind.
    QTimer busWatch;
    // Looks at the shared connection once a second, so the process may outlive the bus by about
    // that long.
    QObject::connect(&busWatch, &QTimer::timeout, &app, [] {
        if (!QDBusConnection::sessionBus().isConnected()) {
            QCoreApplication::exit(0);
        }
    });
    busWatch.start(1000);

    std::fputs("ready\n", stdout);
    // Into a pipe stdout is block-buffered: without the flush the waiting parent would not see the
    // line.
    std::fflush(stdout);
    return app.exec();
}
