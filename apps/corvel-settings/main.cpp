/*
 * Starts the settings program: installs the translations, fills in the program's data, reads the
 * command line and shows a SettingsWindow. With one positional argument the window shows that
 * module alone, without the side list. Two or more arguments, or an id that no plug-in directory
 * has, end the program with status 1 before the event loop starts.
 */
#include "settingswindow.h"

#include <desktop/desktopaboutdata.h>
#include <desktop/desktoptranslation.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Desktop::installTranslationCatalogue(u"corvelmcpprotocol"_s);

    Desktop::AboutData about(u"corvel-settings"_s, SettingsWindow::tr("Settings"), u"1.0"_s,
                             SettingsWindow::tr("Shows and changes the settings of the Corvel programs"));
    about.setOrganizationDomain(u"veltra.org"_s);
    Desktop::AboutData::setApplicationData(about);

    QCommandLineParser parser;
    about.setupCommandLine(&parser);
    parser.addPositionalArgument(u"module"_s, SettingsWindow::tr("Show only the settings module of this id"),
                                 u"[module]"_s);
    parser.process(app);
    about.processCommandLine(&parser);

    const QStringList modules = parser.positionalArguments();
    if (modules.size() > 1) {
        QTextStream(stderr) << SettingsWindow::tr("Give at most one module id.") << '\n';
        return 1;
    }

    SettingsWindow window;
    // True means only that the id was found. A module that was found but could not be loaded still
    // opens the window, which then shows the reason in place of the page.
    if (!modules.isEmpty() && !window.openModuleOnly(modules.constFirst())) {
        QTextStream(stderr) << SettingsWindow::tr("No settings module \"%1\" was found in %2")
                                   .arg(modules.constFirst(), SettingsWindow::defaultPluginDirectories().join(u", "_s))
                            << '\n';
        return 1;
    }
    window.show();
    return app.exec();
}
