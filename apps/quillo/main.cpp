// quillo: a small mail client over the Corvel store. It shows stored mails and opens
// composers for replies, forwards and drafts when asked on the session bus.

#include "quilloservice.h"

#include <desktop/desktopaboutdata.h>
#include <desktop/desktopdbusservice.h>
#include <desktop/desktopterminationhandler.h>
#include <desktop/desktoptranslation.h>
#include <fileresources/resourcekind.h>

#include <mime/mimelibrary.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QTextStream>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Started by the bus to answer a call, it must not end when its last window closes.
    app.setQuitOnLastWindowClosed(false);
    // Stopped by the session, it leaves the event loop and closes the store cleanly.
    const Desktop::TerminationHandler terminationHandler;
    Desktop::installTranslationCatalogue(u"corvelmcpprotocol"_s);
    Mime::initialize();
    // Drafts saved into a folder resource go to its files.
    FileResources::registerKinds();

    Desktop::AboutData about(u"quillo"_s, Quillo::QuilloService::tr("Quillo"), u"1.0"_s,
                             Quillo::QuilloService::tr("Shows mails of the Corvel store and writes drafts"));
    about.setOrganizationDomain(u"veltra.org"_s);
    Desktop::AboutData::setApplicationData(about);
    QCommandLineParser parser;
    about.setupCommandLine(&parser);
    parser.process(app);
    about.processCommandLine(&parser);

    // The object is there before the name is taken: a caller that sees the name may call at once.
    Quillo::QuilloService service;
    if (!QDBusConnection::sessionBus().registerObject(u"/Quillo"_s, &service, QDBusConnection::ExportScriptableSlots)) {
        QTextStream(stderr) << Quillo::QuilloService::tr("Cannot register the object /Quillo on the session bus: %1")
                                   .arg(QDBusConnection::sessionBus().lastError().message())
                            << '\n';
        return 1;
    }
    // One client per session: a second one exits with a message.
    Desktop::DBusService unique(Desktop::DBusService::StartupOption::Unique);
    return app.exec();
}
