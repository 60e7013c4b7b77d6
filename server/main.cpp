#include "corvelmcpprotocolconfig.h"
#include "corvelmcpprotocolmanager.h"

#include <corvel/corvelstore.h>

#include <desktop/desktopaboutdata.h>
#include <desktop/desktopconfig.h>
#include <desktop/desktopcrashhandler.h>
#include <desktop/desktopdbusservice.h>
#include <desktop/desktopterminationhandler.h>
#include <desktop/desktoptranslation.h>
#include <fileresources/resourcekind.h>
#include <fileresources/resourcewatcher.h>
#include <mcpprotocol/mcpprotocolserverutils.h>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;

namespace
{
// Makes a new access token: the configuration gets it (the server then asks every client
// for it), and a file of the user's alone holds it for setting up clients. Prints that
// file's path, never the token. A running server is asked to re-read the configuration.
int generateToken()
{
    const QString token = McpProtocolServerUtils::generateAccessToken();
    const Desktop::ConfigPtr config = Desktop::Config::openConfig(CorvelMcpProtocolConfig::fileName());
    McpProtocolServerUtils::saveAccessToken(config->userSettings(), token);
    QTextStream err(stderr);
    if (config->userSettings().status() != QSettings::NoError) {
        err << QCoreApplication::translate("main", "Cannot write the access token to %1")
                   .arg(QDir::toNativeSeparators(config->userFilePath()))
            << Qt::endl;
        return 1;
    }

    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/corvelmcpprotocol"_s;
    const QString path = folder + u"/access-token"_s;
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Written under a new name with the final mode, then renamed: the token is never in a
    // file that others may read, not even for a moment.
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) &&
        file.write(token.toLatin1() + '\n') > 0 && file.commit();
    if (!written) {
        err << QCoreApplication::translate("main", "Cannot write the access token to %1: %2")
                   .arg(QDir::toNativeSeparators(path), file.errorString())
            << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << QDir::toNativeSeparators(path) << Qt::endl;

    // A server that runs serves with the new token at once; none running is fine too.
    // Not started for it, though: the bus would launch the service by name.
    const QString service = u"org.veltra.corvelmcpprotocol"_s;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QDBusConnectionInterface *busInterface = bus.interface();
    if (busInterface && busInterface->isServiceRegistered(service).value()) {
        QDBusMessage reload = QDBusMessage::createMethodCall(service, u"/"_s, service, u"reload"_s);
        reload.setAutoStartService(false);
        bus.call(reload, QDBus::Block, 5000);
    }
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
#if defined(__GLIBC__)
    // A fixed threshold: large blocks (payloads, answers) get mappings of their own, which
    // go back to the system when freed. Left to itself, glibc raises the threshold after
    // the first such block is freed, and with it the free space it keeps at the top of each
    // thread's heap, which malloc_trim() does not give back for the store threads' heaps.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    QCoreApplication app(argc, argv);
    // Only an explicit quit (a reload that finds the server disabled) or a signal ends the
    // program; finished jobs and closed sockets must not.
    app.setQuitLockEnabled(false);

    Desktop::installTranslationCatalogue(u"corvelmcpprotocol"_s);
    // Changes to items of folder resources go to their files.
    FileResources::registerKinds();

    Desktop::AboutData aboutData(u"corvelmcpprotocol"_s, QCoreApplication::translate("main", "Corvel MCP Server"),
                                 u"1.0"_s, QCoreApplication::translate("main", "Corvel MCP Server"));
    aboutData.setOrganizationDomain(u"veltra.org"_s);
    aboutData.addAuthor(u"The Corvel MCP developers"_s, QCoreApplication::translate("main", "Maintainer"));
    Desktop::AboutData::setApplicationData(aboutData);
    Desktop::installCrashHandler();

    QCommandLineParser parser;
    const QCommandLineOption urlOption(
        u"url"_s, QCoreApplication::translate("main", "Url where server listens.", "@info:shell"), u"url"_s);
    parser.addOption(urlOption);
    const QCommandLineOption generateTokenOption(
        u"generate-token"_s,
        QCoreApplication::translate("main",
                                    "Make a new access token that clients must send, write it to a file only you "
                                    "can read and print that file's path.",
                                    "@info:shell"));
    parser.addOption(generateTokenOption);
    aboutData.setupCommandLine(&parser);
    parser.process(app);
    aboutData.processCommandLine(&parser);

    if (parser.isSet(generateTokenOption)) {
        return generateToken();
    }

    // One server per session: a second instance exits here with a message.
    const Desktop::DBusService service(Desktop::DBusService::StartupOption::Unique);

    CorvelMcpProtocolManager manager;
    const QString url = parser.value(urlOption);
    if (!manager.startServer(url)) {
        return 0;
    }
    // A URL from the command line that cannot be served stays so (reload ignores it): end
    // instead of holding the bus name while serving nothing. The reason is in the log.
    if (!url.isEmpty() && !manager.isListening()) {
        return 1;
    }

    // A stopped service leaves its event loop like a disabled one, so that everything it
    // holds is released in order.
    const Desktop::TerminationHandler terminationHandler;
    // Folder resources follow their files while the server runs.
    FileResources::ResourceWatcher resourceWatcher;
    resourceWatcher.start();
    // Opening the store checks the whole file through one connection's page cache, and the
    // first scans fill more; give that back once the start is over, as after a burst of calls.
    QTimer::singleShot(2000, &app, [] { Corvel::Store::releaseMemory(); });
    QDBusConnection::sessionBus().registerObject(u"/"_s, &manager, QDBusConnection::ExportScriptableSlots);
    return app.exec();
}
