/*
 * Checks the text that ToolBase::argumentSummary() makes from the arguments of a tool call. A data
 * table pairs maps of JSON values with the text expected for them; summary() copies a row's map
 * into the argument type of a call and compares the result. The expected strings fix one "name:
 * value" line per argument, ordered by name, with the value simplified, shortened and escaped, or
 * masked for a password. A separate test covers a cut that would fall inside a surrogate pair.
 */
#include <toolbase.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;

class ArgumentSummaryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void summary_data()
    {
        QTest::addColumn<QVariantMap>("arguments");
        QTest::addColumn<QString>("expected");

        // The variant holds the QJsonValue itself, so that summary() takes out the same JSON type,
        // null included.
        const auto args = [](std::initializer_list<std::pair<QString, QJsonValue>> list) {
            QVariantMap map;
            for (const auto &[name, value] : list) {
                map.insert(name, QVariant::fromValue(value));
            }
            return map;
        };

        QTest::newRow("no arguments") << QVariantMap() << QString();
        QTest::newRow("booleans") << args({{u"yes"_s, true}, {u"no"_s, false}}) << u"no: false\nyes: true"_s;
        QTest::newRow("integer") << args({{u"n"_s, QJsonValue(3)}}) << u"n: 3"_s;
        QTest::newRow("half") << args({{u"n"_s, 0.5}}) << u"n: 0.5"_s;
        // Seven digits rounded to six: 1234567 becomes 1.23457e+06.
        QTest::newRow("six significant digits") << args({{u"n"_s, QJsonValue(1234567)}}) << u"n: 1.23457e+06"_s;
        QTest::newRow("negative") << args({{u"n"_s, -42.125}}) << u"n: -42.125"_s;
        QTest::newRow("null") << args({{u"v"_s, QJsonValue::Null}}) << u"v: null"_s;
        QTest::newRow("white space runs")
            << args({{u"b"_s, true}, {u"a"_s, u"  one  two\nthree\t four  "_s}}) << u"a: one two three four\nb: true"_s;
        // 'B' is 0x42, 'a' 0x61 and 'b' 0x62; an order that ignores case would put a first.
        QTest::newRow("sorted by UTF-16 code units")
            << args({{u"b"_s, QJsonValue(1)}, {u"B"_s, QJsonValue(2)}, {u"a"_s, QJsonValue(3)}})
            << u"B: 2\na: 3\nb: 1"_s;

        const QString eighty(80, u'x');
        QTest::newRow("80 characters kept") << args({{u"s"_s, eighty}}) << u"s: "_s + eighty;
        // The ellipsis counts: 79 characters and U+2026 make 80 again. The name and ": " are not
        // counted.
        QTest::newRow("81 characters cut")
            << args({{u"s"_s, QString(eighty + u'y')}}) << u"s: "_s + QString(79, u'x') + QChar(0x2026);
        // 86 characters before the outer spaces go, 80 after, so nothing may be cut.
        QTest::newRow("cut after simplifying")
            << args({{u"s"_s, QString(u"   "_s + eighty + u"   "_s)}}) << u"s: "_s + eighty;

        QTest::newRow("html escaped") << args({{u"<n>"_s, u"<b>&"_s}}) << u"&lt;n&gt;: &lt;b&gt;&amp;"_s;
        QTest::newRow("array compact and escaped") << args({{u"to"_s, QJsonArray{u"a@x.org"_s, u"b@x.org"_s}}})
                                                   << u"to: [&quot;a@x.org&quot;,&quot;b@x.org&quot;]"_s;
        QTest::newRow("object compact") << args({{u"o"_s, QJsonObject{{u"k"_s, QJsonValue(1)}}}})
                                        << u"o: {&quot;k&quot;:1}"_s;
        // Escaping happens after shortening, so an escaped value may exceed 80 characters.
        QTest::newRow("escaping after shortening")
            << args({{u"s"_s, QString(81, u'<')}}) << u"s: "_s + u"&lt;"_s.repeated(79) + QChar(0x2026);
        QTest::newRow("password masked") << args({{u"host"_s, u"smtp.example.org"_s}, {u"password"_s, u"hunter2"_s}})
                                         << u"host: smtp.example.org\npassword: ********"_s;
        // The same eight asterisks as for the seven-letter string above.
        QTest::newRow("password mask hides the length and type")
            << args({{u"password"_s, QJsonArray{QString(200, u'p')}}}) << u"password: ********"_s;
        // Names are still escaped, as the "html escaped" row shows.
        QTest::newRow("name neither simplified nor shortened") << args({{u"a  b"_s, QJsonValue(1)}}) << u"a  b: 1"_s;
    }

    void summary()
    {
        QFETCH(QVariantMap, arguments);
        QFETCH(QString, expected);
        McpProtocolServerToolCall::Arguments map;
        for (auto it = arguments.cbegin(); it != arguments.cend(); ++it) {
            map.insert(it.key(), it.value().value<QJsonValue>());
        }
        QCOMPARE(ToolBase::argumentSummary(map), expected);
    }

    // The text has 78 + 2 + 4 = 84 UTF-16 units. A plain cut after 79 would keep half of the pair,
    // so the whole character goes and 78 letters remain before the ellipsis.
    void surrogatePairNotSplit()
    {
        // 78 ASCII characters, then a character outside the BMP at positions 79 and 80.
        const QString text = QString(78, u'x') + QString::fromUcs4(U"\U0001F600") + u"tail"_s;
        McpProtocolServerToolCall::Arguments map{{u"s"_s, text}};
        const QString summary = ToolBase::argumentSummary(map);
        QCOMPARE(summary, u"s: "_s + QString(78, u'x') + QChar(0x2026));
    }
};

QTEST_GUILESS_MAIN(ArgumentSummaryTest)
#include "tst_argumentsummary.moc"
