/*
 * Checks how Desktop::Config combines the user's file with the default files of the system
 * directories, and how it treats a group called General. init() points the XDG variables at a new
 * temporary directory, so it has to run before a test opens its configuration. The tests then
 * write raw files, read them through config groups, and compare the bytes on disk where the
 * written form matters. Many reads pass a default that differs from the expected value, so that a
 * key that was not found cannot look like a success.
 */
#include <desktop/desktopconfig.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace
{
// The user's file and both default files share this name; only their directories differ.
const QString sFileName = u"corveltestrc"_s;

// Creates the parent directories first, because a fresh temporary directory has neither home nor
// the defaults folders. Truncating makes a second call replace the whole file, which the reparse
// test relies on. A short write counts as failure.
bool writeFile(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    return file.write(contents) == contents.size();
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class ConfigTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cascadePrecedence();
    void generalGroupReadsHandWrittenFile_data();
    void generalGroupReadsHandWrittenFile();
    void generalGroupWritesLiteralSection();
    void reparseSeesExternalWrite();

private:
    QString userFile() const { return mRoot->filePath(u"home/"_s + sFileName); }
    // The number has to be 1 or 2 to name a directory that init() lists in XDG_CONFIG_DIRS.
    QString defaultsFile(int n) const { return mRoot->filePath(u"defaults%1/"_s.arg(n) + sFileName); }

    // Replaced before each test; the old object removes its directory and the files in it.
    std::unique_ptr<QTemporaryDir> mRoot;
};

void ConfigTest::init()
{
    // Each test gets fresh directories; QStandardPaths reads the variables at every call.
    mRoot = std::make_unique<QTemporaryDir>();
    QVERIFY(mRoot->isValid());
    qputenv("XDG_CONFIG_HOME", mRoot->filePath(u"home"_s).toLocal8Bit());
    // The list is separated by colons and runs from the most to the least important directory, so
    // defaults1 wins over defaults2.
    qputenv("XDG_CONFIG_DIRS",
            (mRoot->filePath(u"defaults1"_s) + u':' + mRoot->filePath(u"defaults2"_s)).toLocal8Bit());
}

void ConfigTest::cascadePrecedence()
{
    // The keys overlap on purpose. "shared" is in all three files and must come from the user's,
    // "firstOnly" is in both default files and must be 1 from the first, and "secondOnly" must be
    // found in the last.
    QVERIFY(writeFile(defaultsFile(1), "[Server]\nshared=first\nfirstOnly=1\n[General]\nAskModify=false\n"));
    QVERIFY(writeFile(defaultsFile(2), "[Server]\nshared=second\nfirstOnly=2\nsecondOnly=yes\n"));
    QVERIFY(writeFile(userFile(), "[Server]\nshared=user\n"));

    auto config = Desktop::Config::openConfig(sFileName);
    QCOMPARE(config->userFilePath(), userFile());
    QCOMPARE(config->cascade().size(), 3);

    auto server = config->group(u"Server"_s);
    QCOMPARE(server.readEntry(u"shared"_s, QString()), u"user"_s);
    QCOMPARE(server.readEntry(u"firstOnly"_s, 0), 1);
    QCOMPARE(server.readEntry(u"secondOnly"_s, QString()), u"yes"_s);
    QCOMPARE(server.readEntry(u"missing"_s, u"fallback"_s), u"fallback"_s);
    QVERIFY(server.hasKey(u"secondOnly"_s));
    QVERIFY(!server.hasKey(u"missing"_s));
    // The user's file has no General group, so this false comes from the first default file.
    QCOMPARE(config->group(u"General"_s).readEntry(u"AskModify"_s, true), false);

    // Writes land in the user's file only and hide the defaults; deleting shows them again.
    server.writeEntry(u"secondOnly"_s, u"mine"_s);
    server.deleteEntry(u"shared"_s);
    // Syncing before the raw files are read keeps the checks below independent of when changes are
    // saved.
    config->sync();
    QCOMPARE(server.readEntry(u"secondOnly"_s, QString()), u"mine"_s);
    QCOMPARE(server.readEntry(u"shared"_s, QString()), u"first"_s);
    // The second default file is the one that already held "secondOnly", so a write in the wrong
    // place would show here.
    QVERIFY(!readFile(defaultsFile(2)).contains("mine"));
    QVERIFY(readFile(userFile()).contains("secondOnly=mine"));
}

void ConfigTest::generalGroupReadsHandWrittenFile_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("askModify");

    // With empty contents the test writes no file at all, so both reads return the defaults they
    // pass: false and true.
    QTest::newRow("no file") << QByteArray() << false << true;
    QTest::newRow("enabled") << QByteArray("[General]\nEnabled=true\n") << true << true;
    QTest::newRow("both off") << QByteArray("[General]\nEnabled=false\nAskModify=false\n") << false << false;
    // Enabled=true belongs to Server and must not leak into General, while AskModify shows that a
    // later section is still read.
    QTest::newRow("among other groups") << QByteArray("[Server]\nEnabled=true\n\n[General]\nAskModify=false\n") << false
                                        << false;
    // Both values are the opposite of the defaults passed, so a value that was not understood
    // would show up: "1" has to give true and "FALSE" false.
    QTest::newRow("numbers and case") << QByteArray("[General]\nEnabled=1\nAskModify=FALSE\n") << true << false;
    // An unreadable value must not switch the server on.
    QTest::newRow("not a boolean") << QByteArray("[General]\nEnabled=maybe\nAskModify=maybe\n") << false << true;
    // The section QSettings itself would use for a group called General is not ours.
    QTest::newRow("escaped section") << QByteArray("[%General]\nEnabled=true\n") << false << true;
}

void ConfigTest::generalGroupReadsHandWrittenFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, enabled);
    QFETCH(bool, askModify);

    if (!contents.isEmpty()) {
        QVERIFY(writeFile(userFile(), contents));
    }
    auto config = Desktop::Config::openConfig(sFileName);
    const auto general = config->group(u"General"_s);
    QCOMPARE(general.readEntry(u"Enabled"_s, false), enabled);
    QCOMPARE(general.readEntry(u"AskModify"_s, true), askModify);
    // The QVariant overload has to agree with the bool one. The row with "maybe" is the hard case,
    // since a QVariant holding that string converts to true, yet false is expected.
    QCOMPARE(general.readEntry(u"Enabled"_s, QVariant(false)).toBool(), enabled);
}

void ConfigTest::generalGroupWritesLiteralSection()
{
    {
        // There is no sync() here: the object goes out of scope before the file is read, and the
        // entries must be on disk by then.
        auto config = Desktop::Config::openConfig(sFileName);
        auto general = config->group(u"General"_s);
        general.writeEntry(u"Enabled"_s, true);
        general.writeEntry(u"AskModify"_s, false);
        config->group(u"Server"_s).writeEntry(u"url"_s, u"http://127.0.0.1:1/mcp"_s);
    }
    const QByteArray written = readFile(userFile());
    // The keys were written in the other order; the expected text has them sorted, directly below
    // the literal section header.
    QVERIFY2(written.contains("[General]\nAskModify=false\nEnabled=true\n"), written.constData());
    QVERIFY2(!written.contains("%General"), written.constData());

    // Another reader of the same file (a plain QSettings, as a library might use) agrees.
    QSettings plain(userFile(), QSettings::IniFormat);
    // QSettings reads the entries of an INI file's [General] section as keys without a group, so
    // this key has no prefix while the url needs "Server/".
    QCOMPARE(plain.value(u"Enabled"_s).toString(), u"true"_s);
    QCOMPARE(plain.value(u"Server/url"_s).toString(), u"http://127.0.0.1:1/mcp"_s);
}

void ConfigTest::reparseSeesExternalWrite()
{
    QVERIFY(writeFile(userFile(), "[General]\nEnabled=false\n"));
    auto config = Desktop::Config::openConfig(sFileName);
    auto general = config->group(u"General"_s);
    QCOMPARE(general.readEntry(u"Enabled"_s, true), false);

    // Another process rewrites the file (as the settings module does on save).
    QVERIFY(writeFile(userFile(), "[General]\nEnabled=true\nAskModify=false\n"));
    config->reparseConfiguration();
    // The group was fetched before the file changed, so this also shows that an existing group
    // follows a reparse.
    QCOMPARE(general.readEntry(u"Enabled"_s, false), true);
    QCOMPARE(general.readEntry(u"AskModify"_s, true), false);

    // A file removed from under us reads as the defaults again.
    QVERIFY(QFile::remove(userFile()));
    config->reparseConfiguration();
    // The last value read was true, so false means that the old contents are gone and the default
    // passed here applies.
    QCOMPARE(general.readEntry(u"Enabled"_s, false), false);
}

QTEST_GUILESS_MAIN(ConfigTest)
#include "tst_desktopconfig.moc"
