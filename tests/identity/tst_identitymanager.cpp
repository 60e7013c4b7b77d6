/*
 * Runs identity managers against a JSON file in a temporary folder and compares what they hold in
 * memory with what reaches the file. A change stays pending in its manager until commit(), so the
 * order of adding, committing and reading decides what a test sees. The file also changes from
 * outside the manager under test: through a second manager on the same path, through JSON written
 * by hand, and through child processes. The tests share just the folder and the path, which are
 * set up anew before each test function and data row.
 */
#include <identity/identitymanager.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using Identities::Identity;
using Identities::IdentityManager;

class TestIdentityManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void storedFieldsAndLookups();
    void defaultIdentity();
    void makeUnique_data();
    void makeUnique();
    void seesAnotherManagersCommit();
    void staleCommitKeepsTheOthersIdentity();
    void updateKeepsFieldsAndUnknownKeys();
    void handEditedUoidsAreRepairedAlike();
    void unreadableFileIsNeverOverwritten();
    void twoProcessesWriteAtOnce();

private:
    // Gives an empty array for a missing or unreadable file as well as for an empty one, so
    // compare it with content that is not empty.
    QByteArray fileBytes() const;
    // Puts bytes in the file without going through a manager, as a hand edit or another program
    // would.
    void writeFile(const QByteArray &bytes) const;

    // Held by pointer so that init() can replace the folder; destroying the old one deletes it
    // with its content.
    std::unique_ptr<QTemporaryDir> mDir;
    QString mPath;
};

QByteArray TestIdentityManager::fileBytes() const
{
    QFile file(mPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestIdentityManager::writeFile(const QByteArray &bytes) const
{
    // A test may call this before any commit has made the config folder, and QFile does not create
    // missing folders.
    QVERIFY(QDir().mkpath(QFileInfo(mPath).absolutePath()));
    QFile file(mPath);
    // Truncating matters when a shorter text follows a longer one: leftover bytes at the end would
    // spoil the JSON.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The bytes may sit in QFile's buffer until the destructor closes the file at the end of this
    // function, so a manager used afterwards reads the full text.
    file.write(bytes);
}

void TestIdentityManager::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
    // A folder that does not exist yet: the first commit makes it.
    mPath = mDir->filePath(u"config/identities.json"_s);
}

void TestIdentityManager::storedFieldsAndLookups()
{
    {
        // The inner scope ends this manager before the file is read back, so the values checked
        // below cannot come from its memory.
        IdentityManager manager(mPath);
        QVERIFY(manager.identities().isEmpty());
        Identity &identity = manager.newFromScratch(u"Work"_s);
        identity.setPrimaryEmailAddress(u"ann@example.org"_s);
        identity.setEmailAliases({u"a.example@example.org"_s, u"info@example.org"_s});
        identity.setFullName(u"Ann Example, Jr."_s);
        identity.setOrganization(u"Exämple Ltd"_s);
        identity.setReplyToAddress(u"reply@example.org"_s);
        identity.setCc(u"cc@example.org"_s);
        identity.setBcc(u"bcc@example.org"_s);
        // Leading blanks and a line break in the signature show whether storing trims or folds the
        // text.
        identity.setSignature({u"  -- \nAnn"_s, true});
        identity.setTransport(u"7"_s);
        identity.setDrafts(u"42"_s);
        QVERIFY(manager.hasPendingChanges());
        QVERIFY(manager.commit());
        QVERIFY(!manager.hasPendingChanges());
    }

    // A new manager reads it all back from the file.
    IdentityManager manager(mPath);
    const QList<Identity> identities = manager.identities();
    QCOMPARE(identities.size(), 1);
    const Identity identity = identities.first();
    QVERIFY(identity.uoid() != 0);
    QCOMPARE(identity.identityName(), u"Work"_s);
    QCOMPARE(identity.primaryEmailAddress(), u"ann@example.org"_s);
    QCOMPARE(identity.emailAliases(), QStringList({u"a.example@example.org"_s, u"info@example.org"_s}));
    QCOMPARE(identity.fullName(), u"Ann Example, Jr."_s);
    // The comma would split an address list: the name is quoted.
    QCOMPARE(identity.fullEmailAddress(), u"\"Ann Example, Jr.\" <ann@example.org>"_s);
    QCOMPARE(identity.organization(), u"Exämple Ltd"_s);
    QCOMPARE(identity.replyToAddress(), u"reply@example.org"_s);
    QCOMPARE(identity.cc(), u"cc@example.org"_s);
    QCOMPARE(identity.bcc(), u"bcc@example.org"_s);
    QCOMPARE(identity.signature(), (Identities::Signature{u"  -- \nAnn"_s, true}));
    QCOMPARE(identity.transport(), u"7"_s);
    QCOMPARE(identity.drafts(), u"42"_s);

    QCOMPARE(manager.identityForUoid(identity.uoid()).identityName(), u"Work"_s);
    // With a single identity stored, the next number belongs to nobody. Should the uoid be the
    // largest quint32, the sum wraps to 0, which must give a null identity too.
    QVERIFY(manager.identityForUoid(identity.uoid() + 1).isNull());
    QVERIFY(manager.identityForUoid(0).isNull());
    // The address is an alias, not the primary address, and is written in another case: both must
    // still lead to the identity.
    QCOMPARE(manager.identityForAddress(u"INFO@example.org"_s).uoid(), identity.uoid());
    QVERIFY(manager.identityForAddress(u"someone@example.org"_s).isNull());
}

void TestIdentityManager::defaultIdentity()
{
    IdentityManager manager(mPath);
    // Without identities there is nothing to fall back to.
    QVERIFY(manager.defaultIdentity().isNull());
    QVERIFY(manager.identityForUoidOrDefault(5).isNull());
    // A uoid that no identity has is refused, so the default cannot point at nothing.
    QVERIFY(!manager.setAsDefault(5));

    // The uoid is taken at once and the reference dropped, so the second call may move the stored
    // identities without harm. The uoid is there before the commit.
    const quint32 first = manager.newFromScratch(u"First"_s).uoid();
    const quint32 second = manager.newFromScratch(u"Second"_s).uoid();
    QVERIFY(first != 0 && second != 0 && first != second);
    QVERIFY(manager.commit());

    // None set: the first one is the default, and the only one marked.
    QCOMPARE(manager.defaultIdentity().uoid(), first);
    // The fallback must show in the identities' own marks too, not just in defaultIdentity().
    QList<bool> marks;
    for (const Identity &identity : manager.identities()) {
        marks.append(identity.isDefault());
    }
    QCOMPARE(marks, QList<bool>({true, false}));

    QVERIFY(manager.setAsDefault(second));
    QVERIFY(manager.commit());
    // A fresh manager proves that the default set by hand was stored and now beats the
    // first-in-file rule.
    IdentityManager reader(mPath);
    QCOMPARE(reader.defaultIdentity().uoid(), second);
    QCOMPARE(reader.identityForUoidOrDefault(first).uoid(), first);
    // A known uoid gives its own identity even when it is not the default; 0 means none and gives
    // the default.
    QCOMPARE(reader.identityForUoidOrDefault(0).uoid(), second);
    QCOMPARE(reader.identityForUoidOrDefault(quint32(first ^ second ^ 1)).uoid(), second);
}

void TestIdentityManager::makeUnique_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("free") << QStringList{u"Home"_s} << u"Work"_s << u"Work"_s;
    QTest::newRow("taken") << QStringList{u"Work"_s} << u"Work"_s << u"Work (2)"_s;
    // Counting starts at 2 and goes on to the first free number: "Work" and "Work (2)" are taken,
    // so "Work (3)" comes out.
    QTest::newRow("numbered taken too") << QStringList{u"Work"_s, u"Work (2)"_s} << u"Work"_s << u"Work (3)"_s;
    QTest::newRow("other case is another name") << QStringList{u"work"_s} << u"Work"_s << u"Work"_s;
}

void TestIdentityManager::makeUnique()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    IdentityManager manager(mPath);
    for (const QString &taken : std::as_const(existing)) {
        manager.newFromScratch(taken);
    }
    // Names not committed yet count as taken too.
    QCOMPARE(manager.makeUnique(name), expected);
    QVERIFY(manager.commit());
    // The same answer is expected from a manager that knows the names from the file alone.
    QCOMPARE(IdentityManager(mPath).makeUnique(name), expected);
}

void TestIdentityManager::seesAnotherManagersCommit()
{
    IdentityManager reader(mPath);
    // This first read makes the reader hold the empty state, so the lookup after the commit has to
    // notice that its copy is out of date.
    QVERIFY(reader.identities().isEmpty());
    QSignalSpy changed(&reader, &IdentityManager::changed);

    IdentityManager writer(mPath);
    const quint32 uoid = writer.newFromScratch(u"Work"_s).uoid();
    QVERIFY(writer.commit());

    // No event loop runs between the commit and this lookup, so the reader must check the file
    // during the call itself. The signal has to be out by the time it returns.
    QCOMPARE(reader.identityForUoid(uoid).identityName(), u"Work"_s);
    QCOMPARE(changed.size(), 1);

    // A second change of the same size shows as well (the file is replaced, not rewritten).
    Identity renamed = writer.identityForUoid(uoid);
    // "Home" is as long as "Work", so the size of the file cannot give the change away.
    renamed.setIdentityName(u"Home"_s);
    // The renamed identity is a copy; it reaches the manager through this call and the file
    // through the commit.
    QVERIFY(writer.updateIdentity(renamed));
    QVERIFY(writer.commit());
    QCOMPARE(reader.identityForUoid(uoid).identityName(), u"Home"_s);
    QCOMPARE(changed.size(), 2);
}

void TestIdentityManager::staleCommitKeepsTheOthersIdentity()
{
    IdentityManager first(mPath);
    IdentityManager second(mPath);
    // Both make the name unique against the same empty file and add it.
    const quint32 secondUoid = second.newFromScratch(second.makeUnique(u"Work"_s)).uoid();
    QVERIFY(second.setAsDefault(secondUoid));
    const quint32 firstUoid = first.newFromScratch(first.makeUnique(u"Work"_s)).uoid();
    QVERIFY(first.commit());
    QVERIFY(second.commit());

    IdentityManager reader(mPath);
    const QList<Identity> identities = reader.identities();
    QCOMPARE(identities.size(), 2);
    // The order follows the commits, not the calls: the second manager added its identity earlier
    // but committed later, so it comes last and takes the number.
    QCOMPARE(identities.at(0).uoid(), firstUoid);
    QCOMPARE(identities.at(0).identityName(), u"Work"_s);
    QCOMPARE(identities.at(1).uoid(), secondUoid);
    QCOMPARE(identities.at(1).identityName(), u"Work (2)"_s);
    // The default is tied to the uoid, so it survives both the merge and the renaming.
    QCOMPARE(reader.defaultIdentity().uoid(), secondUoid);
    // The committing manager shows the file as it wrote it.
    QCOMPARE(second.identities().size(), 2);
}

void TestIdentityManager::updateKeepsFieldsAndUnknownKeys()
{
    // As a newer version might have written it.
    writeFile(R"({"version": 1, "default": 9, "future": "top",
                 "identities": [
                   {"uoid": 9, "name": "Home", "email": "ann@example.org", "pgpKey": "ABCD"},
                   {"uoid": 12, "name": "Work", "email": "ann@work.example"}]})");
    IdentityManager manager(mPath);
    Identity home = manager.identityForUoid(9);
    QCOMPARE(home.primaryEmailAddress(), u"ann@example.org"_s);
    home.setFullName(u"Ann"_s);
    QVERIFY(manager.updateIdentity(home));
    // An identity made from nothing matches no stored one, and updating must not add it.
    QVERIFY(!manager.updateIdentity(Identity()));
    QVERIFY(manager.setAsDefault(12));
    QVERIFY(manager.commit());

    // The raw JSON is examined because the keys "future" and "pgpKey" are the point here: a commit
    // that wrote only the fields it knows would drop them.
    const QJsonObject object = QJsonDocument::fromJson(fileBytes()).object();
    QCOMPARE(object.value(u"future"_s).toString(), u"top"_s);
    QCOMPARE(object.value(u"default"_s).toInteger(), 12);
    const QJsonArray identities = object.value(u"identities"_s).toArray();
    QCOMPARE(identities.size(), 2);
    const QJsonObject stored = identities.at(0).toObject();
    QCOMPARE(stored.value(u"pgpKey"_s).toString(), u"ABCD"_s);
    QCOMPARE(stored.value(u"fullName"_s).toString(), u"Ann"_s);
    QCOMPARE(stored.value(u"email"_s).toString(), u"ann@example.org"_s);
    QCOMPARE(identities.at(1).toObject().value(u"name"_s).toString(), u"Work"_s);
}

void TestIdentityManager::handEditedUoidsAreRepairedAlike()
{
    // Missing, repeated, zero and too large for 32 bits: the four ways in which a uoid can be
    // unusable here.
    writeFile(R"({"identities": [{"name": "A", "uoid": 2}, {"name": "B"}, {"name": "C", "uoid": 2},
                                 {"name": "D", "uoid": 0}, {"name": "E", "uoid": 99999999999}]})");
    const auto uoids = [this] {
        QList<quint32> result;
        for (const Identity &identity : IdentityManager(mPath).identities()) {
            result.append(identity.uoid());
        }
        return result;
    };
    // A keeps 2. The others take the lowest free number in file order: B gets 1, C skips the taken
    // 2 and gets 3, D gets 4 and E gets 5. Random numbers would differ between two readers.
    const QList<quint32> first = uoids();
    QCOMPARE(first, QList<quint32>({2, 1, 3, 4, 5}));
    // Another process reading the same file gets the same uoids.
    QCOMPARE(uoids(), first);
}

void TestIdentityManager::unreadableFileIsNeverOverwritten()
{
    // Cut off in the middle of the JSON, as after an interrupted write.
    const QByteArray broken = R"({"identities": [{"uoid": 3, "name": "Work")";
    writeFile(broken);
    IdentityManager manager(mPath);
    // The expected message must be announced before the call that prints it; QtTest fails the test
    // if it does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Cannot read the identities"_s));
    QVERIFY(manager.identities().isEmpty());
    manager.newFromScratch(u"Home"_s);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"cannot be read"_s));
    QVERIFY(!manager.commit());
    QVERIFY(!manager.errorString().isEmpty());
    // A failed commit must not throw the new identity away, since the retry below adds nothing
    // again.
    QVERIFY(manager.hasPendingChanges());
    QCOMPARE(fileBytes(), broken);

    // Once the file is readable again, the pending identity joins what it holds.
    writeFile(R"({"identities": [{"uoid": 3, "name": "Work"}]})");
    QVERIFY(manager.commit());
    QCOMPARE(IdentityManager(mPath).identities().size(), 2);
}

void TestIdentityManager::twoProcessesWriteAtOnce()
{
    const QString writer = QCoreApplication::applicationDirPath() + u"/identity_writer"_s;
    QVERIFY2(QFile::exists(writer), qPrintable(writer));
    constexpr int PerWriter = 40;

    // QProcess cannot be copied, hence the pointers. If a check ends the test early, destroying
    // them kills children that still run.
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QString &tag : {u"first"_s, u"second"_s}) {
        auto process = std::make_unique<QProcess>();
        // A failing writer's message then appears in the output of this test.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(writer, {mPath, QString::number(PerWriter), tag});
        QVERIFY(process->waitForStarted());
        processes.push_back(std::move(process));
    }
    // And this process at the same time, from a manager that read the file once.
    IdentityManager manager(mPath);
    for (int i = 0; i < PerWriter; ++i) {
        // The three tags differ, so each name is unique and no commit has a reason to add a number
        // to it.
        manager.newFromScratch(u"third %1"_s.arg(i));
        QVERIFY2(manager.commit(), qPrintable(manager.errorString()));
    }
    for (const auto &process : processes) {
        // waitForFinished() returns false for a process that has already ended, which would look
        // like a failure here.
        if (process->state() != QProcess::NotRunning) {
            QVERIFY(process->waitForFinished(120000));
        }
        // The exit code means something only after a normal exit, so this is checked first.
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
    }

    const QList<Identity> identities = IdentityManager(mPath).identities();
    QSet<quint32> uoids;
    QSet<QString> names;
    for (const Identity &identity : identities) {
        QVERIFY(identity.uoid() != 0);
        uoids.insert(identity.uoid());
        names.insert(identity.identityName());
    }
    // A lost write makes the list shorter than 3 * 40 = 120; a uoid given out twice makes the set
    // smaller than the list.
    QCOMPARE(identities.size(), 3 * PerWriter);
    QCOMPARE(uoids.size(), 3 * PerWriter);
    for (const QString &tag : {u"first"_s, u"second"_s, u"third"_s}) {
        for (int i = 0; i < PerWriter; ++i) {
            QVERIFY2(names.contains(u"%1 %2"_s.arg(tag).arg(i)), qPrintable(u"%1 %2"_s.arg(tag).arg(i)));
        }
    }
}

// Gives the tests a QCoreApplication without a display; applicationDirPath() above depends on it.
QTEST_GUILESS_MAIN(TestIdentityManager)
#include "tst_identitymanager.moc"
