// The one-pass form of a tool's text result against what QJsonDocument makes of the same
// response: the same bytes for every kind of character and id.

#include <mcpprotocol/private/mcpprotocoljsonrpc_p.h>

#include <QJsonArray>
#include <QTest>

using namespace Qt::StringLiterals;
namespace JsonRpc = McpProtocolJsonRpc;

namespace
{
// The expected side: the response is built as nested JSON objects and then serialised, so escaping
// and UTF-8 conversion come from Qt's JSON writer. textResult() holds the one-pass output against
// these bytes.
QByteArray throughJsonObject(const QJsonValue &id, const QString &text, bool isError)
{
    return JsonRpc::serialize(
        JsonRpc::result(id,
                        QJsonObject{
                            {u"content"_s, QJsonArray{QJsonObject{{u"type"_s, u"text"_s}, {u"text"_s, text}}}},
                            {u"isError"_s, isError},
                        }));
}

// Copies raw UTF-16 units without checking them, which lets the rows below hold unpaired
// surrogates. The length is passed along, so no terminating null is needed.
QString units(std::initializer_list<char16_t> list)
{
    return QString(reinterpret_cast<const QChar *>(list.begin()), qsizetype(list.size()));
}
} // namespace

class TestMcpProtocolJsonRpc : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void textResult_data()
    {
        QTest::addColumn<QJsonValue>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isError");

        QString ascii;
        // Appending one QChar at a time keeps U+0000 as an ordinary character, so the string has
        // 128 units.
        for (char16_t u = 0; u < 0x80; ++u) {
            ascii.append(QChar(u));
        }
        QTest::newRow("every ASCII character, the controls and DEL") << QJsonValue(1) << ascii << false;
        QTest::newRow("empty, an error") << QJsonValue(7) << QString() << true;
        // U+07FF is the last character of two UTF-8 bytes, U+0800 the first of three and U+FFFF
        // the last of three.
        QTest::newRow("two- and three-byte UTF-8")
            << QJsonValue(2) << u"Jürgen Ärger\n  Email: Σοφία@example.gr, 東京 \u00a0\u07ff\u0800\uffff"_s << false;
        QTest::newRow("a surrogate pair") << QJsonValue(3) << u"smile \U0001F600 \U0010FFFF"_s << false;
        QTest::newRow("line and paragraph separators") << QJsonValue(4) << u"a\u2028b\u2029c"_s << false;
        QTest::newRow("a lone high surrogate at the end") << QJsonValue(5) << units({u'a', 0xd83d}) << false;
        QTest::newRow("a lone high surrogate before a letter") << QJsonValue(5) << units({0xd800, u'a'}) << false;
        QTest::newRow("a lone low surrogate") << QJsonValue(5) << units({0xdc00, u'"', 0xdfff}) << false;
        // 0xd800 has no partner, but 0xd83d 0xde00 is U+1F600: a writer that took the first two
        // units as a pair would lose the real one.
        QTest::newRow("two high surrogates, then a low one")
            << QJsonValue(5) << units({0xd800, 0xd83d, 0xde00}) << false;
        QTest::newRow("id 0") << QJsonValue(0) << u"x"_s << false;
        QTest::newRow("negative id") << QJsonValue(-12) << u"x"_s << false;
        // Doubles are 2 apart here, so the literal becomes 12345678901234568; both ways must print
        // the same digits.
        QTest::newRow("id beyond 2^53") << QJsonValue(12345678901234567.0) << u"x"_s << false;
        QTest::newRow("fractional id") << QJsonValue(1.5) << u"x"_s << false;
        QTest::newRow("string id with quote and non-ASCII") << QJsonValue(u"a\"b\\ü\n"_s) << u"x"_s << false;

        // Long enough for buffers of their own, with a character of every width.
        QString large;
        // A line is 24 units plus the digits of i, so it grows from 25 to 29 units and the
        // characters fall at shifting offsets.
        for (int i = 0; large.size() < 600000; ++i) {
            large += u"Contact %1 Müller \"Q\"\t東\U0001F600\n"_s.arg(i);
        }
        QTest::newRow("a large answer") << QJsonValue(u"big"_s) << large << false;
    }

    void textResult()
    {
        QFETCH(QJsonValue, id);
        QFETCH(QString, text);
        QFETCH(bool, isError);
        const QByteArray expected = throughJsonObject(id, text, isError);
        const QByteArray written = JsonRpc::serializeTextResult(id, text, isError);
        // QCOMPARE leaves the function on failure, so a difference in length is reported as two
        // numbers before the contents are compared.
        QCOMPARE(written.size(), expected.size());
        QCOMPARE(written, expected);
    }
};

QTEST_GUILESS_MAIN(TestMcpProtocolJsonRpc)
#include "tst_mcpprotocoljsonrpc.moc"
