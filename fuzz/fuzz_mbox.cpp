// The mailbox import on arbitrary bytes: an mbox file split into messages as corvelctl reads
// it, each message checked for being cut off, parsed and turned into what the index keeps;
// the first line also serves as a Maildir file name, whose flags the import reads.
#include <mime/mimecutoff.h>
#include <mime/mimemaildir.h>
#include <mime/mimemboxreader.h>
#include <mime/mimemessage.h>
#include <mime/mimetext.h>

#include <QBuffer>
#include <QByteArray>
#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype lineEnd = input.indexOf('\n');
    (void)Mime::maildirFlags(QString::fromUtf8(input.left(lineEnd < 0 ? input.size() : lineEnd)));

    QBuffer device(&input);
    device.open(QIODevice::ReadOnly);
    Mime::MboxReader reader(&device);
    Mime::MboxReader::Entry entry;
    while (reader.readNext(&entry)) {
        (void)Mime::cutOff(entry.data);
        const Mime::Message message = Mime::Message::fromBytes(entry.data);
        (void)message.envelope();
        (void)Mime::searchableText(message);
    }
    (void)reader.errorString();
    return 0;
}
