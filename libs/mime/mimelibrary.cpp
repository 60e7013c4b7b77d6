#include "mimelibrary.h"

#include "mimegmime_p.h"

// Broken mail is everyday input: what GMime repaired is only shown when asked for.
Q_LOGGING_CATEGORY(lcMime, "corvel.mime", QtInfoMsg)

namespace Mime
{
namespace
{
// GMime reports what it repaired in a message through this callback.
void logParserWarning(gint64 offset, GMimeParserWarning code, const gchar *item, gpointer)
{
    if (lcMime().isDebugEnabled()) {
        qCDebug(lcMime) << "parser warning" << int(code) << "at offset" << offset << "item"
                        << QString::fromUtf8(item ? item : "").left(80);
    }
}

struct Globals
{
    GMimeParserOptions *parserOptions = nullptr;
    GMimeFormatOptions *formatOptions = nullptr;
};

const Globals &globals()
{
    // g_mime_init() counts its calls without a lock, so it runs exactly once, under the
    // guarded initialisation of a function-local static. The options are only read after
    // this and are never freed: they live as long as the process, as GMime's own defaults do.
    static const Globals sGlobals = [] {
        g_mime_init();
        Globals globals;
        globals.parserOptions = g_mime_parser_options_new();
        // Raw 8-bit header text is UTF-8 when it is valid UTF-8; otherwise it almost always
        // comes from a Western mailer, whose "Latin-1" is in practice windows-1252 (a superset
        // of ISO-8859-1's printable range).
        static const char *sFallbackCharsets[] = {"UTF-8", "windows-1252", nullptr};
        g_mime_parser_options_set_fallback_charsets(globals.parserOptions, sFallbackCharsets);
        g_mime_parser_options_set_warning_callback(globals.parserOptions, logParserWarning, nullptr);
        // Written messages use LF: the store keeps raw bytes that way, transports convert.
        globals.formatOptions = g_mime_format_options_new();
        g_mime_format_options_set_newline_format(globals.formatOptions, GMIME_NEWLINE_FORMAT_UNIX);
        return globals;
    }();
    return sGlobals;
}
} // namespace

void initialize()
{
    globals();
}

namespace Internal
{
GMimeParserOptions *parserOptions()
{
    return globals().parserOptions;
}

GMimeFormatOptions *formatOptions()
{
    return globals().formatOptions;
}
} // namespace Internal
} // namespace Mime
