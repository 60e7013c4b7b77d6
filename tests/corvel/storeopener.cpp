// A second process for the store tests: opens new stores at the same moment as other
// processes. It says "ready", then reads database paths from its input, one a line; for
// each it sends the first calls of a new session to that store all at once and answers one
// line: "ok", or "error:" and what failed. It ends at the end of its input.
//
// storeopener

#include "storefirstcalls.h"

#include <QCoreApplication>
#include <QTextStream>

#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    out << "ready\n" << Qt::flush;
    std::string line;
    while (std::getline(std::cin, line)) {
        Corvel::Store::setDatabasePath(QString::fromStdString(line));
        const QStringList errors = runFirstCalls();
        if (errors.isEmpty()) {
            out << "ok\n";
        } else {
            out << "error: " << errors.join(QLatin1String(" | ")).replace(QLatin1Char('\n'), QLatin1Char(' ')) << '\n';
        }
        out << Qt::flush;
    }
    return 0;
}
