// Tool definitions, argument helpers and the call object: what tools build and read.

#include <mcpprotocol/mcpprotocolimplementation.h>
#include <mcpprotocol/mcpprotocolservertool.h>
#include <mcpprotocol/mcpprotocolservertoolarguments.h>
#include <mcpprotocol/mcpprotocolservertoolcall.h>
#include <mcpprotocol/mcpprotocoltool.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
namespace Args = McpProtocolServerToolArguments;

// Builds tool definitions and compares their JSON with what is expected, feeds JSON values to the
// argument helpers, and drives call objects directly through their answering and cancelling
// methods, with no server running. A slot ending in _data fills a table, and Qt Test runs the slot
// of the same name once per row, where QFETCH reads the columns by name. Every slot builds its own
// objects, so no test depends on another. The declaration below lets the tool kind travel through
// such a table.
Q_DECLARE_METATYPE(McpProtocolToolKind)

namespace
{
// Wraps the text in brackets so that the document has an array at its root whatever the value is:
// 42 becomes [42], and its first element is returned. Text that does not parse gives an empty
// array, and so an undefined value.
QJsonValue parse(const QByteArray &json)
{
    return QJsonDocument::fromJson("[" + json + "]").array().at(0);
}
} // namespace

class McpProtocolToolsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void createToolHints_data()
    {
        QTest::addColumn<McpProtocolToolKind>("kind");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("destructive");
        QTest::newRow("read-only") << McpProtocolToolKind::ReadOnly << true << false;
        QTest::newRow("additive") << McpProtocolToolKind::Additive << false << false;
        QTest::newRow("destructive") << McpProtocolToolKind::Destructive << false << true;
    }

    void createToolHints()
    {
        QFETCH(McpProtocolToolKind, kind);
        QFETCH(bool, readOnly);
        QFETCH(bool, destructive);
        const McpProtocolTool tool = McpProtocolServerTool::createTool(u"contact_search"_s, u"Search Contacts"_s,
                                                                       u"Finds contacts."_s, kind, {}, {});
        QVERIFY(tool.annotations());
        const McpProtocolToolAnnotations annotations = *tool.annotations();
        // Comparing with an optional makes an unset hint fail even where false is expected: for an
        // additive tool both hints must be present and false.
        QCOMPARE(annotations.readOnlyHint(), std::optional<bool>(readOnly));
        QCOMPARE(annotations.destructiveHint(), std::optional<bool>(destructive));
        QVERIFY(!annotations.idempotentHint());
        QVERIFY(!annotations.openWorldHint());
        const QJsonObject json = tool.toJson().value(u"annotations"_s).toObject();
        QCOMPARE(json.value(u"readOnlyHint"_s), QJsonValue(readOnly));
        QCOMPARE(json.value(u"destructiveHint"_s), QJsonValue(destructive));
        QVERIFY(!json.contains(u"idempotentHint"_s));
    }

    void createToolDefinition()
    {
        // Covers the three property helpers. The array's items get an empty description, and the
        // expected JSON has no description key there.
        const QJsonObject properties{
            {u"query"_s, McpProtocolServerTool::schemaProperty(u"string"_s, u"What to look for"_s)},
            {u"order"_s, McpProtocolServerTool::schemaEnumProperty({u"asc"_s, u"desc"_s}, u"Sort order"_s)},
            {u"ids"_s,
             McpProtocolServerTool::schemaArrayProperty(McpProtocolServerTool::schemaProperty(u"integer"_s, QString()),
                                                        u"Item ids"_s)},
        };
        McpProtocolTool tool =
            McpProtocolServerTool::createTool(u"contact_search"_s, u"Search Contacts"_s, u"Finds contacts."_s,
                                              McpProtocolToolKind::ReadOnly, properties, {u"query"_s});
        // The annotations are copied, changed and set back, so the title and the two hints from
        // createTool() stay in them. A newly built object would carry the idempotent hint alone.
        McpProtocolToolAnnotations annotations = *tool.annotations();
        annotations.setIdempotentHint(true);
        tool.setAnnotations(annotations);
        tool.setMetaValue(u"category"_s, QJsonObject{{u"id"_s, u"contact"_s}});

        // Objects compare without regard to key order, but the order inside the enum and required
        // arrays counts. An extra key in the tool's JSON fails the test as much as a missing one.
        const QJsonObject expected = QJsonDocument::fromJson(R"({
            "name": "contact_search",
            "title": "Search Contacts",
            "description": "Finds contacts.",
            "inputSchema": {
                "type": "object",
                "properties": {
                    "query": {"type": "string", "description": "What to look for"},
                    "order": {"type": "string", "enum": ["asc", "desc"], "description": "Sort order"},
                    "ids": {"type": "array", "items": {"type": "integer"}, "description": "Item ids"}
                },
                "required": ["query"]
            },
            "annotations": {"title": "Search Contacts", "readOnlyHint": true, "destructiveHint": false,
                            "idempotentHint": true},
            "_meta": {"category": {"id": "contact"}}
        })")
                                         .object();
        QCOMPARE(tool.toJson(), expected);
    }

    void setMetaValueKeepsOtherKeys()
    {
        McpProtocolTool tool;
        tool.setName(u"t"_s);
        tool.setMeta({{u"other"_s, 1}});
        tool.setMetaValue(u"category"_s, u"mail"_s);
        tool.setMetaValue(u"category"_s, u"corvel"_s);
        // The extra parentheses keep the preprocessor from taking the commas inside the braces as
        // separators of macro arguments.
        QCOMPARE(tool.meta(), (QJsonObject{{u"other"_s, 1}, {u"category"_s, u"corvel"_s}}));
    }

    void bareToolJson()
    {
        // Unset optional parts stay out; the schema is never missing.
        McpProtocolTool tool;
        tool.setName(u"bare"_s);
        QCOMPARE(tool.toJson(),
                 (QJsonObject{{u"name"_s, u"bare"_s}, {u"inputSchema"_s, QJsonObject{{u"type"_s, u"object"_s}}}}));
        McpProtocolImplementation info;
        info.setName(u"n"_s);
        info.setVersion(u"1"_s);
        QCOMPARE(info.toJson(), (QJsonObject{{u"name"_s, u"n"_s}, {u"version"_s, u"1"_s}}));
        info.setTitle(u"T"_s);
        QCOMPARE(info.toJson().value(u"title"_s).toString(), u"T"_s);
    }

    void integer_data()
    {
        // Rows that are not valid carry 0 as a filler in the value column, which integer() does
        // not compare.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("value");
        QTest::newRow("positive") << "42"_ba << true << qint64(42);
        QTest::newRow("negative") << "-7"_ba << true << qint64(-7);
        QTest::newRow("zero") << "0"_ba << true << qint64(0);
        // What counts is the value, not the notation: 5.0 and 1e3 are whole numbers and give 5 and
        // 1000, while 5.5 below is refused.
        QTest::newRow("integral double") << "5.0"_ba << true << qint64(5);
        QTest::newRow("exponent") << "1e3"_ba << true << qint64(1000);
        // This is 2^53 + 1, the first whole number a double cannot hold. A detour through double
        // would return 9007199254740992.
        QTest::newRow("beyond 2^53 stays exact") << "9007199254740993"_ba << true << qint64(9007199254740993LL);
        QTest::newRow("largest") << "9223372036854775807"_ba << true << std::numeric_limits<qint64>::max();
        QTest::newRow("smallest") << "-9223372036854775808"_ba << true << std::numeric_limits<qint64>::min();
        QTest::newRow("fraction") << "5.5"_ba << false << qint64(0);
        // 1e19 is whole but above the qint64 maximum of about 9.22e18, so it has to be refused for
        // its range.
        QTest::newRow("too large") << "1e19"_ba << false << qint64(0);
        QTest::newRow("too small") << "-1e19"_ba << false << qint64(0);
        QTest::newRow("string") << "\"5\""_ba << false << qint64(0);
        QTest::newRow("boolean") << "true"_ba << false << qint64(0);
        QTest::newRow("null") << "null"_ba << false << qint64(0);
        QTest::newRow("array") << "[1]"_ba << false << qint64(0);
    }

    void integer()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        QFETCH(qint64, value);
        const std::optional<qint64> result = Args::integer(parse(json));
        QCOMPARE(result.has_value(), valid);
        if (valid)
            QCOMPARE(*result, value);
    }

    // One table serves both helpers, since they part ways on wrong types: the number 1 and the
    // text "true" are no boolean but still count as provided. Null and undefined are neither.
    void booleanAndProvided_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<int>("boolean"); // -1: empty
        QTest::addColumn<bool>("provided");
        QTest::newRow("true") << QJsonValue(true) << 1 << true;
        QTest::newRow("false") << QJsonValue(false) << 0 << true;
        QTest::newRow("number 1") << QJsonValue(1) << -1 << true;
        QTest::newRow("string true") << QJsonValue(u"true"_s) << -1 << true;
        QTest::newRow("empty string") << QJsonValue(QString()) << -1 << true;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << -1 << false;
        QTest::newRow("undefined") << QJsonValue(QJsonValue::Undefined) << -1 << false;
    }

    void booleanAndProvided()
    {
        QFETCH(QJsonValue, value);
        QFETCH(int, boolean);
        QFETCH(bool, provided);
        const std::optional<bool> result = Args::boolean(value);
        QCOMPARE(result.has_value(), boolean >= 0);
        if (result)
            QCOMPARE(*result, boolean == 1);
        QCOMPARE(Args::isProvided(value), provided);
    }

    // The text column is what the caller's variable holds afterwards. A missing or null argument
    // succeeds and leaves it alone, an empty string succeeds and overwrites it, and a value of
    // another type fails and leaves it alone.
    void readOptionalString_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("text");
        QTest::newRow("string") << QJsonValue(u"abc"_s) << true << u"abc"_s;
        QTest::newRow("empty string") << QJsonValue(QString()) << true << QString();
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << true << u"unchanged"_s;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << true << u"unchanged"_s;
        QTest::newRow("number") << QJsonValue(3) << false << u"unchanged"_s;
        QTest::newRow("array") << QJsonValue(QJsonArray{u"a"_s}) << false << u"unchanged"_s;
    }

    void readOptionalString()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, ok);
        QFETCH(QString, text);
        Args::Arguments arguments;
        // An undefined value stands for an argument that was not sent, so the key is left out
        // instead of being stored with such a value.
        if (!value.isUndefined())
            arguments.insert(u"name"_s, value);
        QString result = u"unchanged"_s;
        QCOMPARE(Args::readOptionalString(arguments, u"name"_s, &result), ok);
        QCOMPARE(result, text);
    }

    // Null succeeds here as it does for readOptionalString(), but it empties the list instead of
    // keeping the old content. In the mixed row the valid "a" is not delivered either: a failing
    // read leaves the caller's list as it was.
    void readStringList_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("list");
        QTest::newRow("strings") << "[\"a\",\"b\"]"_ba << true << QStringList{u"a"_s, u"b"_s};
        QTest::newRow("empty array") << "[]"_ba << true << QStringList();
        QTest::newRow("null") << "null"_ba << true << QStringList();
        QTest::newRow("mixed") << "[\"a\",1]"_ba << false << QStringList{u"unchanged"_s};
        QTest::newRow("string") << "\"a\""_ba << false << QStringList{u"unchanged"_s};
        QTest::newRow("object") << "{}"_ba << false << QStringList{u"unchanged"_s};
    }

    void readStringList()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(QStringList, list);
        QStringList result{u"unchanged"_s};
        QCOMPARE(Args::readStringList(parse(json), &result), ok);
        QCOMPARE(result, list);
        // Refilled because a row such as the empty array has already left the list empty, and then
        // the check below could not show that an undefined value clears it.
        result = QStringList{u"unchanged"_s};
        QVERIFY(Args::readStringList(QJsonValue(QJsonValue::Undefined), &result));
        QVERIFY(result.isEmpty());
    }

    void callAnswersOnce()
    {
        McpProtocolServerToolCall call(u"tool"_s, {{u"b"_s, 2}, {u"a"_s, 1}});
        QCOMPARE(call.arguments().keys(), (QStringList{u"a"_s, u"b"_s}));
        QVERIFY(call.arguments().value(u"missing"_s).isNull());
        QSignalSpy finished(&call, &McpProtocolServerToolCall::finished);
        QSignalSpy cancelled(&call, &McpProtocolServerToolCall::cancelled);
        // The first of these three calls settles the outcome; the second answer and the
        // cancellation must change nothing and emit nothing.
        call.finishWithText(u"first"_s, true);
        call.finishWithText(u"second"_s, false);
        call.cancel();
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.constFirst(), (QVariantList{u"first"_s, true}));
        QCOMPARE(cancelled.count(), 0);
        QVERIFY(call.isFinished());
        QVERIFY(!call.isCancelled());
    }

    void cancelledCallNeverAnswers()
    {
        McpProtocolServerToolCall call(u"tool"_s, {});
        QSignalSpy finished(&call, &McpProtocolServerToolCall::finished);
        QSignalSpy cancelled(&call, &McpProtocolServerToolCall::cancelled);
        // The second cancel() must not emit again, and the answer after it is dropped.
        call.cancel();
        call.cancel();
        call.finishWithText(u"late"_s, false);
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(finished.count(), 0);
        QVERIFY(call.isCancelled());
        // Cancelling also finishes the call although finished() was not emitted, so code that
        // needs to know whether an answer went out has to ask isCancelled() too.
        QVERIFY(call.isFinished());
    }
};

QTEST_GUILESS_MAIN(McpProtocolToolsTest)
#include "tst_mcpprotocoltools.moc"
