#include "ctlcommands.h"

#include <desktop/desktoptranslation.h>
#include <fileresources/resourcekind.h>

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvelctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    // The program's catalogue: the summary lines of an import are read by people.
    Desktop::installTranslationCatalogue(QStringLiteral("corvelmcpprotocol"));
    // Changes to items of folder resources go to their files.
    FileResources::registerKinds();
    return CorvelCtl::run(QCoreApplication::arguments());
}
