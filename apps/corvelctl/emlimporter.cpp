/*
 * Reads a whole file into memory as one message, rejects it when empty or cut off too early, and
 * passes the unchanged bytes to a MailBatchWriter, whose counts become the result.
 */
#include "emlimporter.h"

#include "mailbatchwriter.h"
#include "mailcutoff.h"

#include <mime/mimemessage.h>

#include <QFile>

using namespace Qt::StringLiterals;

namespace CorvelCtl
{
QString EmlImporter::formatName() const
{
    return u"e-mail message"_s;
}

QStringList EmlImporter::fileSuffixes() const
{
    return {u"eml"_s};
}

QStringList EmlImporter::contentMimeTypes() const
{
    return {QString::fromLatin1(Mime::Message::mimeType())};
}

ImportResult EmlImporter::import(const QString &path, const Corvel::Collection &collection)
{
    ImportResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.problems.append({path, 0, u"cannot read the file: %1"_s.arg(file.errorString())});
        return result;
    }
    const QByteArray raw = file.readAll();
    // readAll() returns whatever it got before an error, so without this check a partly read file
    // could be stored as a complete message.
    if (file.error() != QFileDevice::NoError) {
        result.problems.append({path, 0, u"cannot read the file: %1"_s.arg(file.errorString())});
        return result;
    }
    // Whitespace alone counts as empty; trimmed() works on a copy, so raw keeps its bytes for the
    // writer.
    if (raw.trimmed().isEmpty()) {
        result.failed = 1;
        result.problems.append({path, 0, u"the file is empty: no message to import"_s});
        return result;
    }
    // A message file ends where its message does: one that stops short is judged as the last
    // message of an mbox file is.
    const std::optional<CutOffVerdict> cutOff = judgeCutOff(Mime::cutOff(raw), path, 1);
    // A verdict without leftOut only adds its problem and the message is still stored.
    if (cutOff) {
        result.problems.append(cutOff->problem);
        if (cutOff->leftOut) {
            result.failed = 1;
            return result;
        }
    }
    MailBatchWriter writer(collection, MailBatchWriter::DefaultBatchMails, duplicatePolicy());
    // finish() runs only if add() succeeded, and a failure of either takes the failed count from
    // notStored().
    if (!writer.add(raw) || !writer.finish()) {
        result.failed = writer.notStored();
        result.problems.append({path, 0, u"cannot store the message: %1"_s.arg(writer.errorText())});
        return result;
    }
    result.imported = writer.stored();
    result.skipped = writer.skipped();
    result.updated = writer.updated();
    return result;
}
} // namespace CorvelCtl
