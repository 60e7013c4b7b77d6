#include "mimeheaderblock.h"

#include "mimegmime_p.h"
#include "mimelibrary.h"

#include <QSharedData>

namespace Mime
{
// Either the object GMime made of the header block alone, or, for the few blocks that it does
// not read that way (an mbox "From " line in front, say), the whole message as Message parses it.
class HeaderBlockPrivate : public QSharedData
{
public:
    Internal::GObjectPtr<GMimeObject> object;
    Internal::GObjectPtr<GMimeMessage> message;

    GMimeObject *headers() const { return message ? GMIME_OBJECT(message.get()) : object.get(); }
};

class HeaderBlockReaderPrivate
{
public:
    Internal::GObjectPtr<GMimeParser> parser;
};

namespace
{
// A message object keeps the last Subject of a block that has several; the header list gives
// the first of a name.
const char *lastHeaderValue(GMimeObject *object, const char *name)
{
    GMimeHeaderList *list = g_mime_object_get_header_list(object);
    for (int i = g_mime_header_list_get_count(list) - 1; i >= 0; --i) {
        GMimeHeader *header = g_mime_header_list_get_header_at(list, i);
        const char *headerName = g_mime_header_get_name(header);
        if (headerName && g_ascii_strcasecmp(headerName, name) == 0) {
            return g_mime_header_get_value(header);
        }
    }
    return nullptr;
}
} // namespace

HeaderBlock::HeaderBlock() = default;
HeaderBlock::HeaderBlock(const HeaderBlock &other) = default;
HeaderBlock::HeaderBlock(HeaderBlock &&other) noexcept = default;
HeaderBlock &HeaderBlock::operator=(const HeaderBlock &other) = default;
HeaderBlock &HeaderBlock::operator=(HeaderBlock &&other) noexcept = default;
HeaderBlock::~HeaderBlock() = default;

HeaderBlock::HeaderBlock(HeaderBlockPrivate *d)
    : d(d)
{ }

bool HeaderBlock::isNull() const
{
    return !d;
}

QString HeaderBlock::subject() const
{
    if (!d) {
        return {};
    }
    if (d->message) {
        return Internal::subject(d->message.get());
    }
    GMimeObject *object = d->object.get();
    return Internal::subject(object, object, lastHeaderValue(object, "Subject"));
}

QString HeaderBlock::header(QByteArrayView name) const
{
    if (!d) {
        return {};
    }
    const QByteArray key = name.toByteArray();
    return Internal::headerText(g_mime_object_get_header(d->headers(), key.constData()));
}

QDateTime HeaderBlock::date() const
{
    return d ? Internal::parseDate(g_mime_object_get_header(d->headers(), "Date")) : QDateTime();
}

HeaderBlockReader::HeaderBlockReader()
    : d(std::make_unique<HeaderBlockReaderPrivate>())
{
    initialize();
    d->parser.reset(g_mime_parser_new());
}

HeaderBlockReader::~HeaderBlockReader() = default;

HeaderBlock HeaderBlockReader::read(QByteArrayView raw)
{
    const QByteArrayView block = raw.first(Internal::headerBlockLength(raw));
    auto *result = new HeaderBlockPrivate;
    // The stream copies the bytes; the parsed object keeps it, the parser lets go of it at the
    // next block.
    const Internal::GObjectPtr<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(block.data() ? block.data() : "", size_t(block.size())));
    g_mime_parser_init_with_stream(d->parser.get(), stream.get());
    result->object.reset(g_mime_parser_construct_part(d->parser.get(), Internal::parserOptions()));
    if (!result->object) {
        result->message = Internal::parseMessage(block);
    }
    return HeaderBlock(result);
}
} // namespace Mime
