#include "ctloutput.h"

namespace CorvelCtl
{
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

void printError(const QString &text)
{
    // Keep the order of what went to standard output before the error.
    out().flush();
    err() << "corvelctl: " << text << Qt::endl;
}
} // namespace CorvelCtl
