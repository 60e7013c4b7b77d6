#include "ctlcommands.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("corvelctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
    return CorvelCtl::run(QCoreApplication::arguments());
}
