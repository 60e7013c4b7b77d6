/*
 * Builds mails with Mime::MessageBuilder and checks them from two sides: the bytes they are
 * written as, and what Mime::Message answers about them. Some tests question the message that
 * build() returns, others send it through toBytes() and fromBytes() first, because some mistakes
 * show only once the bytes are parsed. Two helpers cut the raw bytes at the first empty line for
 * checks on headers or body alone. The last test starts from a hand-written multipart mail
 * instead. The tests share no state.
 */
#include <mime/mimemailbox.h>
#include <mime/mimemessage.h>
#include <mime/mimemessagebuilder.h>

#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace
{
// Keeps one of the two line feeds, so the last header line still ends in one and can be searched
// for with its line end. For "A: 1\n\nb" the index is 4 and left(5) gives "A: 1\n". Without an
// empty line the whole input counts as headers.
QByteArray headerBlock(const QByteArray &raw)
{
    const qsizetype end = raw.indexOf("\n\n");
    return end < 0 ? raw : raw.left(end + 1);
}

// Skips both line feeds of the separator: for "A: 1\n\nb" the index is 4 and mid(6) gives "b".
// Like headerBlock() it looks for bare line feeds, so CRLF input would yield an empty body.
QByteArray bodyBlock(const QByteArray &raw)
{
    const qsizetype end = raw.indexOf("\n\n");
    return end < 0 ? QByteArray() : raw.mid(end + 2);
}
} // namespace

// Qt Test runs the private slots as tests. Where a slot has a partner ending in _data, that one
// fills a table first and the test runs once per row; the names given to QFETCH must match those
// given to addColumn().
class BuilderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A new draft as the mail tools write it, read back from its bytes.
    void nonAsciiRoundTrip()
    {
        const QString subject = u"Grüße aus Köln – 東京 🎉"_s;
        // The pieces strain quoted-printable in different ways: bytes above 127, a line too long
        // for the wire, blanks before a line break, and a literal "=3D" that has to be written as
        // "=3D3D" to survive decoding. The last line deliberately has no line break.
        const QString body = u"Erste Zeile mit Ümläuten und €.\n"_s +
            u"Eine sehr lange Zeile, die weit über sechsundsiebzig Zeichen hinausgeht, damit die Kodierung sie "
            u"weich umbrechen muss: äöü ÄÖÜ ß.\n"_s +
            u"Trailing blanks stay   \n=3D is no escape\n\nLetzte Zeile ohne Umbruch"_s;
        const QDateTime date(QDate(2025, 3, 4), QTime(9, 15, 30), QTimeZone(3600));

        const Mime::Message built = Mime::MessageBuilder()
                                        .setFrom(u"Jörg Müller <joerg@example.org>"_s)
                                        .setTo(u"Ann Example <ann@example.org>, \"Doe, John\" <john@example.org>"_s)
                                        .setCc(QList<Mime::Mailbox>{{u"Zoë"_s, u"zoe@example.org"_s}})
                                        .setBcc(u"hidden@example.org"_s)
                                        .setSubject(subject)
                                        .setDate(date)
                                        .addHeader("X-Quillo-Identity", u"42"_s)
                                        .setBody(body)
                                        .build();
        const QByteArray raw = built.toBytes();
        const Mime::Message message = Mime::Message::fromBytes(raw);

        QCOMPARE(message.subject(), subject);
        QCOMPARE(Mime::prettyAddresses(message.from()), u"Jörg Müller <joerg@example.org>"_s);
        QCOMPARE(Mime::prettyAddresses(message.to()),
                 u"Ann Example <ann@example.org>, \"Doe, John\" <john@example.org>"_s);
        QCOMPARE(Mime::prettyAddresses(message.cc()), u"Zoë <zoe@example.org>"_s);
        QCOMPARE(Mime::prettyAddresses(message.bcc()), u"hidden@example.org"_s);
        QCOMPARE(message.date(), date);
        // QDateTime compares instants, so 08:15:30 UTC would pass the check above; the offset
        // needs one of its own.
        QCOMPARE(message.date().offsetFromUtc(), 3600);
        QCOMPARE(message.header("X-Quillo-Identity"), u"42"_s);
        // The last line had no line break; like every line of a mail it ends with one now.
        QCOMPARE(message.bodyText(), body + u'\n');
        QCOMPARE(message.contentType(), "text/plain");
        QCOMPARE(message.charset().toLower(), "utf-8");
        QCOMPARE(message.transferEncoding(), Mime::TransferEncoding::QuotedPrintable);
        QCOMPARE(message.header("MIME-Version"), u"1.0"_s);

        // On the wire everything is 7-bit: encoded words in headers, quoted-printable lines of at
        // most 76 characters in the body.
        for (char c : raw) {
            // Without the cast, a byte such as 0xC3 would be negative where char is signed, and
            // would pass.
            QVERIFY2(uchar(c) < 0x80, raw.constData());
        }
        // split() removes the line feeds, so the size checked is that of the line alone, including
        // the "=" of a soft break.
        const QList<QByteArray> lines = bodyBlock(raw).split('\n');
        for (const QByteArray &line : lines) {
            QVERIFY2(line.size() <= 76, line.constData());
        }
        // The line feed in the needle makes it match the complete value; headerBlock() keeps it
        // even on the last header.
        QVERIFY(headerBlock(raw).contains("Content-Transfer-Encoding: quoted-printable\n"));
        // What build() returns is what reading the bytes gives.
        QCOMPARE(built.toBytes(), raw);
        QCOMPARE(built.bodyText(), body + u'\n');
    }

    void charsetDoesNotDependOnText_data()
    {
        QTest::addColumn<QString>("body");
        QTest::newRow("ASCII") << u"plain\n"_s;
        QTest::newRow("Latin-1 range") << u"café\n"_s;
        // An empty body stays empty: it does not get the line feed that other unfinished text
        // gets.
        QTest::newRow("empty") << QString();
    }

    // GMime's own text setter would pick us-ascii or ISO-8859-1 when the text fits.
    void charsetDoesNotDependOnText()
    {
        QFETCH(QString, body);
        const Mime::Message message = Mime::MessageBuilder().setSubject(u"s"_s).setBody(body).build();
        QCOMPARE(message.charset().toLower(), "utf-8");
        QCOMPARE(message.transferEncoding(), Mime::TransferEncoding::QuotedPrintable);
        QCOMPARE(message.bodyText(), body);
    }

    // A header that was not asked for is not written, not even empty.
    void absentHeaders()
    {
        // setTo() with a null string has to count as no recipient, not as an empty To header.
        const Mime::Message message = Mime::MessageBuilder().setSubject(u"only"_s).setTo(QString()).build();
        const QByteArray headers = headerBlock(message.toBytes());
        for (const char *name : {"From", "To", "Cc", "Bcc", "Date", "Message-Id", "In-Reply-To", "References"}) {
            QVERIFY2(!message.hasHeader(name), name);
        }
        QVERIFY(!headers.contains("To:"));
        QCOMPARE(message.subject(), u"only"_s);
    }

    void lineEnds_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("text");
        // CRLF is one line break, so no empty line may appear between "one" and "two", while a
        // lone CR is a break of its own.
        QTest::newRow("CRLF and CR") << u"one\r\ntwo\rthree\n"_s << u"one\ntwo\nthree\n"_s;
        QTest::newRow("no final line break") << u"one\ntwo"_s << u"one\ntwo\n"_s;
        // The leading breaks come right after the empty line that ends the headers, and must still
        // count as body.
        QTest::newRow("empty lines kept") << u"\n\none\n\n"_s << u"\n\none\n\n"_s;
    }

    void lineEnds()
    {
        QFETCH(QString, body);
        QFETCH(QString, text);
        const Mime::Message message = Mime::MessageBuilder().setBody(body).build();
        QCOMPARE(message.bodyText(), text);
        QVERIFY(!message.toBytes().contains('\r'));
    }

    // Each row puts a line break into one of the three values and keeps the others harmless, so a
    // failure points to one setter.
    void headerInjection_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("note");

        QTest::newRow("subject") << u"hello\r\nBcc: evil@example.org"_s << u"a@example.org"_s << u"n"_s;
        QTest::newRow("lone LF in subject") << u"hello\nBcc: evil@example.org"_s << u"a@example.org"_s << u"n"_s;
        QTest::newRow("address") << u"s"_s << u"a@example.org\r\nBcc: evil@example.org"_s << u"n"_s;
        QTest::newRow("generic header") << u"s"_s << u"a@example.org"_s << u"x\nBcc: evil@example.org"_s;
    }

    // Values come from clients; none of them may smuggle in a header of its own.
    void headerInjection()
    {
        QFETCH(QString, subject);
        QFETCH(QString, to);
        QFETCH(QString, note);

        // The message is written and parsed again because a line break inside a value becomes a
        // header of its own only when the bytes are read.
        const QByteArray raw = Mime::MessageBuilder()
                                   .setSubject(subject)
                                   .setTo(to)
                                   .addHeader("X-Note", note)
                                   .setBody(u"b\n"_s)
                                   .build()
                                   .toBytes();
        const Mime::Message message = Mime::Message::fromBytes(raw);
        QVERIFY2(!message.hasHeader("Bcc"), raw.constData());
        QVERIFY(!message.subject().contains(u'\n'));
        QVERIFY(!message.header("X-Note").contains(u'\n'));
        QCOMPARE(message.bodyText(), u"b\n"_s);
    }

    void invalidHeaderNamesIgnored()
    {
        const Mime::Message message = Mime::MessageBuilder()
                                          .addHeader("", u"v"_s)
                                          .addHeader("Bad Name", u"v"_s)
                                          .addHeader("Bcc: x@example.org\nX-A", u"v"_s)
                                          .addHeader("X-Good", u"v"_s)
                                          .build();
        // Written as it stands, the third name would produce two lines, one for Bcc and one for
        // X-A. The second would raise the count below from 1 to 2.
        QVERIFY(!message.hasHeader("Bcc"));
        QCOMPARE(message.header("X-Good"), u"v"_s);
        const QList<QByteArray> names = message.headerNames();
        QCOMPARE(
            std::count_if(names.begin(), names.end(), [](const QByteArray &name) { return name.startsWith("X-"); }), 1);
    }

    // Ids are accepted with or without angle brackets and come back without them. The empty entry
    // in the references is dropped, and the others keep their order.
    void threading()
    {
        const Mime::Message message = Mime::MessageBuilder()
                                          .setMessageId("<new@example.org>")
                                          .setInReplyTo("parent@example.org")
                                          .setReferences({"<root@example.org>", "parent@example.org", ""})
                                          .build();
        QCOMPARE(message.messageId(), "new@example.org");
        QCOMPARE(message.inReplyTo(), "parent@example.org");
        // The parentheses keep the comma inside the braces from splitting the macro's arguments.
        QCOMPARE(message.references(), (QList<QByteArray>{"root@example.org", "parent@example.org"}));
    }

    void generatedMessageIds_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("expectedDomain");
        QTest::newRow("plain") << u"example.org"_s << u"example.org"_s;
        QTest::newRow("international") << u"bücher.example"_s << u"xn--bcher-kva.example"_s;
        // The blank, the ">" and the line feed cannot be part of a domain; they are dropped and
        // the rest is joined.
        QTest::newRow("junk stripped") << u"exa mple.org>\n"_s << u"example.org"_s;
        QTest::newRow("empty") << QString() << u"localhost.localdomain"_s;
    }

    void generatedMessageIds()
    {
        QFETCH(QString, domain);
        QFETCH(QString, expectedDomain);
        const QByteArray first = Mime::MessageBuilder::generateMessageId(domain);
        const QByteArray second = Mime::MessageBuilder::generateMessageId(domain);
        QVERIFY(first != second);
        QVERIFY2(first.endsWith(QByteArray('@' + expectedDomain.toLatin1())), first.constData());
        // The pattern has no angle brackets since the id is returned bare. Its "$" would also
        // match before a final line feed, which the endsWith() check above rules out.
        QVERIFY2(QRegularExpression(u"^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9.-]+$"_s)
                     .match(QString::fromLatin1(first))
                     .hasMatch(),
                 first.constData());
        const Mime::Message message = Mime::MessageBuilder().setMessageId(first).build();
        QCOMPARE(message.messageId(), first);
    }

    void transferEncodings_data()
    {
        QTest::addColumn<Mime::TransferEncoding>("requested");
        QTest::addColumn<QString>("body");
        QTest::addColumn<Mime::TransferEncoding>("written");

        QTest::newRow("base64") << Mime::TransferEncoding::Base64 << u"Grüße\n"_s << Mime::TransferEncoding::Base64;
        QTest::newRow("8bit") << Mime::TransferEncoding::EightBit << u"Grüße\n"_s << Mime::TransferEncoding::EightBit;
        QTest::newRow("7bit with ASCII") << Mime::TransferEncoding::SevenBit << u"plain\n"_s
                                         << Mime::TransferEncoding::SevenBit;
        // In UTF-8 "ü" is the two bytes 0xC3 0xBC, both above 127, which 7bit cannot carry. The
        // request gives way so that the declared encoding stays true.
        QTest::newRow("7bit with 8-bit text is encoded")
            << Mime::TransferEncoding::SevenBit << u"Grüße\n"_s << Mime::TransferEncoding::QuotedPrintable;
    }

    void transferEncodings()
    {
        QFETCH(Mime::TransferEncoding, requested);
        QFETCH(QString, body);
        QFETCH(Mime::TransferEncoding, written);
        const Mime::Message message = Mime::MessageBuilder().setBody(body).setTransferEncoding(requested).build();
        QCOMPARE(message.transferEncoding(), written);
        QCOMPARE(message.bodyText(), body);
    }

    void invalidDateWritesNoHeader()
    {
        // An invalid QDateTime counts as no date, and date() answers with an invalid one when the
        // header is absent.
        const Mime::Message message = Mime::MessageBuilder().setDate(QDateTime()).setSubject(u"s"_s).build();
        QVERIFY(!message.hasHeader("Date"));
        QVERIFY(!message.date().isValid());
    }

    // A file and a whole message go in as attachments and come out as they went in; only the
    // text is the body, and a message stays whole (its own headers, not the outer ones).
    void attachmentsRoundTrip()
    {
        // The length is given because the data starts with a zero byte, where a C string would
        // already end. Three bytes, a blank, six letters and CRLF make 12. The CRLF also shows
        // that attachment data is spared the line end changes made to text.
        const QByteArray binary("\x00\x01\xff binary\r\n", 12);
        const QByteArray forwarded = "From: ann@example.org\nSubject: Original\nMessage-ID: <orig@example.org>\n\n"
                                     "the original text\n";
        const Mime::Message message =
            Mime::MessageBuilder()
                .setSubject(u"Fwd: Original"_s)
                .setBody(u"see below"_s)
                .addAttachment({u"Bericht \u00fcber.bin"_s, "application/octet-stream", binary})
                .addAttachment({u"Original"_s, Mime::Message::mimeType(), forwarded})
                .build();
        QCOMPARE(message.contentType(), QByteArray("multipart/mixed"));
        const Mime::Message read = Mime::Message::fromBytes(message.toBytes());
        QCOMPARE(read.bodyText(), u"see below\n"_s);
        const QList<Mime::Attachment> attachments = read.attachments();
        QCOMPARE(attachments.size(), 2);
        QCOMPARE(attachments.at(0).fileName, u"Bericht \u00fcber.bin"_s);
        QCOMPARE(attachments.at(0).mimeType, QByteArray("application/octet-stream"));
        QCOMPARE(attachments.at(0).data, binary);
        QCOMPARE(attachments.at(1).mimeType, Mime::Message::mimeType());
        // The attached data parses as a message again; its subject tells it apart from the outer
        // "Fwd: Original".
        const Mime::Message inner = Mime::Message::fromBytes(attachments.at(1).data);
        QCOMPARE(inner.subject(), u"Original"_s);
        QCOMPARE(inner.messageId(), QByteArray("orig@example.org"));
        QCOMPARE(inner.bodyText(), u"the original text\n"_s);
    }

    // What a reader sees as files: not the text or HTML of the body, nor a signature, but an
    // image without a disposition and a text part that is marked as an attachment.
    void attachmentsOfReceivedMail()
    {
        // Boundary b separates the outer parts, boundary a the two versions of the text nested in
        // the first of them. That makes five leaves: plain text, HTML, image, notes and signature.
        const QByteArray raw = "Subject: parts\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n"
                               "--b\nContent-Type: multipart/alternative; boundary=a\n\n"
                               "--a\nContent-Type: text/plain\n\nplain\n--a\nContent-Type: text/html\n\n<p>html</p>\n"
                               "--a--\n"
                               "--b\nContent-Type: image/png; name=dot.png\nContent-Transfer-Encoding: base64\n\n"
                               "iVBORw==\n"
                               "--b\nContent-Type: text/plain\nContent-Disposition: attachment; filename=notes.txt\n\n"
                               "notes\n"
                               "--b\nContent-Type: application/pgp-signature\n\nsig\n--b--\n";
        const QList<Mime::Attachment> attachments = Mime::Message::fromBytes(raw).attachments();
        QCOMPARE(attachments.size(), 2);
        QCOMPARE(attachments.at(0).mimeType, QByteArray("image/png"));
        // Without a Content-Disposition the file name comes from the name parameter of
        // Content-Type.
        QCOMPARE(attachments.at(0).fileName, u"dot.png"_s);
        QCOMPARE(attachments.at(0).data, QByteArray::fromBase64("iVBORw=="));
        QCOMPARE(attachments.at(1).fileName, u"notes.txt"_s);
        // The line end before a boundary belongs to the boundary.
        QCOMPARE(attachments.at(1).data, QByteArray("notes"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is defined in a .cpp and not in a header.
QTEST_GUILESS_MAIN(BuilderTest)
#include "tst_mimebuilder.moc"
