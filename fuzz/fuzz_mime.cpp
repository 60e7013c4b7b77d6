// One mail on arbitrary bytes: parsed, every header field the store and the tools read, the
// text the search index keeps, and the bytes written back.
#include <mime/mimecutoff.h>
#include <mime/mimemessage.h>
#include <mime/mimetext.h>

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView raw(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)Mime::cutOff(raw);
    const Mime::Message message = Mime::Message::fromBytes(raw);
    (void)message.envelope();
    (void)message.date();
    (void)message.references();
    (void)message.contentType();
    (void)message.charset();
    (void)message.transferEncoding();
    (void)message.bodyText();
    for (const QByteArray &name : message.headerNames())
        (void)message.headers(name);
    (void)Mime::searchableText(message);
    const QByteArray written = message.toBytes();
    (void)Mime::Message::fromBytes(written).envelope();
    return 0;
}
