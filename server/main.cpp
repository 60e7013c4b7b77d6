#include "corvelmcpprotocolmanager.h"

#include <desktop/desktopaboutdata.h>
#include <desktop/desktopcrashhandler.h>
#include <desktop/desktopdbusservice.h>
#include <desktop/desktopterminationhandler.h>
#include <desktop/desktoptranslation.h>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Only an explicit quit (a reload that finds the server disabled) or a signal ends the
    // program; finished jobs and closed sockets must not.
    app.setQuitLockEnabled(false);

    Desktop::installTranslationCatalogue(u"corvelmcpprotocol"_s);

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
    aboutData.setupCommandLine(&parser);
    parser.process(app);
    aboutData.processCommandLine(&parser);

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
    QDBusConnection::sessionBus().registerObject(u"/"_s, &manager, QDBusConnection::ExportScriptableSlots);
    return app.exec();
}
