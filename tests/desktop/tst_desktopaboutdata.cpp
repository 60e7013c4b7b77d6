/*
 * Checks Desktop::AboutData from two sides. Within this process it sets the data and reads it
 * back, both from QCoreApplication and from the stored copy. The standard command line options
 * print and end the process, so they run in a helper, and each data row gives the arguments, the
 * exit code and the text expected on its standard output.
 */
#include "testprocess.h"

#include <desktop/desktopaboutdata.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

class AboutDataTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void becomesApplicationData();
    void standardOptions_data();
    void standardOptions();
};

void AboutDataTest::becomesApplicationData()
{
    Desktop::AboutData about(u"corvelmcpprotocol"_s, u"Corvel MCP Server"_s, u"1.0"_s, u"Corvel MCP Server"_s);
    about.setOrganizationDomain(u"veltra.org"_s);
    about.addAuthor(u"Ann Example"_s, u"Maintainer"_s, u"ann@example.org"_s);
    Desktop::AboutData::setApplicationData(about);

    QCOMPARE(QCoreApplication::applicationName(), u"corvelmcpprotocol"_s);
    QCOMPARE(QCoreApplication::applicationVersion(), u"1.0"_s);
    QCOMPARE(QCoreApplication::organizationDomain(), u"veltra.org"_s);
    const Desktop::AboutData stored = Desktop::AboutData::applicationData();
    QCOMPARE(stored.displayName(), u"Corvel MCP Server"_s);
    QCOMPARE(stored.authors().size(), 1);
    QCOMPARE(stored.authors().first().task, u"Maintainer"_s);
}

void AboutDataTest::standardOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("expectedOutput");

    QTest::newRow("no options") << QStringList() << 0 << QStringList{u"ran url="_s};
    // The helper adds this option itself, so giving it does not end the run: the parsed value
    // comes back in the helper's last line.
    QTest::newRow("url") << QStringList{u"--url"_s, u"http://127.0.0.1:1/mcp"_s} << 0
                         << QStringList{u"ran url=http://127.0.0.1:1/mcp"_s};
    QTest::newRow("version") << QStringList{u"--version"_s} << 0 << QStringList{u"corveltest 2.5"_s};
    QTest::newRow("help") << QStringList{u"--help"_s} << 0
                          << QStringList{u"A program for tests"_s, u"--url <url>"_s, u"--author"_s, u"--license"_s,
                                         u"--version"_s};
    QTest::newRow("author") << QStringList{u"--author"_s} << 0
                            << QStringList{u"Ann Example <ann@example.org>"_s, u"Maintainer"_s, u"bugs@example.org"_s};
    QTest::newRow("license") << QStringList{u"--license"_s} << 0 << QStringList{u"Licensed for testing only."_s};
    // The exit code of 1 is the point of this row. The list of expected texts is empty, so the
    // output is checked only for the absence of "ran url=".
    QTest::newRow("unknown option") << QStringList{u"--bogus"_s} << 1 << QStringList();
}

void AboutDataTest::standardOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QStringList, expectedOutput);

    QProcess helper;
    // The helper picks its mode from the first argument and removes it before parsing, so the
    // parser sees just the row's arguments.
    QVERIFY2(TestProcess::start(helper, QStringLiteral(CORVEL_DESKTOP_TESTHELPER), QStringList{u"about"_s} + arguments),
             qPrintable(helper.errorString()));
    QVERIFY(TestProcess::finish(helper));
    // An exit code means something only after a normal exit, so a crash has to be ruled out first.
    QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
    QCOMPARE(helper.exitCode(), exitCode);
    const QString output = QString::fromLocal8Bit(helper.readAllStandardOutput());
    // Each text may stand anywhere in the output, so the layout of the help text can change
    // without breaking the test.
    for (const QString &expected : expectedOutput) {
        QVERIFY2(output.contains(expected), qPrintable(output));
    }
    // Only a normal run goes on past the standard options.
    QCOMPARE(output.contains(u"ran url="_s), arguments.isEmpty() || arguments.first() == u"--url"_s);
}

QTEST_GUILESS_MAIN(AboutDataTest)
#include "tst_desktopaboutdata.moc"
