/*
 * Checks that the headers of a mail, read by Mime::HeaderBlockReader, give the same answers as the
 * mail parsed by Mime::Message. Both results are turned into a string by the same function, and
 * the tests compare these strings. Message thus supplies the expected values, so the tests demand
 * agreement and not particular results. One test feeds hand-written blocks, many of them
 * malformed; the other reads a corpus of real mail with a single reader.
 */
#include "mimetestcorpus.h"
#include <mime/mimeheaderblock.h>
#include <mime/mimemessage.h>

#include <QDirIterator>
#include <QTest>

using namespace Qt::StringLiterals;

namespace
{
// X-Missing occurs in none of the hand-written blocks, so each row also compares the answer for an
// absent header.
const QByteArrayView sNames[] = {"Subject", "From", "To", "Cc", "Date", "Reply-To", "X-Missing"};

// A present header shows as its text in brackets, an absent one as "-", so that an empty header
// and a missing one differ.
QString shown(const QString &text)
{
    // isNull() is needed because isEmpty() and a comparison with == do not tell a null string from
    // an empty one. The brackets also keep a header whose text is "-" apart from a missing one, as
    // "[-]".
    return text.isNull() ? u"-"_s : u'[' + text + u']';
}

// Everything a header block answers, as one comparable string; the date with its UTC offset.
template<typename Headers> QString describe(const Headers &headers)
{
    // Works for any type with subject(), header() and date(), so Message and HeaderBlock can share
    // it. The parts are the subject, the seven names and the date.
    QStringList parts{u"subject "_s + shown(headers.subject())};
    for (const QByteArrayView name : sNames) {
        parts.append(QString::fromLatin1(name) + u' ' + shown(headers.header(name)));
    }
    const QDateTime date = headers.date();
    // The offset is added in seconds, 7200 for +0200, so two dates at the same instant but with
    // different offsets do not pass as equal.
    parts.append(u"date "_s +
                 (date.isValid() ? date.toString(Qt::ISODate) + u' ' + QString::number(date.offsetFromUtc()) : u"-"_s));
    return parts.join(u'\n');
}
} // namespace

class HeaderBlockTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each block read alone gives what the whole message gives.
    void sameAsMessage_data()
    {
        QTest::addColumn<QByteArray>("raw");

        QTest::newRow("plain") << QByteArray("From: Ann <ann@example.org>\nTo: bob@example.org\nCc: c@example.org\n"
                                             "Subject: Hello\nDate: Sun, 7 Aug 2022 11:40:37 +0200\n\nbody\n");
        // Blanks between two adjacent encoded words are not part of the text, and the encoded
        // comma inside the quoted name is no address separator.
        QTest::newRow("encoded words") << QByteArray(
            "Subject: =?utf-8?q?Gr=C3=BC=C3=9Fe?= =?utf-8?b?YXVzIEvDtmxu?=\n"
            "From: =?iso-8859-1?q?J=FCrgen_M=FCller?= <j@example.org>\n"
            "To: \"=?utf-8?q?Doe=2C_J=C3=B6hn?=\" <john@example.org>, =?koi8-r?b?8NLJ18XU?= <p@x.ru>\n\n");
        QTest::newRow("encoded word with an unknown charset")
            << QByteArray("Subject: =?x-no-such?q?caf=E9?= and =?utf-8?q?broken=C3?=\nTo: =?bogus?b?!!!?= <a@b>\n\n");
        QTest::newRow("folded lines, tabs and blank runs")
            << QByteArray("Subject:   one\n\t two\n   three   \nTo: a@example.org,\n b@example.org\n\n");
        QTest::newRow("CRLF") << QByteArray(
            "Subject: crlf\r\n folded\r\nFrom: a@b\r\nDate: 1 Jan 2020 00:00 Z\r\n\r\nb\r\n");
        QTest::newRow("raw UTF-8") << QByteArray("Subject: naïve Grüße\nFrom: Jürgen García <j@example.org>\n\n");
        QTest::newRow("raw Latin-1, no charset")
            << QByteArray("Subject: caf\xe9 \x93quoted\x94\nFrom: J\xfcrgen <j@example.org>\n\n");
        // The charset is named in a later header than the raw bytes it may explain.
        QTest::newRow("raw 8-bit in the body's charset")
            << QByteArray("Subject: \xf0\xd2\xc9\xd7\xc5\xd4\nFrom: \xf0\xd2\xc9\xd7\xc5\xd4 <p@x.ru>\n"
                          "Content-Type: text/plain; charset=koi8-r\n\n\xf0\xd2\xc9\xd7\xc5\xd4\n");
        QTest::newRow("raw 8-bit, unknown body charset")
            << QByteArray("Subject: caf\xe9\nContent-Type: text/plain; charset=x-no-such-charset\n\n");
        QTest::newRow("raw 8-bit, multipart with a charset")
            << QByteArray("Subject: \xe4rger\nContent-Type: multipart/mixed; boundary=zz; charset=iso-8859-15\n\n"
                          "--zz\n\nx\n--zz--\n");
        QTest::newRow("forwarded message as the whole body")
            << QByteArray("Subject: fwd\nContent-Type: message/rfc822\n\nSubject: inner\nFrom: in@x\n\nb\n");
        QTest::newRow("multipart without a boundary")
            << QByteArray("Subject: \xe4\nContent-Type: multipart/mixed; charset=iso-8859-2\n\n--x\n\nb\n");
        // Which of the repeated headers wins is not laid down here, just that both ways of reading
        // choose the same.
        QTest::newRow("several of one name")
            << QByteArray("Subject: first\nSubject: second\nFrom: a@b\nFrom: c@d\nDate: 1 Jan 2020 00:00 +0100\n"
                          "Date: 2 Jan 2021 00:00 +0100\n\n");
        QTest::newRow("several subjects, the first raw 8-bit")
            << QByteArray("Subject: caf\xe9\nSubject: second\nContent-Type: text/plain; charset=iso-8859-1\n\n");
        QTest::newRow("names in other cases")
            << QByteArray("SUBJECT: up\nfrom: a@b\ncC: c@d\ndate: 1 Jan 2020 00:00 Z\n\n");
        QTest::newRow("empty fields") << QByteArray("Subject:\nFrom: \nTo:   \nCc:\t\nDate:\n\n");
        QTest::newRow("missing fields") << QByteArray("X-Other: 1\n\nbody\n");
        QTest::newRow("group and junk addresses")
            << QByteArray("To: undisclosed-recipients:;\nCc: <<<junk>>> @@\nFrom: Team: a@b, c@d;\n\n");
        QTest::newRow("mbox From line in front")
            << QByteArray("From a@b Mon Jan  1 00:00:00 2020\nSubject: x\nFrom: a@b\n\nbody\n");
        QTest::newRow("first line no header") << QByteArray("not a header line\nSubject: x\n\nbody\n");
        QTest::newRow("no empty line before the body")
            << QByteArray("Subject: s\r\nthis line is no header\r\nTo: a@b\r\n");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("only an empty line") << QByteArray("\n");
        QTest::newRow("NUL in a header") << QByteArray("Subject: a\0b\nFrom: a@b\n\n", 24);
        QTest::newRow("header without a colon in between")
            << QByteArray("Subject: x\nbroken header line\nFrom: a@b\n\n");
        QTest::newRow("date with comments and blanks")
            << QByteArray("Date: Sun (day), 7 Aug 2022 09(c): 55 : 06 (CEST) +0200\n\n");
        QTest::newRow("date, two-digit year, zone name") << QByteArray("Date: 7 Aug 99 11:40:37 EDT\n\n");
        QTest::newRow("date without zone") << QByteArray("Date: Sun, 7 Aug 2022 11:40:37\n\n");
        QTest::newRow("date unreadable") << QByteArray("Date: yesterday, around noon\n\n");
        QTest::newRow("date out of range") << QByteArray("Date: Mon, 32 Feb 2022 25:61:00 +9999\n\n");
        QTest::newRow("date unclosed comment") << QByteArray("Date: Sun, 7 Aug 2022 11:40:37 +0200 (open\n\n");
    }

    void sameAsMessage()
    {
        QFETCH(QByteArray, raw);
        // A new reader for each row keeps one row's block from influencing the next.
        Mime::HeaderBlockReader reader;
        const QString expected = describe(Mime::Message::fromBytes(raw));
        QCOMPARE(describe(reader.read(raw)), expected);
        // The reader's parser serves the next block as well as the first.
        QCOMPARE(describe(reader.read(raw)), expected);
    }

    // Real mail from several mailers, read one after another by one reader, the blocks kept
    // alive together.
    void corpusSameAsMessage()
    {
        MIME_REQUIRE_CORPUS();
        Mime::HeaderBlockReader reader;
        // The blocks are described after the loop, when the raw bytes they were read from are gone
        // and the reader has moved on. A block that leaned on either could then give different
        // answers.
        QList<Mime::HeaderBlock> blocks;
        QStringList expected;
        QDirIterator it(MimeTestCorpus::mailDir(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray raw = file.readAll();
            blocks.append(reader.read(raw));
            expected.append(it.filePath() + u'\n' + describe(Mime::Message::fromBytes(raw)));
        }
        // Without this check, an empty directory would let the loop below pass with nothing
        // compared.
        QVERIFY(blocks.size() > 50);
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            // section() takes the file path from the first line of the expected text and puts it
            // before the actual one too. The path then cannot cause a mismatch, but a failure
            // names the file.
            QCOMPARE(expected.at(i).section(u'\n', 0, 0) + u'\n' + describe(blocks.at(i)), expected.at(i));
        }
    }
};

// No test here needs a GUI, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(HeaderBlockTest)
#include "tst_mimeheaderblock.moc"
