// Runs one piece of the desktop layer in a process of its own, for the behaviour that
// ends a process (exit codes, output) or needs an environment of its own:
//   desktop_testhelper notify                      prints "closed" when the notification closes
//   desktop_testhelper unique <domain> <component> registers uniquely, prints "registered <name>", waits
//   desktop_testhelper about [options]             the standard command line, prints "ran url=<url>"

#include <desktop/desktopaboutdata.h>
#include <desktop/desktopdbusservice.h>
#include <desktop/desktopnotification.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace
{
int notify(QCoreApplication &app)
{
    auto *notification = new Desktop::Notification(u"Test-Event"_s, Desktop::Notification::Flag::Persistent);
    notification->setTitle(u"Nobody hears this"_s);
    notification->setActions({u"Accept"_s});
    QObject::connect(notification, &Desktop::Notification::closed, &app, [] {
        QTextStream(stdout) << "closed\n";
        // Leave through the event loop so that the notification's deferred deletion runs.
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    });
    notification->sendEvent();
    QTimer::singleShot(20000, &app, [] {
        QTextStream(stdout) << "no answer\n";
        QCoreApplication::exit(3);
    });
    return app.exec();
}

int unique(QCoreApplication &app, const QStringList &arguments)
{
    if (arguments.size() < 4) {
        return 2;
    }
    QCoreApplication::setOrganizationDomain(arguments.at(2));
    QCoreApplication::setApplicationName(arguments.at(3));
    Desktop::DBusService service(Desktop::DBusService::StartupOption::Unique);
    QTextStream out(stdout);
    out << "registered " << service.serviceName() << Qt::endl;
    // Holds the name until the test ends the process.
    return app.exec();
}

int about(QCoreApplication &app)
{
    Desktop::AboutData about(u"corveltest"_s, u"Corvel Test"_s, u"2.5"_s, u"A program for tests"_s);
    about.setOrganizationDomain(u"veltra.org"_s);
    about.setBugAddress(u"bugs@example.org"_s);
    about.setLicenseText(u"Licensed for testing only."_s);
    about.addAuthor(u"Ann Example"_s, u"Maintainer"_s, u"ann@example.org"_s);
    Desktop::AboutData::setApplicationData(about);

    QCommandLineParser parser;
    const QCommandLineOption urlOption(u"url"_s, u"Url where server listens."_s, u"url"_s);
    parser.addOption(urlOption);
    about.setupCommandLine(&parser);
    QStringList arguments = app.arguments();
    arguments.removeAt(1); // the helper's command
    parser.process(arguments);
    about.processCommandLine(&parser);
    QTextStream(stdout) << "ran url=" << parser.value(urlOption) << Qt::endl;
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const QString command = arguments.value(1);
    if (command == u"notify") {
        return notify(app);
    }
    if (command == u"unique") {
        return unique(app, arguments);
    }
    if (command == u"about") {
        return about(app);
    }
    QTextStream(stderr) << "unknown command " << command << Qt::endl;
    return 2;
}
