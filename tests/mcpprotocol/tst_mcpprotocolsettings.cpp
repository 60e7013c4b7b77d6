// Settings storage through a cascade of QSettings files, and the queued loadSettings.

#include <mcpprotocol/mcpprotocolserverutils.h>
#include <mcpprotocol/mcpprotocolsettings.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

// The tests share one temporary directory, and init() gives each of them two fresh settings
// objects on files without content. Tests write through those objects or saveSettings() and read
// back through the functions of McpProtocolServerUtils.
class McpProtocolSettingsTest : public QObject
{
    Q_OBJECT
private:
    // Declared before the settings objects, so it is destroyed after them: a QSettings may still
    // write pending changes when it is destroyed, and needs the directory then.
    QTemporaryDir mDir;
    std::unique_ptr<QSettings> mUser;
    std::unique_ptr<QSettings> mDefaults;

    // The order is the precedence: the user's file comes before the defaults. The pointers are
    // borrowed and hold only until mUser and mDefaults are reset.
    QList<QSettings *> cascade() const { return {mUser.get(), mDefaults.get()}; }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so nothing stored by one row
    // reaches the next.
    void init()
    {
        QVERIFY(mDir.isValid());
        QFile::remove(mDir.filePath(u"user.rc"_s));
        QFile::remove(mDir.filePath(u"defaults.rc"_s));
        mUser = std::make_unique<QSettings>(mDir.filePath(u"user.rc"_s), QSettings::IniFormat);
        mDefaults = std::make_unique<QSettings>(mDir.filePath(u"defaults.rc"_s), QSettings::IniFormat);
    }

    void defaultsWhenNothingStored()
    {
        const McpProtocolSettings settings = McpProtocolServerUtils::readSettings(cascade());
        QCOMPARE(settings, McpProtocolSettings());
        // Equality with a default-constructed object would still hold if the defaults changed; the
        // literal address pins them.
        QCOMPARE(settings.serverUrl(), QUrl(u"http://127.0.0.1:6281/mcp"_s));
        QVERIFY(settings.allowedOrigins().isEmpty());
    }

    void roundTripThroughTheFile_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("origins");
        QTest::addColumn<QString>("token");
        // The rows have two, one and no origins because an INI file does not tell a list of one
        // string from a plain string, and an empty list has to be stored in a form of its own.
        QTest::newRow("several origins") << u"http://127.0.0.1:7000/other"_s
                                         << QStringList{u"https://a.example"_s, u"http://b.example:8080"_s}
                                         << QString();
        QTest::newRow("one origin, a token") << u"http://[::1]:6281/mcp"_s << QStringList{u"https://a.example"_s}
                                             << McpProtocolServerUtils::generateAccessToken();
        QTest::newRow("no origins") << u"http://localhost:1/x"_s << QStringList() << QString();
    }

    void roundTripThroughTheFile()
    {
        QFETCH(QString, url);
        QFETCH(QStringList, origins);
        QFETCH(QString, token);
        McpProtocolSettings settings;
        settings.setServerUrl(QUrl(url));
        settings.setAllowedOrigins(origins);
        settings.setAccessToken(token);
        McpProtocolServerUtils::saveSettings(*mUser, settings);
        // A fresh reader sees what reached the disk.
        QSettings reread(mDir.filePath(u"user.rc"_s), QSettings::IniFormat);
        QCOMPARE(McpProtocolServerUtils::readSettings({&reread}), settings);
        // The keys live in a group of their own.
        QCOMPARE(reread.childGroups(), QStringList{u"McpServer"_s});
        // A file with a token is its owner's alone.
        const QFile::Permissions permissions = QFileInfo(mDir.filePath(u"user.rc"_s)).permissions();
        // The owner's own bits are left out, as they may be set. With a token, the group and other
        // bits must all be clear.
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        if (!token.isEmpty())
            QCOMPARE(permissions & others, QFile::Permissions());
    }

    void generatedTokensAreLongRandomAndSendable()
    {
        const QString first = McpProtocolServerUtils::generateAccessToken();
        const QString second = McpProtocolServerUtils::generateAccessToken();
        // 256 / 6 is 42.67, so 43 characters are needed.
        QCOMPARE(first.size(), 43); // 256 bits in unpadded base64url
        QVERIFY(first != second);
        QVERIFY(McpProtocolSettings::isValidAccessToken(first));
        // Decoding skips characters outside the alphabet. Were one of the 43 skipped, 42 * 6 = 252
        // bits would give only 31 bytes, so 32 also shows that each character belongs to
        // base64url.
        QCOMPARE(QByteArray::fromBase64(first.toLatin1(), QByteArray::Base64UrlEncoding).size(), 32);
    }

    void firstFileWithTheKeyWins()
    {
        // The keys are set one by one, not with saveSettings(), so that a file can hold one key
        // and lack the other.
        mDefaults->setValue(u"McpServer/ServerUrl"_s, u"http://127.0.0.1:9000/mcp"_s);
        mDefaults->setValue(u"McpServer/AllowedOrigins"_s, QStringList{u"https://default.example"_s});
        QCOMPARE(McpProtocolServerUtils::readSettings(cascade()).serverUrl(), QUrl(u"http://127.0.0.1:9000/mcp"_s));

        // The user's file overrides one key; the other still comes from the defaults.
        mUser->setValue(u"McpServer/ServerUrl"_s, u"http://127.0.0.1:9100/mcp"_s);
        McpProtocolSettings settings = McpProtocolServerUtils::readSettings(cascade());
        QCOMPARE(settings.serverUrl(), QUrl(u"http://127.0.0.1:9100/mcp"_s));
        QCOMPARE(settings.allowedOrigins(), QStringList{u"https://default.example"_s});

        // An emptied list in the user's file wins over the defaults' list.
        McpProtocolSettings cleared = settings;
        cleared.setAllowedOrigins({});
        McpProtocolServerUtils::saveSettings(*mUser, cleared);
        QCOMPARE(McpProtocolServerUtils::readSettings(cascade()), cleared);
    }

    void loadSettingsCallsBackFromTheEventLoop()
    {
        mUser->setValue(u"McpServer/ServerUrl"_s, u"http://127.0.0.1:9200/mcp"_s);
        QObject context;
        // Starts empty, so a callback that has not run differs from one that delivered default
        // settings.
        std::optional<McpProtocolSettings> received;
        McpProtocolServerUtils::loadSettings(cascade(), &context,
                                             [&received](const McpProtocolSettings &settings) { received = settings; });
        QVERIFY(!received); // not inside the call
        // The files may go before the callback runs; what was read stays.
        mUser.reset();
        mDefaults.reset();
        // Runs the event loop until the callback has set the value, or fails after the time limit.
        QTRY_VERIFY(received);
        QCOMPARE(received->serverUrl(), QUrl(u"http://127.0.0.1:9200/mcp"_s));
    }

    void loadSettingsSkipsDeadContext()
    {
        // Held by a pointer so that it can be destroyed between the call and the event loop's next
        // turn.
        auto context = std::make_unique<QObject>();
        bool called = false;
        McpProtocolServerUtils::loadSettings(cascade(), context.get(),
                                             [&called](const McpProtocolSettings &) { called = true; });
        context.reset();
        // A second, living context is called back after the first would have been.
        QObject alive;
        bool aliveCalled = false;
        McpProtocolServerUtils::loadSettings(cascade(), &alive,
                                             [&aliveCalled](const McpProtocolSettings &) { aliveCalled = true; });
        QTRY_VERIFY(aliveCalled);
        // Checked only once aliveCalled is set: before that, a false value would merely mean that
        // the event loop had not got that far.
        QVERIFY(!called);
    }
};

// Creates a QCoreApplication, whose event loop the queued callbacks need, without requiring a
// display.
QTEST_GUILESS_MAIN(McpProtocolSettingsTest)
#include "tst_mcpprotocolsettings.moc"
