/*
 * Checks the Mime message parser against a corpus of mail files and against small inputs written
 * out in the code. Many tests send the same bytes down two routes, the full parse by
 * Message::fromBytes and the faster parseEnvelope, and demand equal results from both.
 * Table-driven tests come in pairs: the _data slot adds the rows, then the slot of the same name
 * runs once per row and fetches the columns by name, so names and types must match on both sides.
 * The helpers at the top serve the tests that compare whole envelopes or walk the entire corpus.
 * The test class keeps no data members, so no test depends on an earlier one.
 */
#include "mimetestcorpus.h"
#include <mime/mimeenvelope.h>
#include <mime/mimemailbox.h>
#include <mime/mimemessage.h>
#include <mime/mimetext.h>

#include <QDirIterator>
#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace
{
// What the store reads of a message, in one comparable string.
QString describe(const Mime::Envelope &envelope)
{
    // One joined string lets a single QCOMPARE cover nine fields and show both sides in full when
    // they differ. The ids are byte arrays; reading them as Latin-1 turns each byte into one
    // character, so different bytes stay different. The '|' is not escaped inside the fields, so
    // the result is fit for comparing, not for splitting again.
    return QStringList{envelope.subject,
                       Mime::prettyAddresses(envelope.from),
                       Mime::prettyAddresses(envelope.to),
                       Mime::prettyAddresses(envelope.cc),
                       Mime::prettyAddresses(envelope.bcc),
                       envelope.date.toString(Qt::ISODate),
                       QString::fromLatin1(envelope.messageId),
                       QString::fromLatin1(envelope.inReplyTo),
                       QString::fromLatin1(envelope.references.join(' '))}
        .join(u'|');
}

// Returns paths that already include the mail directory, ready for readFile(), while the test
// tables hold names relative to the corpus for MimeTestCorpus::read().
QStringList corpusFiles()
{
    QStringList files;
    QDirIterator it(MimeTestCorpus::mailDir(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.append(it.next());
    }
    // QDirIterator promises no order; sorting makes each run visit the files in the same sequence.
    files.sort();
    return files;
}

// Gives an empty array both for an empty file and for one that cannot be opened, so a caller that
// must tell them apart has to check for itself.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// QtTest finds the tests through the meta-object: each private slot is run as a test, except those
// ending in _data, which only supply rows. A new test therefore has to be declared in the private
// Q_SLOTS section, and its data slot must carry the same name plus the suffix.
class MessageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected columns hold decoded text as the pretty form prints it: encoded words resolved,
    // folds removed, several addresses joined with a comma and a blank. The row names say which
    // charset or encoding each file brings in, so a failing row points to the decoder at fault.
    void corpusHeaders_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");

        QTest::newRow("ISO-8859-1 Q subject")
            << u"ruby-mail/attachment_emails/attachment_with_quoted_filename.eml"_s << u"Eelanalüüsi päring"_s
            << u"Jeffrey Hardy <jeff@37signals.com>"_s << u"Jeffrey Hardy <jeff@37signals.com>"_s;
        QTest::newRow("ISO-8859-1 Q display name")
            << u"ruby-mail/error_emails/header_fields_with_empty_values.eml"_s << u"Testmail"_s
            << u"Jørn Støylen <jorn@prikkprikkprikk.no>"_s << u"AF Test <aftest@adfontesmedier.no>"_s;
        QTest::newRow("ISO-8859-1 Q in To")
            << u"ruby-mail/mime_emails/raw_email_encoded_stack_level_too_deep.eml"_s
            << u"Nicolas Fouché has accepted your invitation to Gmail"_s << u"Gmail Team <gmail-noreply@google.com>"_s
            << u"Nicolas Fouché <a.b@gmail.com>"_s;
        QTest::newRow("EUC-KR Q subject")
            << u"ruby-mail/plain_emails/raw_email.eml"_s << u"NOTE: 한국말로 하는 것"_s
            << u"Jamis Buck <jamis@37signals.com>"_s << u"willard15georgina@jamis.backpackit.com"_s;
        QTest::newRow("ISO-2022-JP folded, mbox From line")
            << u"ruby-mail/rfc2822/example14.eml"_s << u"Re: TEST テストテスト"_s
            << u"Atsushi Yoshida <atsushi@example.com>"_s << u"rudeboyjet@gmail.com"_s;
        QTest::newRow("UTF-8 B, partly encoded")
            << u"ruby-mail/plain_emails/raw_email_with_partially_quoted_subject.eml"_s
            << u"Re: Test: \"漢字\" mid \"漢字\" tail"_s << u"Jamis Buck <jamis@37signals.com>"_s
            << u"jamis@37signals.com"_s;
        QTest::newRow("UTF-8 B Swedish") << u"notmuch/html/embedded-image"_s
                                         << u"Tack alla trafikanter och fotgängare!"_s
                                         << u"malmoborg <daemon@lublin.se>"_s
                                         << u"boende.malmoborg <daemon@lublin.se>"_s;
        QTest::newRow("UTF-8 Q with =28=29=40")
            << u"notmuch/broken/empty-part"_s
            << u"Post to freebsd-hackers@FreeBSD.org denied: Re: rcd(8) - new service manager daemon"_s
            << u"freebsd-hackers+owner@FreeBSD.org"_s << u"stepnem@smrk.net"_s;
        QTest::newRow("windows-1252 name, raw UTF-8 subject")
            << u"ruby-mail/error_emails/invalid_subject_characters.eml"_s
            << u"Formação FrenetikPolis: Mega Campanha Final Verão | Cursos de Setembro"_s
            << u"Formação Frenetikpolis <info@formacaofrenetik.info>"_s
            << u"martin@internet.ao, iris@internet.ao, support@maxnet.ao"_s;
        QTest::newRow("windows-1251 B name")
            << u"ruby-mail/plain_emails/raw_email_bad_time.eml"_s << u"[0]: XXXXXXX XXXXX XXXXX !"_s
            << u"Атиковa <yusuf75thu@auracom.net>"_s << u"abcdefg@AAAAAAAAA.net"_s;
        // The empty address columns are expectations too: this message must yield no From and no
        // To text. A null QString compares equal to an empty one, so either result passes.
        QTest::newRow("unknown charset NONE")
            << u"ruby-mail/error_emails/bad_encoded_subject.eml"_s << u"TEST"_s << QString() << QString();
        QTest::newRow("raw UTF-8 headers")
            << u"ruby-mail/rfc6532/utf8_headers.eml"_s << u"Säying Hello"_s << u"Jöhn Doe <jdöe@mächine.example>"_s
            << u"Märy Smith <märy@exämple.net>"_s;
        // The file spreads To over several lines; the folds must leave no trace, and the six
        // addresses come out in file order as one line. The two adjacent literals below form a
        // single string.
        QTest::newRow("To folded over many lines")
            << u"ruby-mail/error_emails/new_line_in_to_header.eml"_s << u"[Online Lead] Online Lead #1111111"_s
            << u"l@gcn-example.com"_s
            << u"leads@sg.dc.com, sag@leads.gs.ry.com, sn@example-hotmail.com, "
               u"e-s-a-g-8718@app.ar.com, jp@t-exmaple.com, cc@c-l-example.com"_s;
    }

    void corpusHeaders()
    {
        MIME_REQUIRE_CORPUS();
        QFETCH(QString, file);
        QFETCH(QString, subject);
        QFETCH(QString, from);
        QFETCH(QString, to);

        const QByteArray raw = MimeTestCorpus::read(file);
        // An empty array also parses to a message that is not null, see the "empty" row of
        // brokenInput. Without this check a missing file would show up as a wrong subject instead
        // of naming the file.
        QVERIFY2(!raw.isEmpty(), qPrintable(file));
        const Mime::Message message = Mime::Message::fromBytes(raw);
        QCOMPARE(message.subject(), subject);
        QCOMPARE(Mime::prettyAddresses(message.from()), from);
        QCOMPARE(Mime::prettyAddresses(message.to()), to);

        // The import path reads the header block only and must come to the same result.
        const Mime::Envelope envelope = Mime::parseEnvelope(raw);
        QCOMPARE(envelope.subject, subject);
        QCOMPARE(Mime::prettyAddresses(envelope.from), from);
        QCOMPARE(Mime::prettyAddresses(envelope.to), to);
    }

    // Presence and validity are separate columns because a Date header can be there and still be
    // unusable. An empty date string stands for an invalid date, whether the header is absent or
    // garbage.
    void corpusDates_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("hasDateHeader");
        QTest::addColumn<QString>("date"); // ISO 8601 with the header's offset; empty: invalid

        QTest::newRow("zone comment") << u"cpython-email/msg_02.txt"_s << true << u"2001-04-20T20:18:00-04:00"_s;
        QTest::newRow("comment and blanks inside the time")
            << u"ruby-mail/rfc2822/example13.eml"_s << true << u"1997-11-21T09:55:06-06:00"_s;
        // The offset must come through to the minute: -0459 stays -04:59 and is neither rounded to
        // -05:00 nor converted to UTC.
        QTest::newRow("odd offset -0459") << u"ruby-mail/error_emails/content_transfer_encoding_with_8bits.eml"_s
                                          << true << u"2001-12-04T17:11:25-04:59"_s;
        // A far future year with four digits is accepted as written; compare badDates, where the
        // five digits of 99999 make the date invalid.
        QTest::newRow("year 3609") << u"ruby-mail/plain_emails/raw_email_bad_time.eml"_s << true
                                   << u"3609-06-30T15:33:50+06:00"_s;
        // An ISO string in UTC ends in Z, not in +00:00, hence the different shape of this
        // expectation.
        QTest::newRow("UTC") << u"notmuch/broken/empty-part"_s << true << u"2026-06-23T05:47:52Z"_s;
        QTest::newRow("garbage <HR>") << u"ruby-mail/error_emails/bad_date_header.eml"_s << true << QString();
        QTest::newRow("asctime without year") << u"notmuch/attachment/text-calendar.eml"_s << true << QString();
        QTest::newRow("no Date header") << u"cpython-email/msg_05.txt"_s << false << QString();
    }

    void corpusDates()
    {
        MIME_REQUIRE_CORPUS();
        QFETCH(QString, file);
        QFETCH(bool, hasDateHeader);
        QFETCH(QString, date);

        const QByteArray raw = MimeTestCorpus::read(file);
        QVERIFY2(!raw.isEmpty(), qPrintable(file));
        const Mime::Message message = Mime::Message::fromBytes(raw);
        QCOMPARE(message.hasHeader("Date"), hasDateHeader);
        QCOMPARE(message.date().isValid(), !date.isEmpty());
        // toString() of an invalid QDateTime is an empty string, so the rows without a date pass
        // this line with their empty column. The text also fixes the offset, which comparing two
        // QDateTime values would not, since those are equal when they name the same instant.
        QCOMPARE(message.date().toString(Qt::ISODate), date);
        QCOMPARE(Mime::parseEnvelope(raw).date.toString(Qt::ISODate), date);
    }

    // Covers messages that lack one or more of the usual headers. A missing field must come back
    // as empty or invalid and must not cost the reader the rest of the message.
    void corpusMissingFields_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("hasSubject");
        QTest::addColumn<bool>("hasDate");
        QTest::addColumn<QString>("bodyStart");

        // The empty bodyStart makes no demand on the body, because every string starts with the
        // empty string.
        QTest::newRow("headers only, no From/Date/Subject")
            << u"cpython-email/msg_18.txt"_s << false << false << QString();
        QTest::newRow("no Subject") << u"ruby-mail/plain_emails/raw_email5.eml"_s << false << true
                                    << u"Test test. Hi."_s;
        QTest::newRow("no Subject, attachments")
            << u"cpython-email/msg_22.txt"_s << false << true << u"Text text text."_s;
        QTest::newRow("no Date") << u"ruby-mail/multi_charset/japanese_iso_2022.eml"_s << true << false
                                 << u"すみません。"_s;
        // With no header line to be found, the text from the first line on has to be treated as
        // body, not swallowed as a damaged header block.
        QTest::newRow("no headers at all")
            << u"cpython-email/msg_19.txt"_s << false << false << u"Send Ppp mailing list submissions to"_s;
    }

    void corpusMissingFields()
    {
        MIME_REQUIRE_CORPUS();
        QFETCH(QString, file);
        QFETCH(bool, hasSubject);
        QFETCH(bool, hasDate);
        QFETCH(QString, bodyStart);

        const QByteArray raw = MimeTestCorpus::read(file);
        QVERIFY2(!raw.isEmpty(), qPrintable(file));
        const Mime::Message message = Mime::Message::fromBytes(raw);
        QVERIFY(!message.isNull());
        QCOMPARE(message.hasHeader("Subject"), hasSubject);
        // Ties the two accessors together: in these files the subject is empty exactly when the
        // header is absent. A file with a Subject header that holds nothing would break this line,
        // so it does not fit in this table.
        QCOMPARE(message.subject().isEmpty(), !hasSubject);
        QCOMPARE(message.date().isValid(), hasDate);
        // Blank lines before the text do not matter here, so the body is trimmed first. The
        // failure message shows at most 80 characters of the untrimmed body.
        QVERIFY2(message.bodyText().trimmed().startsWith(bodyStart), qPrintable(message.bodyText().left(80)));
    }

    // Every file of the corpus parses; the fast envelope path agrees with the full parse; writing
    // a message out and reading it back changes neither its envelope nor its text.
    void everyCorpusFile()
    {
        MIME_REQUIRE_CORPUS();
        const QStringList files = corpusFiles();
        // If the directory were empty or the path wrong, the loop below would run zero times and
        // the test would pass without checking anything. The bound is a rough floor, so adding
        // files to the corpus needs no change here.
        QVERIFY(files.size() > 50);
        for (const QString &path : files) {
            const QByteArray raw = readFile(path);
            const Mime::Message message = Mime::Message::fromBytes(raw);
            QVERIFY2(!message.isNull(), qPrintable(path));
            // The full parse sets the standard; the header-only result and the reread message are
            // both measured against it. A bug that hits all of them alike is left to the tables
            // with literal expectations.
            const QString expected = describe(message.envelope());
            QCOMPARE(describe(Mime::parseEnvelope(raw)), expected);
            const Mime::Message again = Mime::Message::fromBytes(message.toBytes());
            QCOMPARE(describe(again.envelope()), expected);
            // GMime may add a line break before a boundary on writing; the text is the same.
            QCOMPARE(Mime::searchableText(again), Mime::searchableText(message));
            // Compares the two overloads of searchableText, one fed with the raw bytes and one
            // with the parsed message.
            QCOMPARE(Mime::searchableText(raw), Mime::searchableText(message));
        }
    }

    // Each row states what the reader should make of damaged input, not merely that it survives.
    // Non-ASCII bytes are written as hex escapes so that the encoding of this source file has no
    // influence on them.
    void brokenInput_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");

        // Empty input still gives a message object, with empty subject and body. It differs from a
        // default-constructed Message, which is null, see implicitSharing().
        QTest::newRow("empty") << QByteArray() << QString() << QString();
        QTest::newRow("only an empty line") << QByteArray("\n") << QString() << QString();
        // The length has to be given because the data begins with a NUL, where a plain C string
        // would end. Ten bytes are the nine written out plus the closing NUL of the literal. Both
        // NULs vanish, the other eight bytes come back as eight characters, and all of it counts
        // as body since no line looks like a header.
        QTest::newRow("binary junk, NUL dropped")
            << QByteArray("\x00\x01\xff\xfe junk", 10) << QString() << u"\u0001ÿþ junk"_s;
        // The bytes 0x93 and 0x94 are control codes in ISO-8859-1 but curly quotes in
        // windows-1252, so the expected text pins the fallback for undeclared bytes to
        // windows-1252.
        QTest::newRow("raw Latin-1 subject, no charset")
            << QByteArray("Subject: caf\xe9 \x93quoted\x94\n\nbody\n") << u"café “quoted”"_s << u"body\n"_s;
        // The Subject stands before the Content-Type that names koi8-r, so decoding it needs the
        // whole header block. It cannot be settled while reading line by line.
        QTest::newRow("raw 8-bit subject in the body's charset")
            << QByteArray("Subject: \xf0\xd2\xc9\xd7\xc5\xd4\nContent-Type: text/plain; "
                          "charset=koi8-r\n\n\xf0\xd2\xc9\xd7\xc5\xd4\n")
            << u"Привет"_s << u"Привет\n"_s;
        QTest::newRow("unknown body charset, Latin-1 bytes")
            << QByteArray("Subject: x\nContent-Type: text/plain; charset=x-no-such-charset\n\ncaf\xe9\n") << u"x"_s
            << u"café\n"_s;
        // The bytes 0xC3 0xA9 are the UTF-8 form of é and lie outside us-ascii, so following the
        // label strictly would lose the letter.
        QTest::newRow("us-ascii label on UTF-8 text")
            << QByteArray("Subject: x\nContent-Type: text/plain; charset=us-ascii\n\ncaf\xc3\xa9\n") << u"x"_s
            << u"café\n"_s;
        // Here the label could be followed, since every byte is valid Latin-1, but 0xC3 0xAF would
        // then read as two characters, "Ã¯". The expected ï means that text which is valid UTF-8
        // overrides the declared charset.
        QTest::newRow("Latin-1 label on UTF-8 text")
            << QByteArray("Subject: x\nContent-Type: text/plain; charset=iso-8859-1\n\nna\xc3\xafve\n") << u"x"_s
            << u"naïve\n"_s;
        // 0xC3 opens a two-byte sequence whose second byte never comes. The incomplete character
        // turns into a question mark, and the rest of the word is kept.
        QTest::newRow("encoded word with a broken UTF-8 sequence")
            << QByteArray("Subject: =?utf-8?q?broken=C3?=\n\nb\n") << u"broken?"_s << u"b\n"_s;
        // The stray line has no colon. It must neither be appended to the subject nor turn up as
        // body text, so the body stays empty.
        QTest::newRow("no blank line before the body, CRLF")
            << QByteArray("Subject: s\r\nthis line is no header\r\n") << u"s"_s << QString();
        // Each line break together with the blanks and tabs after it shrinks to one space,
        // whatever their number.
        QTest::newRow("folded subject with tabs")
            << QByteArray("Subject: one\n\t two\n   three\n\nb\n") << u"one two three"_s << u"b\n"_s;
    }

    void brokenInput()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QString, subject);
        QFETCH(QString, body);

        const Mime::Message message = Mime::Message::fromBytes(raw);
        // Must hold for every row, the empty one included: callers may treat any parsed input as a
        // message.
        QVERIFY(!message.isNull());
        QCOMPARE(message.subject(), subject);
        QCOMPARE(message.bodyText(), body);
        QCOMPARE(Mime::parseEnvelope(raw).subject, subject);
    }

    // Guards against length limits and against costs that grow badly with the size of the header
    // block.
    void hugeHeaders()
    {
        // Five characters times 200000, less the trailing blank, makes a subject of 999999
        // characters on a single unfolded line.
        const QString longSubject = QString(u"word "_s).repeated(200000).trimmed();
        QByteArray raw = "Subject: " + longSubject.toLatin1() + '\n';
        for (int i = 0; i < 20000; ++i) {
            raw += "X-Filler-" + QByteArray::number(i) + ": value\n";
        }
        // Date comes last on purpose, so it is found only if the reader gets past the long subject
        // and all the filler lines.
        raw += "Date: Sun, 7 Aug 2022 11:40:37 +0200\n\nbody\n";

        const Mime::Message message = Mime::Message::fromBytes(raw);
        QCOMPARE(message.subject(), longSubject);
        // 20000 fillers plus Subject and Date.
        QCOMPARE(message.headerNames().size(), 20002);
        QCOMPARE(message.date().toString(Qt::ISODate), u"2022-08-07T11:40:37+02:00"_s);
        QCOMPARE(Mime::parseEnvelope(raw).subject.size(), longSubject.size());
    }

    // Each value must lead to an invalid date. The parser may not fill in a missing year, clamp a
    // field that is out of range or settle for the part it understood, since a made-up date would
    // look just like a real one to the caller.
    void badDates_data()
    {
        QTest::addColumn<QByteArray>("date");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("words") << QByteArray("yesterday, around noon");
        // Day, hour, minute and offset are all beyond their limits at once; the weekday and the
        // month alone are not enough to rescue the date.
        QTest::newRow("out of range fields") << QByteArray("Mon, 32 Feb 2022 25:61:00 +9999");
        QTest::newRow("year 99999") << QByteArray("Sun, 7 Aug 99999 11:40:37 +0200");
        QTest::newRow("unknown month") << QByteArray("Sun, 7 Foo 2022 11:40:37 +0200");
        QTest::newRow("no year") << QByteArray("7 Aug");
        QTest::newRow("only digits") << QByteArray("20220807114037");
    }

    void badDates()
    {
        QFETCH(QByteArray, date);
        // The date is set into an otherwise sound message, so nothing but its value can make the
        // two checks fail. The empty row leaves a Date header without any content.
        const QByteArray raw = "Subject: s\nDate: " + date + "\n\nbody\n";
        QVERIFY(!Mime::Message::fromBytes(raw).date().isValid());
        QVERIFY(!Mime::parseEnvelope(raw).date.isValid());
    }

    // The two list columns run in parallel: entry i of names belongs to entry i of addresses, and
    // an empty string marks the half that a mailbox lacks. Both lists must therefore have the same
    // length in each row.
    void addresses_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("addresses");

        QTest::newRow("name and address") << QByteArray("Ann Example <ann@example.org>")
                                          << QStringList{u"Ann Example"_s} << QStringList{u"ann@example.org"_s};
        // The comma inside the quotes belongs to the name, the one after the bracket separates
        // mailboxes, so there are two entries and not three. The quotes themselves are dropped
        // from the name.
        QTest::newRow("quoted name with comma")
            << QByteArray("\"Doe, John\" <john@example.org>, bob@example.org") << QStringList{u"Doe, John"_s, QString()}
            << QStringList{u"john@example.org"_s, u"bob@example.org"_s};
        // The members become ordinary mailboxes and the group name "Team" is lost.
        QTest::newRow("group flattened") << QByteArray("Team: a@example.org, b@example.org;")
                                         << QStringList{QString(), QString()}
                                         << QStringList{u"a@example.org"_s, u"b@example.org"_s};
        // A group without members would leave an empty list, and the reader would see no recipient
        // at all. Its text is kept as the name of one mailbox without an address.
        QTest::newRow("empty group keeps its text")
            << QByteArray("undisclosed-recipients:;") << QStringList{u"undisclosed-recipients:;"_s}
            << QStringList{QString()};
        QTest::newRow("encoded name") << QByteArray("=?utf-8?q?J=C3=B6rg?= <joerg@example.org>")
                                      << QStringList{u"Jörg"_s} << QStringList{u"joerg@example.org"_s};
        QTest::newRow("blank") << QByteArray("  ") << QStringList() << QStringList();
    }

    void addresses()
    {
        QFETCH(QByteArray, header);
        QFETCH(QStringList, names);
        QFETCH(QStringList, addresses);

        const Mime::Message message = Mime::Message::fromBytes(QByteArray("To: " + header + "\n\nbody\n"));
        const QList<Mime::Mailbox> to = message.to();
        QStringList gotNames;
        QStringList gotAddresses;
        for (const Mime::Mailbox &mailbox : to) {
            gotNames.append(mailbox.name);
            gotAddresses.append(mailbox.address);
        }
        QCOMPARE(gotNames, names);
        QCOMPARE(gotAddresses, addresses);
        // The same text must give the same mailboxes whether it arrives as a header of a message
        // or as a string handed to listFromString(). The blank row compares two empty lists here.
        QCOMPARE(Mime::Mailbox::listFromString(QString::fromUtf8(header)), to);
    }

    // Names are quoted only where the bare form would be misread as part of the list syntax.
    void prettyAddress_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("pretty");

        QTest::newRow("address only") << QString() << u"a@example.org"_s << u"a@example.org"_s;
        QTest::newRow("plain name") << u"Ann Example"_s << u"a@example.org"_s << u"Ann Example <a@example.org>"_s;
        QTest::newRow("dot stays bare") << u"John Q. Public"_s << u"j@example.org"_s
                                        << u"John Q. Public <j@example.org>"_s;
        // Without the quotes the comma would split this into two mailboxes on reading back.
        QTest::newRow("comma quoted") << u"Doe, John"_s << u"j@example.org"_s << u"\"Doe, John\" <j@example.org>"_s;
        // Quotes inside the name force quoting and are escaped with a backslash each; the doubled
        // backslashes are C++ spelling.
        QTest::newRow("quotes escaped") << u"Ann \"The Boss\" Example"_s << u"a@example.org"_s
                                        << u"\"Ann \\\"The Boss\\\" Example\" <a@example.org>"_s;
        QTest::newRow("non-ASCII") << u"Jörg Müller"_s << u"j@example.org"_s << u"Jörg Müller <j@example.org>"_s;
        // This is the mailbox that an empty group turns into, see addresses_data(). It prints as
        // its bare text, without empty angle brackets and without quotes, so that it can be read
        // back as a group.
        QTest::newRow("name only") << u"undisclosed-recipients:;"_s << QString() << u"undisclosed-recipients:;"_s;
    }

    void prettyAddress()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, pretty);

        const Mime::Mailbox mailbox{name, address};
        QCOMPARE(mailbox.prettyAddress(), pretty);
        // displayName() shows one half only: the name if there is one, otherwise the address.
        QCOMPARE(mailbox.displayName(), name.isEmpty() ? address : name);
        // The pretty form is also a valid list: it reads back as the same mailbox.
        QCOMPARE(Mime::Mailbox::listFromString(pretty), QList<Mime::Mailbox>{mailbox});
    }

    // Ids are kept without their angle brackets, so they can be compared directly across the three
    // headers. The comment after In-Reply-To is dropped, and References, folded over two lines,
    // keeps its order from the oldest message to the newest.
    void threadingHeaders()
    {
        const QByteArray raw = "Message-ID: <m3@example.org>\n"
                               "In-Reply-To: <m2@example.org> (comment)\n"
                               "References: <m1@example.org>\n <m2@example.org>\n\nbody\n";
        const Mime::Message message = Mime::Message::fromBytes(raw);
        QCOMPARE(message.messageId(), "m3@example.org");
        QCOMPARE(message.inReplyTo(), "m2@example.org");
        QCOMPARE(message.references(), (QList<QByteArray>{"m1@example.org", "m2@example.org"}));
        QCOMPARE(describe(Mime::parseEnvelope(raw)), describe(message.envelope()));
    }

    // Lookup ignores case, so "Received" finds both spellings, in message order. headerNames() in
    // contrast keeps each name as it was written, with its repeats, so its result should not be
    // taken for a set.
    void genericHeaders()
    {
        const Mime::Message message = Mime::Message::fromBytes("X-Quillo-Identity: 42\n"
                                                               "Received: one\n"
                                                               "received: two\n"
                                                               "X-Empty:\n"
                                                               "X-Encoded: =?utf-8?q?Gr=C3=BC=C3=9Fe?=\n\nbody\n");
        QCOMPARE(message.header("x-quillo-identity"), u"42"_s);
        QCOMPARE(message.headers("Received"), (QStringList{u"one"_s, u"two"_s}));
        QVERIFY(message.hasHeader("X-Empty"));
        // A header without content gives an empty string that is not null; a header that is absent
        // gives a null one. Code that checks isEmpty() cannot tell the two apart.
        QVERIFY(!message.header("X-Empty").isNull());
        QVERIFY(message.header("X-Absent").isNull());
        QCOMPARE(message.header("X-Encoded"), u"Grüße"_s);
        QCOMPARE(message.headerNames(),
                 (QList<QByteArray>{"X-Quillo-Identity", "Received", "received", "X-Empty", "X-Encoded"}));
    }

    // Copies share their content until one of them is written to. Both kinds of writing, setting
    // and removing a header, have to leave the other copy as it was.
    void implicitSharing()
    {
        const Mime::Message original = Mime::Message::fromBytes("Subject: original\nX-Keep: 1\n\nbody\n");
        Mime::Message copy = original;
        copy.setHeader("Subject", u"changed"_s);
        copy.removeHeader("X-Keep");
        QCOMPARE(original.subject(), u"original"_s);
        QVERIFY(original.hasHeader("X-Keep"));
        QCOMPARE(copy.subject(), u"changed"_s);
        QVERIFY(!copy.hasHeader("X-Keep"));
        QCOMPARE(copy.bodyText(), u"body\n"_s);

        // A detached message has to write out to the same bytes as the one it came from.
        const Mime::Message detached = original.detached();
        QCOMPARE(detached.toBytes(), original.toBytes());

        Mime::Message fresh;
        QVERIFY(fresh.isNull());
        QVERIFY(fresh.subject().isEmpty());
        QVERIFY(fresh.toBytes().isEmpty());
        // Writing to a null message is allowed and gives it content, so callers can build a
        // message from nothing without a separate creation step.
        fresh.setHeader("Subject", u"made up"_s);
        QCOMPARE(fresh.subject(), u"made up"_s);
    }

    // The written column tells whether the header may appear at all. A value with a line break is
    // still written, but as one header; a name that is empty or holds a blank, a colon or a line
    // break makes setHeader() drop the whole call.
    void setHeaderIsSafe_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("written");

        // If the CR LF went out unchanged, the rest of the value would become a Bcc header of its
        // own.
        QTest::newRow("line break in value") << QByteArray("X-Note") << u"a\r\nBcc: evil@example.org"_s << true;
        QTest::newRow("colon in name") << QByteArray("Bcc: evil@example.org\nX") << u"v"_s << false;
        QTest::newRow("blank in name") << QByteArray("X Note") << u"v"_s << false;
        QTest::newRow("empty name") << QByteArray() << u"v"_s << false;
    }

    void setHeaderIsSafe()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, value);
        QFETCH(bool, written);

        Mime::Message message = Mime::Message::fromBytes("Subject: s\n\nbody\n");
        message.setHeader(name, value);
        // The check is made on the reread bytes because an extra line smuggled into a name or
        // value would become a header of its own only after writing and parsing.
        const Mime::Message reread = Mime::Message::fromBytes(message.toBytes());
        QVERIFY(!reread.hasHeader("Bcc"));
        // Two headers are Subject and X-Note; one means that just the original Subject is left.
        QCOMPARE(reread.headerNames().size(), written ? 2 : 1);
        // A stray blank line in the header block would end it early and push header text into the
        // body.
        QCOMPARE(reread.bodyText(), u"body\n"_s);
    }

    // The store parses off the event-loop thread, several messages at once: parses in parallel
    // threads must not disturb each other (GMime's charset and iconv caches are shared).
    void parsesInWorkerThreads()
    {
        MIME_REQUIRE_CORPUS();
        QList<QByteArray> raws;
        for (const QString &path : corpusFiles()) {
            raws.append(readFile(path));
        }
        // Computed in this thread before any worker starts, and from the raw bytes, while the
        // workers go through the full parse. Results thus have to match across threads and across
        // both routes.
        QStringList expected;
        for (const QByteArray &raw : raws) {
            expected.append(describe(Mime::parseEnvelope(raw)) + Mime::searchableText(raw));
        }
        constexpr int Threads = 4;
        // Sized before the threads exist and not resized later, so each worker can write to its
        // own element without a lock while its neighbours do the same.
        std::vector<QStringList> results(Threads);
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < Threads; ++t) {
            // The index is captured by value because the loop variable changes and ends before the
            // workers are done. The two lists are captured by reference and have to outlive the
            // threads.
            threads.emplace_back(QThread::create([&raws, &results, t] {
                // Repeating gives the threads more chance to overlap. Each round clears the list
                // first, so the last one alone is compared and its length matches the expected
                // list.
                for (int round = 0; round < 3; ++round) {
                    results[t].clear();
                    for (const QByteArray &raw : raws) {
                        const Mime::Message message = Mime::Message::fromBytes(raw);
                        results[t].append(describe(message.envelope()) + Mime::searchableText(message));
                    }
                }
            }));
        }
        // Started in a loop of their own, once all are created, so that they run as close together
        // as possible.
        for (auto &thread : threads) {
            thread->start();
        }
        for (auto &thread : threads) {
            // Waiting must come before the results are read, since nothing else orders the
            // workers' writes against this thread. wait() returns false after 60 seconds, so a
            // deadlock fails the test instead of hanging it.
            QVERIFY(thread->wait(60000));
        }
        for (const QStringList &result : results) {
            QCOMPARE(result, expected);
        }
    }
};

// Supplies main() with a QCoreApplication, so the tests need no display. The .moc file has to be
// included because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(MessageTest)
#include "tst_mimemessage.moc"
