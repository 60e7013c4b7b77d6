#include "mimecutoff.h"

#include "mimegmime_p.h"
#include "mimelibrary.h"

namespace Mime
{
namespace
{
// GMime notices an end of data inside a header block or inside a multipart body whose closing
// boundary has not come, and says so through its warning callback.
void noteTruncation(gint64, GMimeParserWarning code, const gchar *, gpointer truncated)
{
    if (code == GMIME_WARN_TRUNCATED_MESSAGE) {
        *static_cast<bool *>(truncated) = true;
    }
}

bool hasEmptyLine(QByteArrayView raw)
{
    return raw.startsWith('\n') || raw.startsWith("\r\n") || raw.indexOf("\n\n") >= 0 || raw.indexOf("\n\r\n") >= 0;
}
} // namespace

CutOff cutOff(QByteArrayView raw)
{
    initialize();
    bool truncated = false;
    // Options of this parse only, so that the warnings reach this call and no other.
    GMimeParserOptions *options = g_mime_parser_options_clone(Internal::parserOptions());
    g_mime_parser_options_set_warning_callback(options, noteTruncation, &truncated);
    {
        Internal::GObjectPtr<GMimeStream> stream(
            g_mime_stream_mem_new_with_buffer(raw.data() ? raw.data() : "", size_t(raw.size())));
        Internal::GObjectPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
        g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
        GMimeMessage *message = g_mime_parser_construct_message(parser.get(), options);
        if (message) {
            g_object_unref(message);
        }
    }
    g_mime_parser_options_free(options);
    if (truncated) {
        return hasEmptyLine(raw) ? CutOff::Multipart : CutOff::Header;
    }
    return raw.endsWith('\n') ? CutOff::None : CutOff::LastLine;
}
} // namespace Mime
