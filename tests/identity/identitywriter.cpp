// A second process for the identity tests: adds identities to one identity file, one
// commit per identity, so that its writes interleave with those of other processes.
//
// identitywriter <file> <count> <tag>

#include <identity/identitymanager.h>

#include <QCoreApplication>
#include <QTextStream>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        QTextStream(stderr) << "usage: identitywriter <file> <count> <tag>\n";
        return 2;
    }
    Identities::IdentityManager manager(args.at(1));
    const int count = args.at(2).toInt();
    const QString tag = args.at(3);
    for (int i = 0; i < count; ++i) {
        Identities::Identity &identity = manager.newFromScratch(manager.makeUnique(u"%1 %2"_s.arg(tag).arg(i)));
        identity.setPrimaryEmailAddress(u"%1.%2@example.org"_s.arg(tag).arg(i));
        if (!manager.commit()) {
            QTextStream(stderr) << "commit failed: " << manager.errorString() << '\n';
            return 1;
        }
    }
    return 0;
}
