#include "mimehtmltotext.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QByteArray>
#include <QLatin1StringView>

#include <algorithm>
#include <climits>
#include <memory>

using namespace Qt::StringLiterals;

// Mail HTML is hostile input of every quality, so it goes through libxml2's HTML parser,
// which recovers from broken markup the way browsers broadly do and decodes character
// references; here we only walk the tree it builds and lay out the text.

namespace Mime
{
namespace
{
void ensureParserInitialised()
{
    // xmlInitParser() sets up process-wide tables and is not safe to race with itself, so
    // it runs once under the guarded initialisation of a function-local static. Its tables
    // stay reachable from libxml2's globals until exit; we never call xmlCleanupParser(),
    // which would pull them from under other users of libxml2 in the process.
    static const bool sInitialised = [] {
        xmlInitParser();
        return true;
    }();
    Q_UNUSED(sInitialised);
}

struct DocumentDeleter
{
    void operator()(xmlDoc *doc) const { xmlFreeDoc(doc); }
};
using DocumentPointer = std::unique_ptr<xmlDoc, DocumentDeleter>;

// The windows-1252 characters at 0x80-0x9F (the five unassigned ones map to themselves).
constexpr char16_t sWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool isHtmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

enum class Break {
    None,
    Line, // the element starts a new line
    Paragraph, // the element stands apart, with an empty line around it
};

// libxml2 gives HTML element names in lower case.
Break breakFor(QLatin1StringView tag)
{
    static constexpr QLatin1StringView sParagraphs[] = {
        "blockquote"_L1, "dl"_L1, "h1"_L1, "h2"_L1, "h3"_L1,  "h4"_L1,    "h5"_L1,
        "h6"_L1,         "hr"_L1, "ol"_L1, "p"_L1,  "pre"_L1, "table"_L1, "ul"_L1,
    };
    static constexpr QLatin1StringView sLines[] = {
        "address"_L1, "article"_L1, "aside"_L1,  "caption"_L1,  "center"_L1,     "dd"_L1,     "details"_L1,
        "dialog"_L1,  "div"_L1,     "dt"_L1,     "fieldset"_L1, "figcaption"_L1, "figure"_L1, "footer"_L1,
        "form"_L1,    "header"_L1,  "legend"_L1, "li"_L1,       "main"_L1,       "nav"_L1,    "section"_L1,
        "summary"_L1, "tbody"_L1,   "tfoot"_L1,  "thead"_L1,    "tr"_L1,
    };
    const auto is = [tag](QLatin1StringView name) { return tag == name; };
    if (std::any_of(std::begin(sParagraphs), std::end(sParagraphs), is)) {
        return Break::Paragraph;
    }
    if (std::any_of(std::begin(sLines), std::end(sLines), is)) {
        return Break::Line;
    }
    return Break::None;
}

// Elements whose content is no text for a reader: the head (title and metadata), scripts,
// style sheets and templates. A title that strays into the body is dropped as well.
bool isSkipped(QLatin1StringView tag)
{
    return tag == "head"_L1 || tag == "script"_L1 || tag == "style"_L1 || tag == "title"_L1 || tag == "template"_L1;
}

QLatin1StringView nameOf(const xmlNode *node)
{
    return node->name ? QLatin1StringView(reinterpret_cast<const char *>(node->name)) : QLatin1StringView();
}

class TextWriter
{
public:
    explicit TextWriter(qsizetype expected) { mText.reserve(expected); }

    void text(QStringView chunk, bool preformatted)
    {
        for (const QChar c : chunk) {
            character(c, preformatted);
        }
    }

    void character(QChar c, bool preformatted)
    {
        if (c.unicode() >= 0x80 && c.unicode() <= 0x9F) {
            // C1 controls are no text anyone writes: references such as "&#150;" and text
            // decoded as Latin-1 that was really windows-1252 mean that charset's
            // characters, as browsers read them.
            c = QChar(sWindows1252[c.unicode() - 0x80]);
        }
        if (c == QChar(0xA0)) {
            // A non-breaking space is a blank to anyone searching or quoting.
            flushSpace();
            mText.append(u' ');
            return;
        }
        if (preformatted) {
            if (c == u'\r') {
                return;
            }
            flushSpace();
            mText.append(c);
            return;
        }
        if (isHtmlSpace(c)) {
            mPendingSpace = !mText.isEmpty() && !mText.endsWith(u'\n');
            return;
        }
        flushSpace();
        mText.append(c);
    }

    // Ends the current line (a <br>): repeated, it leaves empty lines, at most one in a row.
    void lineBreak()
    {
        trimLine();
        if (!mText.isEmpty() && !mText.endsWith(u"\n\n"_s)) {
            mText.append(u'\n');
        }
    }

    // Makes sure that what follows starts a line of its own, or a paragraph after an empty line.
    void blockBreak(Break kind)
    {
        trimLine();
        if (mText.isEmpty()) {
            return;
        }
        const int wanted = kind == Break::Paragraph ? 2 : 1;
        int have = 0;
        while (have < 2 && have < mText.size() && mText[mText.size() - 1 - have] == u'\n') {
            ++have;
        }
        for (; have < wanted; ++have) {
            mText.append(u'\n');
        }
    }

    QString finish()
    {
        trimLine();
        while (!mText.isEmpty() && (mText.back() == u'\n' || mText.back() == u' ')) {
            mText.chop(1);
        }
        return mText;
    }

private:
    // Blanks never end a line, and a line start takes no pending blank.
    void trimLine()
    {
        mPendingSpace = false;
        while (mText.endsWith(u' ')) {
            mText.chop(1);
        }
    }

    void flushSpace()
    {
        if (mPendingSpace) {
            mText.append(u' ');
            mPendingSpace = false;
        }
    }

    QString mText;
    bool mPendingSpace = false;
};

// Walks the tree in document order without recursion (a hostile mail may nest elements as
// deep as the parser allows), writing text nodes and the breaks that elements make where they
// open and close.
class TreeWalker
{
public:
    explicit TreeWalker(qsizetype expected)
        : mOut(expected)
    { }

    QString run(xmlNode *root)
    {
        xmlNode *node = root;
        while (true) {
            const bool descend = enter(node);
            if (descend && node->children) {
                node = node->children;
                continue;
            }
            if (descend) {
                leave(node);
            }
            // Climb out of every element whose last child this was.
            while (node != root && !node->next && node->parent) {
                node = node->parent;
                leave(node);
            }
            if (node == root || !node->next) {
                break;
            }
            node = node->next;
        }
        return mOut.finish();
    }

private:
    // Writes what a node shows where it opens; returns whether its children are walked.
    bool enter(const xmlNode *node)
    {
        switch (node->type) {
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            if (node->content) {
                textNode(QString::fromUtf8(reinterpret_cast<const char *>(node->content)));
            }
            return false;
        case XML_ELEMENT_NODE:
            break;
        default:
            // Comments, processing instructions, document types: nothing a reader sees.
            return node->type == XML_DOCUMENT_NODE || node->type == XML_HTML_DOCUMENT_NODE;
        }
        const QLatin1StringView name = nameOf(node);
        if (isSkipped(name)) {
            return false;
        }
        if (name == "br"_L1) {
            mOut.lineBreak();
        } else if (const Break kind = breakFor(name); kind != Break::None) {
            mOut.blockBreak(kind);
        } else if (name == "td"_L1 || name == "th"_L1) {
            mOut.character(u' ', false);
        }
        if (name == "pre"_L1) {
            ++mPreDepth;
        }
        return true;
    }

    // Word and Outlook wrap list bullets and the like in "<![if !supportLists]>" ...
    // "<![endif]>". Browsers read each marker as a bogus comment; this version of libxml2
    // leaves it in the text, so the markers (from "<![" to the next '>') are dropped here.
    void textNode(QStringView text)
    {
        const bool preformatted = mPreDepth > 0;
        qsizetype from = 0;
        while (true) {
            const qsizetype marker = text.indexOf(u"<!["_s, from);
            const qsizetype end = marker < 0 ? -1 : text.indexOf(u'>', marker + 3);
            if (end < 0) {
                mOut.text(text.sliced(from), preformatted);
                return;
            }
            mOut.text(text.sliced(from, marker - from), preformatted);
            from = end + 1;
        }
    }

    // Writes what an entered element shows where it closes.
    void leave(const xmlNode *node)
    {
        if (node->type != XML_ELEMENT_NODE) {
            return;
        }
        const QLatin1StringView name = nameOf(node);
        if (name == "pre"_L1) {
            mPreDepth = std::max(0, mPreDepth - 1);
        }
        if (const Break kind = breakFor(name); kind != Break::None) {
            mOut.blockBreak(kind);
        }
    }

    TextWriter mOut;
    int mPreDepth = 0;
};
} // namespace

QString htmlToText(QStringView html)
{
    if (html.isEmpty()) {
        return QString();
    }
    ensureParserInitialised();
    QByteArray utf8 = html.toUtf8();
    // The parser takes an int length; no mail part comes near 2 GiB, but a cut never hurts.
    const int length = int(std::min<qsizetype>(utf8.size(), INT_MAX));
    // The text is decoded already: a <meta charset> in it must not make the parser read the
    // bytes again in another charset (HTML_PARSE_IGNORE_ENC). Nothing is ever fetched
    // (NONET), and broken markup is repaired, not reported (RECOVER, NOERROR, NOWARNING).
    // Without XML_PARSE_HUGE the parser stops for good at the 256th nested element and
    // everything after it would be lost to search; its parsing and freeing, and our walk,
    // are iterative, so depth costs memory in proportion to the input and nothing more.
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
        HTML_PARSE_IGNORE_ENC | XML_PARSE_HUGE;
    const DocumentPointer doc(htmlReadMemory(utf8.constData(), length, nullptr, "UTF-8", options));
    if (!doc) {
        return QString();
    }
    return TreeWalker(html.size()).run(reinterpret_cast<xmlNode *>(doc.get()));
}
} // namespace Mime
