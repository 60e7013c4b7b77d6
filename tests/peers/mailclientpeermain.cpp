// corvel-mail-client-peer: the mail client's D-Bus object for tests. Owns
// "org.veltra.quillo" and prints "ready" once it does; the bus usually starts it through a
// service file.

#include "mailclientcontrolinterface.h"
#include "mailclientpeer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

using namespace Qt::StringLiterals;

// Sets up everything that can fail early, then leaves taking the bus name to the event loop. Exit
// codes: 2 for a bad answer word or a log that cannot be opened, 1 when the bus, the export or the
// name fails, 0 after a normal end.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"corvel-mail-client-peer"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(u"The mail client's D-Bus interface for tests"_s);
    parser.addHelpOption();
    const QCommandLineOption answerOption(u"answer"_s, u"How to answer: true, false, error or none."_s, u"answer"_s,
                                          u"true"_s);
    const QCommandLineOption logOption(u"log"_s, u"Append one JSON object per call to this file."_s, u"file"_s);
    const QCommandLineOption waitOption(u"wait-for"_s, u"Take the bus name only once this file exists."_s, u"file"_s);
    parser.addOptions({answerOption, logOption, waitOption});
    parser.process(app);

    QTextStream err(stderr);
    MailClientPeer peer;
    const auto answer = MailClientPeer::parseAnswer(parser.value(answerOption));
    if (!answer) {
        err << "Unknown answer: " << parser.value(answerOption) << Qt::endl;
        return 2;
    }
    peer.setAnswer(*answer);
    if (parser.isSet(logOption) && !peer.openLog(parser.value(logOption))) {
        err << "Cannot open log file " << parser.value(logOption) << Qt::endl;
        return 2;
    }

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        err << "No session bus: " << bus.lastError().message() << Qt::endl;
        return 1;
    }
    // Keeps a plain pointer to the peer, which is declared earlier and therefore destroyed later.
    MailClientControlInterface control(&peer);
    // Both objects are exported before the name is taken: once the name is owned, the bus may
    // deliver a waiting call right away, and it must find its object.
    if (!bus.registerVirtualObject(u"/Quillo"_s, &peer) ||
        !bus.registerObject(u"/peer"_s, &control, QDBusConnection::ExportAllSlots)) {
        err << "Cannot export the objects: " << bus.lastError().message() << Qt::endl;
        return 1;
    }

    // Leaving with the bus keeps no process behind when a test forgets to end the peer.
    QTimer busWatch;
    QObject::connect(&busWatch, &QTimer::timeout, &app, [] {
        if (!QDBusConnection::sessionBus().isConnected()) {
            QCoreApplication::exit(0);
        }
    });
    busWatch.start(1000);

    // A test holds the name back to see what a caller does while the mail client starts.
    int status = 0;
    // Set before the name is requested, so that the request is made once, whichever timer comes
    // first and whatever its result.
    bool owned = false;
    const QString gate = parser.value(waitOption);
    QTimer gateWatch;
    auto takeName = [&] {
        // Without --wait-for the gate is empty and the name is taken on the first run; otherwise
        // each run checks for the file and returns until it exists.
        if (owned || (!gate.isEmpty() && !QFileInfo::exists(gate))) {
            return;
        }
        owned = true;
        gateWatch.stop();
        // Without queueing, a name that already has an owner fails here at once instead of leaving
        // this process in line for it.
        const auto reply =
            bus.interface()->registerService(u"org.veltra.quillo"_s, QDBusConnectionInterface::DontQueueService);
        if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
            err << "Cannot own org.veltra.quillo (another mail client runs?)" << Qt::endl;
            status = 1;
            QCoreApplication::exit(1);
            return;
        }
        std::fputs("ready\n", stdout);
        // Standard output into a pipe is buffered in blocks, so a test waiting for "ready" would
        // not see it without the flush.
        std::fflush(stdout);
    };
    QObject::connect(&gateWatch, &QTimer::timeout, &app, takeName);
    gateWatch.start(20);
    // The first try runs as soon as the loop does, not 20 ms later. It cannot be a direct call, as
    // QCoreApplication::exit() has no effect before exec().
    QTimer::singleShot(0, &app, takeName);
    const int code = app.exec();
    // A failed name request decides the result, whatever code the loop ended with.
    return status ? status : code;
}
