/*
 * Checks how the readers in ToolArguments turn one JSON argument into a typed value or end the
 * call with an error. Each test pairs a _data function, whose rows Qt Test feeds in one at a time,
 * with a body that builds a call, watches its finished signal and runs one reader on it. A good
 * value must come back with the call still open, while a bad one must give an empty optional and
 * exactly one result. The readers run directly on the call, without a tool or a store behind them.
 */
#include <toolarguments.h>

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace
{
QJsonValue absent()
{
    // A default QJsonValue is null, which a client can send, so Undefined marks the rows whose key
    // is to be left out altogether.
    return QJsonValue(QJsonValue::Undefined);
}
} // namespace

class ToolArgumentsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // An empty error marks a row that must succeed. expected is compared only then, so the failing
    // rows carry 0 as a filler.
    void positiveId_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<QString>("error");
        QTest::newRow("positive") << QJsonValue(42) << qint64(42) << QString();
        // 1 << 40 is 1099511627776, which does not fit in 32 bits, so a reader that narrows the id
        // to int fails here.
        QTest::newRow("large") << QJsonValue(qint64(1) << 40) << (qint64(1) << 40) << QString();
        QTest::newRow("integral double") << QJsonValue(7.0) << qint64(7) << QString();
        QTest::newRow("absent") << absent() << qint64(0) << u"Argument id must be an integer"_s;
        QTest::newRow("null") << QJsonValue() << qint64(0) << u"Argument id must be an integer"_s;
        QTest::newRow("string") << QJsonValue(u"5"_s) << qint64(0) << u"Argument id must be an integer"_s;
        QTest::newRow("fraction") << QJsonValue(5.5) << qint64(0) << u"Argument id must be an integer"_s;
        // Zero and -3 are integers, so they pass the type check and get the message about the
        // range instead.
        QTest::newRow("zero") << QJsonValue(0) << qint64(0) << u"Argument id must be a positive integer"_s;
        QTest::newRow("negative") << QJsonValue(-3) << qint64(0) << u"Argument id must be a positive integer"_s;
    }

    void positiveId()
    {
        QFETCH(QJsonValue, value);
        QFETCH(qint64, expected);
        QFETCH(QString, error);
        McpProtocolServerToolCall::Arguments arguments;
        // The absent row must leave the key out, so that the reader meets a missing argument and
        // not an entry with an undefined value.
        if (!value.isUndefined()) {
            arguments.insert(u"id"_s, value);
        }
        McpProtocolServerToolCall call(u"t"_s, arguments);
        // The spy has to exist before the reader runs: an error is reported during that call, and
        // the checks below do not wait for it.
        QSignalSpy finished(&call, &McpProtocolServerToolCall::finished);
        const std::optional<qint64> id = ToolArguments::readPositiveId(&call, u"id"_s);
        if (error.isEmpty()) {
            QCOMPARE(id, std::optional<qint64>(expected));
            QCOMPARE(finished.size(), 0);
        } else {
            QVERIFY(!id);
            QCOMPARE(finished.size(), 1);
            QCOMPARE(finished.first().at(0).toString(), error);
            QCOMPARE(finished.first().at(1).toBool(), true);
        }
    }

    // Here expected is also the verdict: an empty one means that the value must be refused. That
    // is unambiguous because a successful read never yields an empty string.
    void nonEmptyString_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("word") << QJsonValue(u"anna"_s) << u"anna"_s;
        QTest::newRow("trimmed") << QJsonValue(u" \t anna smith\n"_s) << u"anna smith"_s;
        QTest::newRow("blanks") << QJsonValue(u"   "_s) << QString();
        QTest::newRow("empty") << QJsonValue(u""_s) << QString();
        QTest::newRow("number") << QJsonValue(3) << QString();
        QTest::newRow("array") << QJsonValue(QJsonArray{u"a"_s}) << QString();
        QTest::newRow("absent") << absent() << QString();
    }

    void nonEmptyString()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QString, expected);
        McpProtocolServerToolCall::Arguments arguments;
        if (!value.isUndefined()) {
            arguments.insert(u"query"_s, value);
        }
        McpProtocolServerToolCall call(u"t"_s, arguments);
        QSignalSpy finished(&call, &McpProtocolServerToolCall::finished);
        const std::optional<QString> text = ToolArguments::readNonEmptyString(&call, u"query"_s);
        if (!expected.isEmpty()) {
            QCOMPARE(text, std::optional<QString>(expected));
            QCOMPARE(finished.size(), 0);
        } else {
            QVERIFY(!text);
            QCOMPARE(finished.size(), 1);
            QCOMPARE(finished.first().at(0).toString(), u"Argument query must be a non-empty string"_s);
        }
    }

    void searchQuery_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("error");
        const QString tooLong = u"Argument query must be a string of at most 1000 characters"_s;
        QTest::newRow("longest") << u"a"_s.repeated(1000) << QString();
        QTest::newRow("blanks around the longest are trimmed first")
            << QString(u" \t"_s + u"a"_s.repeated(1000) + u"\n "_s) << QString();
        // U+1F600 takes two UTF-16 units, so this query has a QString size of 2000 and still
        // counts as 1000 characters. A limit checked with size() would refuse it.
        QTest::newRow("characters outside the BMP count once") << u"\U0001F600"_s.repeated(1000) << QString();
        QTest::newRow("one longer") << u"a"_s.repeated(1001) << tooLong;
        QTest::newRow("one longer outside the BMP") << QString(u"\U0001F600"_s.repeated(1000) + u"a"_s) << tooLong;
        QTest::newRow("blank") << u"  "_s << u"Argument query must be a non-empty string"_s;
    }

    void searchQuery()
    {
        QFETCH(QString, value);
        QFETCH(QString, error);
        McpProtocolServerToolCall call(u"t"_s, {{u"query"_s, value}});
        QSignalSpy finished(&call, &McpProtocolServerToolCall::finished);
        const std::optional<QString> text = ToolArguments::readSearchQuery(&call, u"query"_s);
        if (error.isEmpty()) {
            // The wanted text is derived from the input, so a successful row also proves that the
            // reader returns the trimmed query and not the one it was given.
            QCOMPARE(text, std::optional<QString>(value.trimmed()));
            QCOMPARE(finished.size(), 0);
        } else {
            QVERIFY(!text);
            QCOMPARE(finished.size(), 1);
            QCOMPARE(finished.first().at(0).toString(), error);
            QCOMPARE(finished.first().at(1).toBool(), true);
        }
    }
};

QTEST_GUILESS_MAIN(ToolArgumentsTest)
#include "tst_toolarguments.moc"
