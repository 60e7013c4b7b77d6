/*
 * Checks how an mbox file is split into messages, how a message whose bytes stop early is
 * classified, and how flags are read from and written to maildir file names. Most mbox tests go
 * through split(), which runs the reader over a memory buffer and returns the entries and the
 * final error state together; subjects() then parses the entries where it is enough to know which
 * messages came out. The cut-off and maildir tests call their functions directly. The corpus tests
 * read files from a shared folder and are skipped where it is missing.
 */
#include "mimetestcorpus.h"
#include <mime/mimecutoff.h>
#include <mime/mimemaildir.h>
#include <mime/mimemboxreader.h>
#include <mime/mimemessage.h>

#include <QBuffer>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(Mime::CutOff)

namespace
{
struct Split
{
    QList<Mime::MboxReader::Entry> entries;
    Mime::MboxReader::Error error = Mime::MboxReader::Error::NoError;
    qint64 errorOffset = -1;
};

// Reads until readNext() returns false, which it does at the end of the file as well as on
// failure; error() taken after the loop tells the two apart. The buffer is declared before the
// reader, which was given its address, so it is destroyed after it.
Split split(const QByteArray &mbox)
{
    QBuffer buffer;
    buffer.setData(mbox);
    buffer.open(QIODevice::ReadOnly);
    Mime::MboxReader reader(&buffer);
    Split result;
    Mime::MboxReader::Entry entry;
    while (reader.readNext(&entry)) {
        result.entries.append(entry);
    }
    result.error = reader.error();
    result.errorOffset = reader.errorOffset();
    return result;
}

QStringList subjects(const Split &result)
{
    QStringList list;
    for (const auto &entry : result.entries) {
        list.append(Mime::Message::fromBytes(entry.data).subject());
    }
    return list;
}

// Holds four lines that a simple split would stumble over: From with no empty line before it, an
// escaped one that must keep its escape character, prose after an empty line, and prose that even
// has a time and a number like a year. None may end the message, so an empty line followed by From
// is not enough to make a separator.
const QByteArray sFirst = "Subject: one\n"
                          "\n"
                          "a body line\n"
                          "From inside the body, after no empty line\n"
                          "\n"
                          ">From an escaped line after an empty line\n"
                          "\n"
                          "From time to time a line of prose after an empty line\n"
                          "\n"
                          "From me at 10:30 in room 2023\n";
const QByteArray sSecond = "Subject: two\n\nsecond body\n";
// A header block with no body. Its last line end closes the block and belongs to the message, so
// with the framing line the file has two empty lines in a row, of which one is data.
const QByteArray sThird = "Subject: three\nX-Header: only\n\n";
} // namespace

class MboxTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The bytes of every message come back exactly, and each entry knows where it started.
    void splitsExactly()
    {
        const QByteArray separator1 = "From alice@example.org Sun Aug  7 11:40:37 2022";
        const QByteArray separator2 = "From - Mon Jan 01 00:00:00 +0100 2001 extra";
        const QByteArray separator3 = "From MAILER-DAEMON Fri Jul  8 12:08:34 2011";
        // Each message is followed by one extra line end, the empty line that frames it in an
        // mbox. It must be missing from the entry's data.
        const QByteArray mbox =
            separator1 + '\n' + sFirst + '\n' + separator2 + '\n' + sSecond + '\n' + separator3 + '\n' + sThird + '\n';

        const Split result = split(mbox);
        QCOMPARE(result.error, Mime::MboxReader::Error::NoError);
        QCOMPARE(result.entries.size(), 3);
        QCOMPARE(result.entries[0].data, sFirst);
        QCOMPARE(result.entries[1].data, sSecond);
        QCOMPARE(result.entries[2].data, sThird);
        QCOMPARE(result.entries[0].separator, separator1);
        QCOMPARE(result.entries[1].separator, separator2);
        QCOMPARE(result.entries[2].separator, separator3);
        for (const auto &entry : result.entries) {
            QCOMPARE(mbox.mid(entry.offset, entry.separator.size()), entry.separator);
        }
        QCOMPARE(subjects(result), (QStringList{u"one"_s, u"two"_s, u"three"_s}));
    }

    void splitting_data()
    {
        QTest::addColumn<QByteArray>("mbox");
        QTest::addColumn<QStringList>("subjects");
        QTest::addColumn<Mime::MboxReader::Error>("error");
        QTest::addColumn<int>("errorMessage"); // index of the entry whose separator the error names; -1: none

        const QByteArray from = "From a@example.org Sun Aug  7 11:40:37 2022\n";
        const QStringList oneTwo{u"one"_s, u"two"_s};

        QTest::newRow("CRLF line ends")
            << QByteArray("From a@example.org Sun Aug  7 11:40:37 2022\r\nSubject: one\r\n\r\nFrom x\r\n\r\n"
                          "From b@example.org Sun Aug  7 11:40:38 2022\r\nSubject: two\r\n\r\nb\r\n")
            << oneTwo << Mime::MboxReader::Error::NoError << -1;
        QTest::newRow("blank lines before the first message")
            << "\n\n" + from + "Subject: one\n\nb\n\n" + from + "Subject: two\n\nb\n"
            << oneTwo << Mime::MboxReader::Error::NoError << -1;
        QTest::newRow("no final empty line") << from + "Subject: one\n\nb\n\n" + from + "Subject: two\n\nb\n"
                                             << oneTwo << Mime::MboxReader::Error::NoError << -1;
        // An empty message between others is dropped without an error; kept, it would add a third
        // subject to the list.
        QTest::newRow("empty message between two")
            << from + "Subject: one\n\nb\n\n" + from + "\n" + from + "Subject: two\n\nb\n\n"
            << oneTwo << Mime::MboxReader::Error::NoError << -1;
        QTest::newRow("empty file") << QByteArray() << QStringList() << Mime::MboxReader::Error::NoError << -1;
        // Content without a separator at its start is an error, whereas the empty file above is a
        // valid mailbox with no messages.
        QTest::newRow("not an mbox") << QByteArray("Subject: plain eml\n\nbody\n") << QStringList()
                                     << Mime::MboxReader::Error::NotMbox << -1;
        // A message whose header block does not end is withheld, but the ones before it are
        // delivered. Index 2 means the error must point at the third separator.
        QTest::newRow("cut in the header block")
            << from + "Subject: one\n\nb\n\n" + from + "Subject: two\n\nb\n\n" + from + "Subject: thr" << oneTwo
            << Mime::MboxReader::Error::Truncated << 2;
        QTest::newRow("cut after a header line") << from + "Subject: one\n\nb\n\n" + from + "Subject: two\n\nb\n\n" +
                from + "Subject: three\nTo: x@example.org\n"
                                                 << oneTwo << Mime::MboxReader::Error::Truncated << 2;
        // Once the header block is complete, a cut in the body is no error and the message is
        // kept; its unterminated flag, tested in lastMessage(), is what shows the cut.
        QTest::newRow("cut in the middle of a body line")
            << from + "Subject: one\n\nb\n\n" + from + "Subject: two\n\nb\n\n" + from + "Subject: three\n\nhalf a li"
            << QStringList{u"one"_s, u"two"_s, u"three"_s} << Mime::MboxReader::Error::NoError << -1;
        // Here the header block is complete too, but the boundary b is not closed, which shows
        // that the end is missing.
        QTest::newRow("cut in a multipart body") << from + "Subject: one\n\nb\n\n" + from + "Subject: two\n\nb\n\n" +
                from + "Subject: three\nContent-Type: multipart/mixed; boundary=b\n\n--b\n\npart\n"
                                                 << oneTwo << Mime::MboxReader::Error::Truncated << 2;
        QTest::newRow("separator as the last line")
            << from + "Subject: one\n\nb\n\n" + from + "Subject: two\n\nb\n\n" + from << oneTwo
            << Mime::MboxReader::Error::Truncated << 2;
        // The same bytes that were dropped silently between two messages count as a cut at the end
        // of the file, where nothing follows to show that the message was complete.
        QTest::newRow("empty message as the last")
            << from + "Subject: one\n\nb\n\n" + from + "Subject: two\n\nb\n\n" + from + "\n"
            << oneTwo << Mime::MboxReader::Error::Truncated << 2;
    }

    void splitting()
    {
        QFETCH(QByteArray, mbox);
        QFETCH(QStringList, subjects);
        QFETCH(Mime::MboxReader::Error, error);
        QFETCH(int, errorMessage);

        const Split result = split(mbox);
        // The scope operator is needed because the fetched variable hides the function of the same
        // name.
        QCOMPARE(::subjects(result), subjects);
        QCOMPARE(result.error, error);
        if (errorMessage >= 0) {
            // The offset of the broken message's separator: the (errorMessage + 1)-th "From " line
            // that starts a line after an empty line or the file.
            qint64 offset = 0;
            // A separator line here has 44 bytes, and each of the first two messages has 17 with
            // its framing line. The first round finds the two line ends at 59 and adds 2 to skip
            // them, giving 61; the second finds 120 and gives 122, the third separator.
            for (int i = 0; i < errorMessage; ++i) {
                offset = mbox.indexOf("\n\nFrom a@", offset) + 2;
            }
            QCOMPARE(result.errorOffset, offset);
        } else if (error == Mime::MboxReader::Error::NotMbox) {
            QCOMPARE(result.errorOffset, 0);
        }
    }

    void lastMessage_data()
    {
        QTest::addColumn<QByteArray>("last"); // what follows the last "From " line
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("unterminated");

        // The last empty line is framing and is removed; without it, in the next row, the same
        // data comes out, as one line end belongs to the last body line.
        QTest::newRow("line end and framing empty line")
            << QByteArray("Subject: two\n\nlast line\n\n") << QByteArray("Subject: two\n\nlast line\n") << false;
        QTest::newRow("line end only") << QByteArray("Subject: two\n\nlast line\n")
                                       << QByteArray("Subject: two\n\nlast line\n") << false;
        QTest::newRow("no line end") << QByteArray("Subject: two\n\nlast line")
                                     << QByteArray("Subject: two\n\nlast line") << true;
        QTest::newRow("CRLF, no line end")
            << QByteArray("Subject: two\r\n\r\nlast\r\nline") << QByteArray("Subject: two\r\n\r\nlast\r\nline") << true;
    }

    // However the file ends after a complete header block, the last message is kept with its
    // bytes as stored, and only a missing line end marks it as possibly cut off.
    void lastMessage()
    {
        QFETCH(QByteArray, last);
        QFETCH(QByteArray, data);
        QFETCH(bool, unterminated);

        const Split result = split("From a@example.org Sun Aug  7 11:40:37 2022\nSubject: one\n\nb\n\n"
                                   "From a@example.org Sun Aug  7 11:40:38 2022\n" +
                                   last);
        QCOMPARE(result.error, Mime::MboxReader::Error::NoError);
        QCOMPARE(result.entries.size(), 2);
        QCOMPARE(result.entries[0].data, QByteArray("Subject: one\n\nb\n"));
        QCOMPARE(result.entries[0].unterminated, false);
        QCOMPARE(result.entries[1].data, data);
        QCOMPARE(result.entries[1].unterminated, unterminated);
        // 44 bytes of separator line plus 17 bytes of first message and framing line.
        QCOMPARE(result.entries[1].offset, 61);
    }

    // Where a message's bytes stop short of it, the rule for mbox files and message files alike.
    void cutOff_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<Mime::CutOff>("cutOff");

        // An open multipart: a part has begun but the closing --b-- is absent. The rows below
        // append to it what they need.
        const QByteArray mixed = "Subject: a\nContent-Type: multipart/mixed; boundary=\"b\"\n\n--b\n"
                                 "Content-Type: text/plain\n\nhello\n";
        const QByteArray crlfMixed = QByteArray(mixed).replace("\n", "\r\n");
        QTest::newRow("plain message") << QByteArray("Subject: a\n\nbody\n") << Mime::CutOff::None;
        QTest::newRow("header block and nothing after it") << QByteArray("Subject: a\n\n") << Mime::CutOff::None;
        QTest::newRow("no header block: a body") << QByteArray("just text\nmore text\n") << Mime::CutOff::None;
        QTest::newRow("leading From line")
            << QByteArray("From a Mon Mar  3 10:00:00 2025\nSubject: a\n\nb\n") << Mime::CutOff::None;
        QTest::newRow("closed multipart") << (mixed + "--b--\n") << Mime::CutOff::None;
        QTest::newRow("closed multipart, CRLF") << (crlfMixed + "--b--\r\n") << Mime::CutOff::None;
        // A broken inner part that the outer boundary closes is the sender's fault, no cut.
        QTest::newRow("unclosed inner multipart, closed outer")
            << (mixed + "--b\nContent-Type: multipart/alternative; boundary=c\n\n--c\n\nx\n--b--\n")
            << Mime::CutOff::None;
        QTest::newRow("last line without line end") << QByteArray("Subject: a\n\nhalf a li") << Mime::CutOff::LastLine;
        // The multipart counts as closed here, so the missing line end is all that is reported.
        QTest::newRow("closing boundary without line end") << (mixed + "--b--") << Mime::CutOff::LastLine;
        QTest::newRow("in a header line") << QByteArray("Subject: a\nFrom: x@exa") << Mime::CutOff::Header;
        QTest::newRow("after a header line")
            << QByteArray("Subject: a\r\nFrom: x@example.org\r\n") << Mime::CutOff::Header;
        QTest::newRow("multipart without closing boundary") << mixed << Mime::CutOff::Multipart;
        QTest::newRow("multipart without closing boundary, CRLF") << crlfMixed << Mime::CutOff::Multipart;
        // The open outer boundary takes precedence over the unfinished header and the missing line
        // end.
        QTest::newRow("in a part's header") << (mixed + "--b\nContent-Ty") << Mime::CutOff::Multipart;
        // The inner multipart is closed with --c--, but the outer b is not, so the message is cut;
        // the row above with the roles swapped is not.
        QTest::newRow("in a nested multipart")
            << (mixed + "--b\nContent-Type: multipart/alternative; boundary=c\n\n--c\n\nx\n--c--\n")
            << Mime::CutOff::Multipart;
    }

    void cutOff()
    {
        QFETCH(QByteArray, raw);
        QFETCH(Mime::CutOff, cutOff);
        QCOMPARE(int(Mime::cutOff(raw)), int(cutOff));
    }

    void corpusMboxes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("separator");
        QTest::newRow("From_ line with extra info")
            << u"cpython-email/mailbox_01.mbox"_s
            << QByteArray("From MAILER-DAEMON Sun Aug  7 11:40:37 2022 extra info");
        QTest::newRow("five-digit year on the first line")
            << u"cpython-email/mailbox_02.mbox"_s
            << QByteArray("From MAILER-DAEMON Sun Aug  7 11:40:37 20220 extra info");
    }

    // One message each, whose body keeps its unquoted "From time to time" line.
    void corpusMboxes()
    {
        // Must come first and directly in the slot: the QSKIP inside returns from the function it
        // stands in.
        MIME_REQUIRE_CORPUS();
        QFETCH(QString, file);
        QFETCH(QByteArray, separator);

        const QByteArray raw = MimeTestCorpus::read(file);
        // read() returns empty bytes for a file it cannot open, and split() would report those as
        // a valid mailbox without messages. Checking here names the file instead.
        QVERIFY2(!raw.isEmpty(), qPrintable(file));
        const Split result = split(raw);
        QCOMPARE(result.error, Mime::MboxReader::Error::NoError);
        QCOMPARE(result.entries.size(), 1);
        QCOMPARE(result.entries[0].separator, separator);
        QCOMPARE(result.entries[0].offset, 0);
        const Mime::Message message = Mime::Message::fromBytes(result.entries[0].data);
        QVERIFY(message.subject().startsWith(u"unquoted From in body"_s));
        QCOMPARE(message.bodyText(), u"Hello\n\nFrom time to time\n"_s);
    }

    // The reader works through the file in blocks: lines longer than a block and separators
    // that straddle two blocks must come through unchanged.
    void largeFile()
    {
        QList<QByteArray> messages;
        QByteArray mbox;
        for (int i = 0; i < 400; ++i) {
            QByteArray message = "Subject: m" + QByteArray::number(i) + "\n\n";
            if (i == 7) {
                message += QByteArray(3 * 1024 * 1024, 'x') + '\n'; // one line of three blocks
            }
            // The body grows from 1 line at i = 0 to 97 at i = 96 and starts again at i = 97, so
            // separators fall at many different places relative to the block edges.
            message += QByteArray("line of a body that fills the blocks\n").repeated(1 + i % 97);
            messages.append(message);
            mbox += "From sender@example.org Sun Aug  7 11:40:37 2022\n" + message + '\n';
        }
        const Split result = split(mbox);
        QCOMPARE(result.error, Mime::MboxReader::Error::NoError);
        QCOMPARE(result.entries.size(), messages.size());
        for (int i = 0; i < messages.size(); ++i) {
            QCOMPARE(result.entries[i].data, messages[i]);
            QCOMPARE(mbox.mid(result.entries[i].offset, 5), "From ");
        }
    }

    void unreadableDevice()
    {
        // Left unopened, so reading fails. This must show as ReadError, since readNext() returning
        // false alone would look like the end of an empty mailbox.
        QBuffer closed;
        Mime::MboxReader reader(&closed);
        Mime::MboxReader::Entry entry;
        QVERIFY(!reader.readNext(&entry));
        QCOMPARE(reader.error(), Mime::MboxReader::Error::ReadError);
        QVERIFY(!reader.errorString().isEmpty());
    }

    // Letters count after the colon and 2, in the last part of the path. Similar text elsewhere
    // must not match: S=4711 is a size field, and the T of a folder named odd:2,T belongs to no
    // message.
    void maildirFlags_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<Mime::MaildirFlags>("flags");

        using F = Mime::MaildirFlag;
        QTest::newRow("seen") << u"1234.M5P6.host:2,S"_s << Mime::MaildirFlags(F::Seen);
        QTest::newRow("several") << u"1234.host:2,FRS"_s << (F::Flagged | F::Replied | F::Seen);
        QTest::newRow("all") << u"x:2,DFPRST"_s
                             << (F::Draft | F::Flagged | F::Passed | F::Replied | F::Seen | F::Trashed);
        QTest::newRow("draft and trashed") << u"x:2,DT"_s << (F::Draft | F::Trashed);
        QTest::newRow("none yet") << u"29:2,"_s << Mime::MaildirFlags();
        QTest::newRow("in new/, no info") << u"1234.host"_s << Mime::MaildirFlags();
        // Unknown lower-case letters are skipped without losing the S before them.
        QTest::newRow("keyword letters ignored") << u"x:2,Sab"_s << Mime::MaildirFlags(F::Seen);
        // Another number before the comma means another kind of info, whose S is no flag.
        QTest::newRow("experimental info") << u"x:1,S"_s << Mime::MaildirFlags();
        QTest::newRow("size fields before the info") << u"1234.host,S=4711,W=4800:2,RS"_s << (F::Replied | F::Seen);
        QTest::newRow("directory with info-like name")
            << u"/mail/odd:2,T/cur/1234.host:2,S"_s << Mime::MaildirFlags(F::Seen);
        QTest::newRow("directory only") << u"/mail/odd:2,T/new/1234.host"_s << Mime::MaildirFlags();
    }

    void maildirFlags()
    {
        QFETCH(QString, fileName);
        QFETCH(Mime::MaildirFlags, flags);
        QCOMPARE(Mime::maildirFlags(fileName), flags);
    }

    void maildirInfo()
    {
        using F = Mime::MaildirFlag;
        QCOMPARE(Mime::maildirInfo({}), u":2,"_s);
        // The letters come out in alphabetical order, whatever the order of the flags.
        QCOMPARE(Mime::maildirInfo(F::Seen | F::Flagged | F::Replied), u":2,FRS"_s);
        // Every combination reads back as itself.
        for (int bits = 0; bits < 0x40; ++bits) {
            const Mime::MaildirFlags flags = Mime::MaildirFlags::fromInt(bits);
            QCOMPARE(Mime::maildirFlags(QString(u"1234.host"_s + Mime::maildirInfo(flags))), flags);
        }
    }
};

QTEST_GUILESS_MAIN(MboxTest)
#include "tst_mbox.moc"
