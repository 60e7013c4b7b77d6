#include "mboxexporter.h"

#include "mailexport.h"

#include <corvel/corvelitem.h>

#include <mime/mimemessage.h>

#include <QIODevice>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace CorvelCtl
{
namespace
{
bool isQuotedFrom(QByteArrayView line)
{
    qsizetype i = 0;
    while (i < line.size() && line.at(i) == '>') {
        ++i;
    }
    return line.sliced(i).startsWith("From ");
}

// The Status letters (R: read, O: seen by a mail program before) and the X-Status ones
// (A: answered, F: flagged, T: draft, D: deleted) that mail programs read from mbox files.
QList<QByteArray> statusLines(const Corvel::Item::Flags &flags)
{
    QByteArray status;
    if (flags.contains(Corvel::MessageFlags::Seen)) {
        status = "RO";
    } else {
        status = "O";
    }
    QByteArray xStatus;
    if (flags.contains(Corvel::MessageFlags::Answered)) {
        xStatus += 'A';
    }
    if (flags.contains(Corvel::MessageFlags::Flagged)) {
        xStatus += 'F';
    }
    if (flags.contains(Corvel::MessageFlags::Draft)) {
        xStatus += 'T';
    }
    if (flags.contains(Corvel::MessageFlags::Deleted)) {
        xStatus += 'D';
    }
    QList<QByteArray> lines{"Status: " + status};
    if (!xStatus.isEmpty()) {
        lines.append("X-Status: " + xStatus);
    }
    return lines;
}
} // namespace

QString MboxExporter::formatName() const
{
    return u"mbox"_s;
}

QStringList MboxExporter::contentMimeTypes() const
{
    return {QString::fromLatin1(Mime::Message::mimeType())};
}

QByteArray MboxExporter::separatorLine(const QByteArray &raw, const QDateTime &fallbackTime)
{
    const Mime::Message message = Mime::Message::fromBytes(raw);
    QByteArray sender;
    const QList<Mime::Mailbox> from = message.from();
    if (!from.isEmpty()) {
        sender = from.constFirst().address.toUtf8();
    }
    // The separator is split at blanks by readers: an address with one (or none) cannot stand.
    if (sender.isEmpty() || sender.contains(' ') || sender.contains('\t')) {
        sender = "MAILER-DAEMON";
    }
    QDateTime time = message.date();
    if (!time.isValid()) {
        time = fallbackTime.isValid() ? fallbackTime : QDateTime::currentDateTimeUtc();
    }
    time = time.toUTC();
    // asctime: "Thu Jan  1 00:00:00 1970", English names whatever the locale.
    const QLocale c = QLocale::c();
    const QString text = u"%1 %2 %3 %4 %5"_s
                             .arg(c.dayName(time.date().dayOfWeek(), QLocale::ShortFormat),
                                  c.monthName(time.date().month(), QLocale::ShortFormat))
                             .arg(time.date().day(), 2)
                             .arg(time.time().toString(u"HH:mm:ss"_s))
                             .arg(time.date().year());
    return "From " + sender + ' ' + text.toLatin1();
}

QByteArray MboxExporter::quoted(const QByteArray &raw)
{
    QByteArray out;
    out.reserve(raw.size() + 16);
    qsizetype pos = 0;
    while (pos < raw.size()) {
        const qsizetype newline = raw.indexOf('\n', pos);
        const qsizetype next = newline < 0 ? raw.size() : newline + 1;
        const QByteArrayView line = QByteArrayView(raw).sliced(pos, next - pos);
        if (isQuotedFrom(line)) {
            out.append('>');
        }
        out.append(line);
        pos = next;
    }
    return out;
}

ExportResult MboxExporter::exportCollection(const Corvel::Collection &collection, QIODevice &out)
{
    return forEachStoredMail(collection, [&](const Corvel::Item &item, QString *errorText) {
        QByteArray raw = item.payloadData();
        // A mail stored with the "From " line of the file it came from gets this file's line
        // instead: quoted, the old one would become the first line of the header block.
        if (raw.startsWith("From ")) {
            const qsizetype newline = raw.indexOf('\n');
            raw = newline < 0 ? QByteArray() : raw.mid(newline + 1);
        }
        QByteArray entry = separatorLine(raw, item.modificationTime()) + '\n';
        entry += quoted(withHeaders(raw, {"Status", "X-Status"}, statusLines(item.flags())));
        // Every mail ends with a line end, then the empty line that readers take away again.
        if (!entry.endsWith('\n')) {
            entry += '\n';
        }
        entry += '\n';
        if (out.write(entry) != entry.size()) {
            *errorText = u"cannot write: %1"_s.arg(out.errorString());
            return false;
        }
        return true;
    });
}
} // namespace CorvelCtl
