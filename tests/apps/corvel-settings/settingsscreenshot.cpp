// Draws the settings window into an image file: settings-screenshot <file.png> [module id]

#include "settingswindow.h"

#include <QApplication>
#include <QPixmap>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2 || arguments.size() > 3) {
        QTextStream(stderr) << "usage: settings-screenshot <file.png> [module id]\n";
        return 2;
    }
    SettingsWindow window;
    if (arguments.size() == 3 && !window.openModuleOnly(arguments.at(2))) {
        QTextStream(stderr) << "no module " << arguments.at(2) << '\n';
        return 1;
    }
    window.show();
    // The module hands its loaded settings over from the event loop; draw after that.
    int status = 0;
    QTimer::singleShot(200, &window, [&] {
        if (!window.grab().save(arguments.at(1))) {
            QTextStream(stderr) << "cannot write " << arguments.at(1) << '\n';
            status = 1;
        }
        QCoreApplication::quit();
    });
    app.exec();
    return status;
}
