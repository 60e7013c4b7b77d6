/*
 * Reads an mbox file message by message and hands each one to a MailBatchWriter, which stores them
 * in the target collection. Only after finish() are the writer's counts copied into the result,
 * and only if the store succeeded are the reader's own findings (no mail, not an mbox, cut off,
 * read error) turned into problems. For these, LineCounter reads the file a second time to turn
 * byte offsets into line numbers, so it has to be asked for them in rising order.
 */
#include "mboximporter.h"

#include "mailbatchwriter.h"
#include "mailcutoff.h"

#include <mime/mimemboxreader.h>
#include <mime/mimemessage.h>

#include <QFile>
#include <QFileInfo>

#include <cstring>

using namespace Qt::StringLiterals;

namespace CorvelCtl
{
namespace
{
// Turns the reader's byte offsets into line numbers for messages to users. Offsets only
// grow, so the file is read through once, however many problems there are.
class LineCounter
{
public:
    explicit LineCounter(const QString &path)
        : mFile(path)
    {
        mOpen = mFile.open(QIODevice::ReadOnly);
    }

    // The 1-based line at the offset; 0 when the file cannot be read again.
    int lineAt(qint64 offset)
    {
        // An offset behind the current position would need a rewind, so it gets 0, the same answer
        // as a file that did not open.
        if (!mOpen || offset < mPosition) {
            return 0;
        }
        char block[64 * 1024];
        while (mPosition < offset) {
            // Reading stops exactly at the offset, so that line ends behind it are not counted and
            // the next call can go on from here.
            const qint64 wanted = std::min<qint64>(sizeof(block), offset - mPosition);
            const qint64 got = mFile.read(block, wanted);
            if (got <= 0) {
                return 0;
            }
            // With "a\nb\nc" and offset 4, two line ends lie before the offset and mLine goes from
            // 1 to 3. When the last byte read is a line end, p reaches end and memchr searches
            // zero bytes, which ends the loop.
            for (const char *p = block, *end = block + got; (p = static_cast<const char *>(memchr(p, '\n', end - p)));
                 ++p) {
                ++mLine;
            }
            mPosition += got;
        }
        return mLine;
    }

private:
    QFile mFile;
    bool mOpen = false;
    qint64 mPosition = 0;
    int mLine = 1;
};
} // namespace

QString MboxImporter::formatName() const
{
    return u"mbox"_s;
}

QStringList MboxImporter::fileSuffixes() const
{
    return {u"mbox"_s, u"mbx"_s};
}

bool MboxImporter::acceptsFile(const QFileInfo &file) const
{
    if (Importer::acceptsFile(file)) {
        return true;
    }
    // Mail programs name their mbox files freely ("Inbox", "sent-mail"): look inside.
    QFile peek(file.filePath());
    // A file that cannot be opened or has fewer than five bytes fails the comparison and is not
    // accepted.
    return peek.open(QIODevice::ReadOnly) && peek.read(5) == "From ";
}

QStringList MboxImporter::contentMimeTypes() const
{
    return {QString::fromLatin1(Mime::Message::mimeType())};
}

ImportResult MboxImporter::import(const QString &path, const Corvel::Collection &collection)
{
    ImportResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.problems.append({path, 0, u"cannot read the file: %1"_s.arg(file.errorString())});
        return result;
    }
    Mime::MboxReader reader(&file);
    MailBatchWriter writer(collection, MailBatchWriter::DefaultBatchMails, duplicatePolicy());
    Mime::MboxReader::Entry entry;
    // Minus one stands for "none", since 0 is a valid offset.
    qint64 unterminatedOffset = -1;
    // After a store failure the rest is still read, only to count what was not stored.
    while (reader.readNext(&entry)) {
        writer.add(entry.data);
        if (entry.unterminated) {
            unterminatedOffset = entry.offset;
        }
    }
    // Has to come before the counts are read.
    const bool stored = writer.finish();
    result.imported = writer.stored();
    result.skipped = writer.skipped();
    result.updated = writer.updated();
    result.failed = writer.notStored();
    if (!stored) {
        result.problems.append({path, 0, u"cannot store the messages: %1"_s.arg(writer.errorText())});
        return result;
    }

    // Shared by the warning and the error below, so the file is not read from its start for each
    // of them.
    LineCounter lines(path);
    if (unterminatedOffset >= 0) {
        if (const auto verdict = judgeCutOff(Mime::CutOff::LastLine, path, lines.lineAt(unterminatedOffset))) {
            result.problems.append(verdict->problem);
        }
    }
    switch (reader.error()) {
    case Mime::MboxReader::Error::NoError:
        if (writer.added() == 0) {
            result.problems.append({path, 0, u"no message in the file"_s});
        }
        break;
    case Mime::MboxReader::Error::NotMbox:
        result.problems.append(
            {path, lines.lineAt(reader.errorOffset()), u"not an mbox file: it does not start with a \"From \" line"_s});
        break;
    case Mime::MboxReader::Error::Truncated:
        if (const auto verdict = judgeCutOff(reader.truncation(), path, lines.lineAt(reader.errorOffset()))) {
            // The count from notStored() was taken above, so the message that was cut off is added
            // here.
            ++result.failed;
            result.problems.append(verdict->problem);
        }
        break;
    case Mime::MboxReader::Error::ReadError:
        result.problems.append(
            {path, lines.lineAt(reader.errorOffset()),
             u"reading stopped here (%1); the messages before were imported"_s.arg(file.errorString())});
        break;
    }
    return result;
}
} // namespace CorvelCtl
