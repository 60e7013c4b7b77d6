// The store's agents: the default resources and saving an agent's state.

#include "storetestutils.h"

#include <corvel/corvelagentmanager.h>

#include <QTest>

using namespace Qt::StringLiterals;
using namespace StoreTest;
using Corvel::Collection;
using Corvel::Item;
using Corvel::Job;

// Qt Test calls init() before and cleanup() after each test slot, so a slot added here starts on a
// new store and sees nothing an earlier one saved.
class TestCorvelAgents : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void agents();

private:
    FreshStore mStore;
    QString mPath;
};

void TestCorvelAgents::init()
{
    // A fresh store per test function.
    QVERIFY(mStore.setUp());
    mPath = mStore.path();
}

void TestCorvelAgents::cleanup()
{
    mStore.tearDown();
}

void TestCorvelAgents::agents()
{
    Corvel::AgentManager *manager = Corvel::AgentManager::self();
    Corvel::AgentInstance::List instances = manager->instances();
    // Nothing has been saved yet, so these three come with the new store itself.
    QCOMPARE(instances.size(), 3);
    for (const Corvel::AgentInstance &instance : std::as_const(instances)) {
        QVERIFY(instance.type().capabilities().contains(u"Resource"_s));
        QCOMPARE(instance.status(), int(Corvel::AgentInstance::Idle));
        QVERIFY(instance.isOnline());
        QVERIFY(!instance.name().isEmpty());
    }

    // A new agent, then a change of an existing resource's state.
    Corvel::AgentInstance agent;
    agent.setIdentifier(u"corvel_indexer"_s);
    agent.setName(u"Indexer"_s);
    Corvel::AgentType type;
    type.setIdentifier(u"corvel_indexer"_s);
    type.setCapabilities({u"Unique"_s});
    agent.setType(type);
    // The identifier is not among the three instances, so this save has to add one.
    QVERIFY2(manager->saveInstance(agent), qPrintable(manager->lastErrorText()));

    // Works on a local copy; the setters reach the store only through saveInstance(), and the
    // checks below read back through the manager.
    Corvel::AgentInstance resource = instances.first();
    resource.setStatus(Corvel::AgentInstance::Broken);
    resource.setStatusMessage(u"Cannot read the file"_s);
    resource.setIsOnline(false);
    QVERIFY(manager->saveInstance(resource));

    instances = manager->instances();
    // Three at the start plus the indexer make four; saving the changed resource must update its
    // entry, not add a fifth.
    QCOMPARE(instances.size(), 4);
    const Corvel::AgentInstance reread = manager->instance(resource.identifier());
    QCOMPARE(reread.status(), int(Corvel::AgentInstance::Broken));
    QCOMPARE(reread.statusMessage(), u"Cannot read the file"_s);
    QVERIFY(!reread.isOnline());
    // The type was not touched, so saving a new status must leave the capabilities as they were.
    QCOMPARE(reread.type().capabilities(), QStringList{u"Resource"_s});
    QCOMPARE(manager->instance(u"corvel_indexer"_s).type().capabilities(), QStringList{u"Unique"_s});
    // An unknown identifier gives an invalid instance, and an instance without an identifier is
    // refused.
    QVERIFY(!manager->instance(u"nobody"_s).isValid());
    QVERIFY(!manager->saveInstance(Corvel::AgentInstance()));
}

// Runs the slots under a QCoreApplication, enough for the event loop and in need of no display.
QTEST_GUILESS_MAIN(TestCorvelAgents)
#include "tst_corvelagents.moc"
