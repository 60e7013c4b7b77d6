// Throughput of the MIME model on generated mails of a few hundred words: full parse,
// envelope-only parse (the import path), the fields a mail listing reads of a header block,
// searchable-text extraction and mbox splitting.
//
//   mimebench [mails=5000] [rounds=3]
//
// Prints the best round of each figure, in mails per second and MB per second.

#include <mime/mimeenvelope.h>
#include <mime/mimeheaderblock.h>
#include <mime/mimelibrary.h>
#include <mime/mimemboxreader.h>
#include <mime/mimemessage.h>
#include <mime/mimemessagebuilder.h>
#include <mime/mimetext.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStringList>
#include <QTextStream>

#include <functional>

using namespace Qt::StringLiterals;

namespace
{
// ASCII words are mixed with ones that take two or three bytes a character in UTF-8, so decoding
// and charset handling get real work. No entry is "From", so a body line can never pass for an
// mbox separator.
const QStringList sWords = {
    u"report"_s,   u"quarterly"_s, u"meeting"_s, u"Grüße"_s,   u"budget"_s,   u"naïve"_s,    u"schedule"_s,
    u"déjà"_s,     u"review"_s,    u"project"_s, u"Straße"_s,  u"deadline"_s, u"résumé"_s,   u"invoice"_s,
    u"the"_s,      u"and"_s,       u"of"_s,      u"to"_s,      u"a"_s,        u"in"_s,       u"for"_s,
    u"customer"_s, u"東京"_s,      u"update"_s,  u"release"_s, u"Köln"_s,     u"delivery"_s, u"—"_s,
};

// Draws count words from sWords, each followed by a space, or by a line break after every twelfth:
// 25 words give breaks after the 12th and 24th and end in a space.
QString words(QRandomGenerator &random, int count)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        text += sWords[random.bounded(sWords.size())];
        text += (i % 12 == 11) ? u'\n' : u' ';
    }
    return text;
}

// One mail in three is multipart/alternative with HTML, one in ten carries a base64 attachment,
// the rest are drafts as the builder writes them.
QByteArray makeMail(QRandomGenerator &random, int index)
{
    // simplified() drops the space that words() leaves at the end.
    const QString subject = u"Re: "_s + words(random, 6).simplified();
    // Gives 250 to 449 words, since bounded(200) stops at 199.
    const QString body = words(random, 250 + random.bounded(200));
    const QDateTime date = QDateTime::fromSecsSinceEpoch(1700000000 + index * 37, Qt::OffsetFromUTC, 3600);
    // Indexes 1, 4, 7 and so on return from this branch, so the attachment step below never sees
    // them: 0, 20 and 30 get an attachment, 10 and 40 do not.
    if (index % 3 == 1) {
        QString html = u"<html><head><style>p{margin:0}</style></head><body>"_s;
        // Each twelve-word line of the body becomes one paragraph, with an entity in it for the
        // text extraction to decode.
        for (const QString &line : body.split(u'\n')) {
            html += u"<p>"_s + line.toHtmlEscaped() + u"&nbsp;</p>\n"_s;
        }
        html += u"</body></html>"_s;
        // Written by hand rather than by the builder: the sender is an encoded word while the
        // subject goes in as raw UTF-8, so the parser meets both forms. The HTML part is one
        // unbroken base64 line, as toBase64() adds no line breaks.
        return "From: =?utf-8?q?J=C3=B6rg_M=C3=BCller?= <joerg@example.org>\n"
               "To: Ann Example <ann@example.org>, bob@example.org\n"
               "Cc: \"Doe, John\" <john@example.org>\n"
               "Subject: " +
            subject.toUtf8() +
            "\n"
            "Date: Tue, 14 Nov 2023 22:13:20 +0100\n"
            "Message-ID: <" +
            QByteArray::number(index) +
            "@bench.example>\n"
            "MIME-Version: 1.0\n"
            "Content-Type: multipart/alternative; boundary=\"alt\"\n\n"
            "--alt\nContent-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\n" +
            body.toUtf8() + "\n--alt\nContent-Type: text/html; charset=utf-8\nContent-Transfer-Encoding: base64\n\n" +
            html.toUtf8().toBase64() + "\n--alt--\n";
    }
    Mime::MessageBuilder builder;
    builder.setFrom(u"Jörg Müller <joerg@example.org>"_s)
        .setTo(u"Ann Example <ann@example.org>, bob@example.org"_s)
        .setCc(u"\"Doe, John\" <john@example.org>"_s)
        .setSubject(subject)
        .setDate(date)
        .setMessageId(QByteArray::number(index) + "@bench.example")
        .setBody(body);
    QByteArray raw = builder.build().toBytes();
    if (index % 10 == 0) {
        // Turn it into multipart/mixed with an attachment the text extraction must skip.
        const qsizetype split = raw.indexOf("\n\n");
        // Keeps the line break that ends the last header but not the blank line; content then
        // starts right after that blank line.
        QByteArray headers = raw.left(split + 1);
        const QByteArray content = raw.mid(split + 2);
        QByteArray partHeaders;
        QByteArray topHeaders;
        // The Content- headers describe the text, so they move down to the first part, and the
        // outer mail gets its own multipart type. The split yields an empty last piece, which must
        // be skipped: a blank line in topHeaders would end the header block early.
        for (const QByteArray &line : headers.split('\n')) {
            if (line.startsWith("Content-")) {
                partHeaders += line + '\n';
            } else if (!line.isEmpty()) {
                topHeaders += line + '\n';
            }
        }
        // 24576 random bytes become 32768 base64 characters. The array can start uninitialized
        // because the loop below writes every byte.
        QByteArray blob(24 * 1024, Qt::Uninitialized);
        for (char &c : blob) {
            c = char(random.bounded(256));
        }
        raw = topHeaders + "Content-Type: multipart/mixed; boundary=\"mix\"\n\n--mix\n" + partHeaders + '\n' + content +
            "\n--mix\nContent-Type: application/octet-stream\nContent-Disposition: attachment; filename=data.bin\n"
            "Content-Transfer-Encoding: base64\n\n" +
            blob.toBase64() + "\n--mix--\n";
    }
    return raw;
}

struct Figure
{
    double seconds = 0;
};

// Runs work once per round and returns the shortest time in seconds, as other load on the machine
// only ever adds time. The -1 marks that no round has finished yet, and is what comes back when
// rounds is below 1.
double bestOf(int rounds, const std::function<void()> &work)
{
    double best = -1;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (best < 0 || seconds < best) {
            best = seconds;
        }
    }
    return best;
}

// Keeps results alive so that the compiler cannot drop the work.
qsizetype sSink = 0;
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int count = args.size() > 1 ? args[1].toInt() : 5000;
    const int rounds = args.size() > 2 ? args[2].toInt() : 3;
    QTextStream out(stdout);

    Mime::initialize();
    // The fixed seed gives the same mails on each run with the same count, so figures from
    // different runs can be compared.
    QRandomGenerator random(20250304);
    QList<QByteArray> mails;
    mails.reserve(count);
    qint64 bytes = 0;
    for (int i = 0; i < count; ++i) {
        mails.append(makeMail(random, i));
        bytes += mails.last().size();
    }
    out << "mails: " << count << ", " << QString::number(double(bytes) / count / 1024.0, 'f', 1)
        << " KiB on average, best of " << rounds << " rounds\n";

    // Turns seconds into rates: 5000 mails in 0.25 s print as 20000 mails/s. The MB figure counts
    // the full size of the mails in every row, also where the work reads only header blocks. The
    // field width is set back to 0 so that the numbers are not padded.
    const auto report = [&](const char *what, double seconds) {
        out << qSetFieldWidth(28) << Qt::left << what << qSetFieldWidth(0) << QString::number(count / seconds, 'f', 0)
            << " mails/s  " << QString::number(double(bytes) / seconds / 1e6, 'f', 1) << " MB/s\n";
        out.flush();
    };

    report("full parse + envelope", bestOf(rounds, [&] {
               for (const QByteArray &raw : mails) {
                   const Mime::Message message = Mime::Message::fromBytes(raw);
                   sSink += message.envelope().subject.size();
               }
           }));
    report("envelope only", bestOf(rounds, [&] {
               for (const QByteArray &raw : mails) {
                   sSink += Mime::parseEnvelope(raw).subject.size();
               }
           }));
    report("searchable text (parse)", bestOf(rounds, [&] {
               for (const QByteArray &raw : mails) {
                   sSink += Mime::searchableText(raw).size();
               }
           }));
    // What a mail search reads of each listed mail: its header block, as the store hands it over.
    QList<QByteArray> headerBlocks;
    // The blocks are cut outside the timed work. Adding 2 keeps the blank line that ends the
    // headers.
    for (const QByteArray &raw : mails) {
        headerBlocks.append(raw.left(raw.indexOf("\n\n") + 2));
    }
    // Generic, so that both listing rows read the same fields, from a parsed message or from the
    // reader's result. isValid() adds 0 or 1, just to make use of the date.
    const auto listedFields = [](const auto &headers) {
        return headers.subject().size() + headers.header("From").size() + headers.header("To").size() +
            headers.header("Cc").size() + headers.date().isValid();
    };
    report("listing fields (message)", bestOf(rounds, [&] {
               for (const QByteArray &block : std::as_const(headerBlocks)) {
                   sSink += listedFields(Mime::Message::fromBytes(block));
               }
           }));
    report("listing fields (headers)", bestOf(rounds, [&] {
               // One reader serves all blocks of a round, and each result is used up before the
               // next read.
               Mime::HeaderBlockReader reader;
               for (const QByteArray &block : std::as_const(headerBlocks)) {
                   sSink += listedFields(reader.read(block));
               }
           }));
    // Parsed ahead of the timing, so this row shows extraction alone, against the row above that
    // parses as well.
    QList<Mime::Message> parsed;
    for (const QByteArray &raw : mails) {
        parsed.append(Mime::Message::fromBytes(raw));
    }
    report("searchable text (parsed)", bestOf(rounds, [&] {
               for (const Mime::Message &message : parsed) {
                   sSink += Mime::searchableText(message).size();
               }
           }));

    QByteArray mbox;
    // The separator line takes 48 bytes and the line breaks after a mail at most 2, so 64 a mail
    // is enough to append without reallocating.
    mbox.reserve(bytes + count * 64);
    for (const QByteArray &raw : mails) {
        mbox += "From bench@example.org Tue Nov 14 22:13:20 2023\n" + raw;
        // The mail must end its last line before the blank line that closes the entry.
        if (!raw.endsWith('\n')) {
            mbox += '\n';
        }
        mbox += '\n';
    }
    report("mbox split", bestOf(rounds, [&] {
               // A fresh buffer each round starts reading at the beginning again; it works on mbox
               // itself, without a copy.
               QBuffer buffer(&mbox);
               buffer.open(QIODevice::ReadOnly);
               Mime::MboxReader reader(&buffer);
               Mime::MboxReader::Entry entry;
               int found = 0;
               while (reader.readNext(&entry)) {
                   ++found;
               }
               // A split that lost or invented mails would give a meaningless time, so the run
               // aborts.
               if (found != count) {
                   qFatal("mbox split found %d of %d mails", found, count);
               }
               sSink += found;
           }));
    report("mbox split + envelope", bestOf(rounds, [&] {
               QBuffer buffer(&mbox);
               buffer.open(QIODevice::ReadOnly);
               Mime::MboxReader reader(&buffer);
               Mime::MboxReader::Entry entry;
               while (reader.readNext(&entry)) {
                   sSink += Mime::parseEnvelope(entry.data).subject.size();
               }
           }));
    // The exit code depends on the sum, which makes the sum an observable result.
    return sSink == 42 ? 1 : 0;
}
