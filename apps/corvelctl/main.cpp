#include "ctlcommands.h"

#include <desktop/desktoptranslation.h>

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvelctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    // The program's catalogue: the summary lines of an import are read by people.
    Desktop::installTranslationCatalogue(QStringLiteral("corvelmcpprotocol"));
    return CorvelCtl::run(QCoreApplication::arguments());
}
