#include "mimehtmltotext.h"

#include <QLatin1StringView>

#include <algorithm>
#include <array>
#include <vector>

using namespace Qt::StringLiterals;

// A small tokenizer in the spirit of the HTML one: text, character references, tags,
// comments, and the raw-text elements whose content is no text. It keeps no tree, since text
// for search and quoting does not need one, and it only ever moves forward.

namespace Mime
{
namespace
{
struct Entity
{
    QLatin1StringView name;
    char32_t codePoint;
};

// The character entities of HTML 4, which cover what mailers write. Unknown names stay as
// they are in the text.
constexpr Entity sEntities[] = {
    {"quot"_L1, 34},     {"amp"_L1, 38},      {"apos"_L1, 39},      {"lt"_L1, 60},        {"gt"_L1, 62},
    {"nbsp"_L1, 160},    {"iexcl"_L1, 161},   {"cent"_L1, 162},     {"pound"_L1, 163},    {"curren"_L1, 164},
    {"yen"_L1, 165},     {"brvbar"_L1, 166},  {"sect"_L1, 167},     {"uml"_L1, 168},      {"copy"_L1, 169},
    {"ordf"_L1, 170},    {"laquo"_L1, 171},   {"not"_L1, 172},      {"shy"_L1, 173},      {"reg"_L1, 174},
    {"macr"_L1, 175},    {"deg"_L1, 176},     {"plusmn"_L1, 177},   {"sup2"_L1, 178},     {"sup3"_L1, 179},
    {"acute"_L1, 180},   {"micro"_L1, 181},   {"para"_L1, 182},     {"middot"_L1, 183},   {"cedil"_L1, 184},
    {"sup1"_L1, 185},    {"ordm"_L1, 186},    {"raquo"_L1, 187},    {"frac14"_L1, 188},   {"frac12"_L1, 189},
    {"frac34"_L1, 190},  {"iquest"_L1, 191},  {"Agrave"_L1, 192},   {"Aacute"_L1, 193},   {"Acirc"_L1, 194},
    {"Atilde"_L1, 195},  {"Auml"_L1, 196},    {"Aring"_L1, 197},    {"AElig"_L1, 198},    {"Ccedil"_L1, 199},
    {"Egrave"_L1, 200},  {"Eacute"_L1, 201},  {"Ecirc"_L1, 202},    {"Euml"_L1, 203},     {"Igrave"_L1, 204},
    {"Iacute"_L1, 205},  {"Icirc"_L1, 206},   {"Iuml"_L1, 207},     {"ETH"_L1, 208},      {"Ntilde"_L1, 209},
    {"Ograve"_L1, 210},  {"Oacute"_L1, 211},  {"Ocirc"_L1, 212},    {"Otilde"_L1, 213},   {"Ouml"_L1, 214},
    {"times"_L1, 215},   {"Oslash"_L1, 216},  {"Ugrave"_L1, 217},   {"Uacute"_L1, 218},   {"Ucirc"_L1, 219},
    {"Uuml"_L1, 220},    {"Yacute"_L1, 221},  {"THORN"_L1, 222},    {"szlig"_L1, 223},    {"agrave"_L1, 224},
    {"aacute"_L1, 225},  {"acirc"_L1, 226},   {"atilde"_L1, 227},   {"auml"_L1, 228},     {"aring"_L1, 229},
    {"aelig"_L1, 230},   {"ccedil"_L1, 231},  {"egrave"_L1, 232},   {"eacute"_L1, 233},   {"ecirc"_L1, 234},
    {"euml"_L1, 235},    {"igrave"_L1, 236},  {"iacute"_L1, 237},   {"icirc"_L1, 238},    {"iuml"_L1, 239},
    {"eth"_L1, 240},     {"ntilde"_L1, 241},  {"ograve"_L1, 242},   {"oacute"_L1, 243},   {"ocirc"_L1, 244},
    {"otilde"_L1, 245},  {"ouml"_L1, 246},    {"divide"_L1, 247},   {"oslash"_L1, 248},   {"ugrave"_L1, 249},
    {"uacute"_L1, 250},  {"ucirc"_L1, 251},   {"uuml"_L1, 252},     {"yacute"_L1, 253},   {"thorn"_L1, 254},
    {"yuml"_L1, 255},    {"OElig"_L1, 338},   {"oelig"_L1, 339},    {"Scaron"_L1, 352},   {"scaron"_L1, 353},
    {"Yuml"_L1, 376},    {"fnof"_L1, 402},    {"circ"_L1, 710},     {"tilde"_L1, 732},    {"Alpha"_L1, 913},
    {"Beta"_L1, 914},    {"Gamma"_L1, 915},   {"Delta"_L1, 916},    {"Epsilon"_L1, 917},  {"Zeta"_L1, 918},
    {"Eta"_L1, 919},     {"Theta"_L1, 920},   {"Iota"_L1, 921},     {"Kappa"_L1, 922},    {"Lambda"_L1, 923},
    {"Mu"_L1, 924},      {"Nu"_L1, 925},      {"Xi"_L1, 926},       {"Omicron"_L1, 927},  {"Pi"_L1, 928},
    {"Rho"_L1, 929},     {"Sigma"_L1, 931},   {"Tau"_L1, 932},      {"Upsilon"_L1, 933},  {"Phi"_L1, 934},
    {"Chi"_L1, 935},     {"Psi"_L1, 936},     {"Omega"_L1, 937},    {"alpha"_L1, 945},    {"beta"_L1, 946},
    {"gamma"_L1, 947},   {"delta"_L1, 948},   {"epsilon"_L1, 949},  {"zeta"_L1, 950},     {"eta"_L1, 951},
    {"theta"_L1, 952},   {"iota"_L1, 953},    {"kappa"_L1, 954},    {"lambda"_L1, 955},   {"mu"_L1, 956},
    {"nu"_L1, 957},      {"xi"_L1, 958},      {"omicron"_L1, 959},  {"pi"_L1, 960},       {"rho"_L1, 961},
    {"sigmaf"_L1, 962},  {"sigma"_L1, 963},   {"tau"_L1, 964},      {"upsilon"_L1, 965},  {"phi"_L1, 966},
    {"chi"_L1, 967},     {"psi"_L1, 968},     {"omega"_L1, 969},    {"thetasym"_L1, 977}, {"upsih"_L1, 978},
    {"piv"_L1, 982},     {"ensp"_L1, 8194},   {"emsp"_L1, 8195},    {"thinsp"_L1, 8201},  {"zwnj"_L1, 8204},
    {"zwj"_L1, 8205},    {"lrm"_L1, 8206},    {"rlm"_L1, 8207},     {"ndash"_L1, 8211},   {"mdash"_L1, 8212},
    {"lsquo"_L1, 8216},  {"rsquo"_L1, 8217},  {"sbquo"_L1, 8218},   {"ldquo"_L1, 8220},   {"rdquo"_L1, 8221},
    {"bdquo"_L1, 8222},  {"dagger"_L1, 8224}, {"Dagger"_L1, 8225},  {"bull"_L1, 8226},    {"hellip"_L1, 8230},
    {"permil"_L1, 8240}, {"prime"_L1, 8242},  {"Prime"_L1, 8243},   {"lsaquo"_L1, 8249},  {"rsaquo"_L1, 8250},
    {"oline"_L1, 8254},  {"frasl"_L1, 8260},  {"euro"_L1, 8364},    {"image"_L1, 8465},   {"weierp"_L1, 8472},
    {"real"_L1, 8476},   {"trade"_L1, 8482},  {"alefsym"_L1, 8501}, {"larr"_L1, 8592},    {"uarr"_L1, 8593},
    {"rarr"_L1, 8594},   {"darr"_L1, 8595},   {"harr"_L1, 8596},    {"crarr"_L1, 8629},   {"lArr"_L1, 8656},
    {"uArr"_L1, 8657},   {"rArr"_L1, 8658},   {"dArr"_L1, 8659},    {"hArr"_L1, 8660},    {"forall"_L1, 8704},
    {"part"_L1, 8706},   {"exist"_L1, 8707},  {"empty"_L1, 8709},   {"nabla"_L1, 8711},   {"isin"_L1, 8712},
    {"notin"_L1, 8713},  {"ni"_L1, 8715},     {"prod"_L1, 8719},    {"sum"_L1, 8721},     {"minus"_L1, 8722},
    {"lowast"_L1, 8727}, {"radic"_L1, 8730},  {"prop"_L1, 8733},    {"infin"_L1, 8734},   {"ang"_L1, 8736},
    {"and"_L1, 8743},    {"or"_L1, 8744},     {"cap"_L1, 8745},     {"cup"_L1, 8746},     {"int"_L1, 8747},
    {"there4"_L1, 8756}, {"sim"_L1, 8764},    {"cong"_L1, 8773},    {"asymp"_L1, 8776},   {"ne"_L1, 8800},
    {"equiv"_L1, 8801},  {"le"_L1, 8804},     {"ge"_L1, 8805},      {"sub"_L1, 8834},     {"sup"_L1, 8835},
    {"nsub"_L1, 8836},   {"sube"_L1, 8838},   {"supe"_L1, 8839},    {"oplus"_L1, 8853},   {"otimes"_L1, 8855},
    {"perp"_L1, 8869},   {"sdot"_L1, 8901},   {"lceil"_L1, 8968},   {"rceil"_L1, 8969},   {"lfloor"_L1, 8970},
    {"rfloor"_L1, 8971}, {"lang"_L1, 9001},   {"rang"_L1, 9002},    {"loz"_L1, 9674},     {"spades"_L1, 9824},
    {"clubs"_L1, 9827},  {"hearts"_L1, 9829}, {"diams"_L1, 9830},
};

// Numeric references to 0x80-0x9F mean windows-1252 characters, as browsers read them.
constexpr char16_t sWindows1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

const std::vector<Entity> &sortedEntities()
{
    static const std::vector<Entity> sSorted = [] {
        std::vector<Entity> entities(std::begin(sEntities), std::end(sEntities));
        std::sort(entities.begin(), entities.end(),
                  [](const Entity &a, const Entity &b) { return a.name.compare(b.name) < 0; });
        return entities;
    }();
    return sSorted;
}

char32_t lookupEntity(QStringView name)
{
    const std::vector<Entity> &entities = sortedEntities();
    const auto it = std::lower_bound(entities.begin(), entities.end(), name, [](const Entity &entity, QStringView key) {
        return key.compare(entity.name) > 0;
    });
    if (it != entities.end() && name.compare(it->name) == 0) {
        return it->codePoint;
    }
    return 0;
}

bool isAsciiAlpha(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiAlnum(QChar c)
{
    return isAsciiAlpha(c) || (c >= u'0' && c <= u'9');
}

int digitValue(QChar c, bool hex)
{
    if (c >= u'0' && c <= u'9') {
        return c.unicode() - u'0';
    }
    if (hex && c >= u'a' && c <= u'f') {
        return c.unicode() - u'a' + 10;
    }
    if (hex && c >= u'A' && c <= u'F') {
        return c.unicode() - u'A' + 10;
    }
    return -1;
}

bool isHtmlSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

enum class Break {
    None,
    Line, // the element starts a new line
    Paragraph, // the element stands apart, with an empty line around it
};

Break breakFor(QStringView tag)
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

// Elements whose content is no text for a reader.
bool isSkippedRawText(QStringView tag)
{
    return tag == "script"_L1 || tag == "style"_L1 || tag == "title"_L1 || tag == "template"_L1;
}

class TextWriter
{
public:
    explicit TextWriter(qsizetype expected) { mText.reserve(expected); }

    void character(char32_t c)
    {
        if (c == 0xA0) {
            // A non-breaking space is a blank to anyone searching or quoting.
            flushSpace();
            mText.append(u' ');
            return;
        }
        flushSpace();
        if (QChar::requiresSurrogates(c)) {
            mText.append(QChar::highSurrogate(c));
            mText.append(QChar::lowSurrogate(c));
        } else {
            mText.append(QChar(char16_t(c)));
        }
    }

    void text(QChar c, bool preformatted)
    {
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

class Converter
{
public:
    explicit Converter(QStringView html)
        : mHtml(html)
        , mOut(html.size())
    { }

    QString run()
    {
        while (mPos < mHtml.size()) {
            const QChar c = mHtml[mPos];
            if (c == u'<' && markup()) {
                continue;
            }
            if (c == u'&') {
                reference();
                continue;
            }
            mOut.text(c, mPreDepth > 0);
            ++mPos;
        }
        return mOut.finish();
    }

private:
    QChar at(qsizetype pos) const { return pos < mHtml.size() ? mHtml[pos] : QChar(); }

    bool startsWithAt(qsizetype pos, QLatin1StringView what) const
    {
        return mHtml.sliced(qMin(pos, mHtml.size())).startsWith(what, Qt::CaseInsensitive);
    }

    // Moves past the next occurrence of what, or to the end.
    void skipPast(QLatin1StringView what, qsizetype from)
    {
        const qsizetype found = mHtml.indexOf(what, from, Qt::CaseInsensitive);
        mPos = found < 0 ? mHtml.size() : found + what.size();
    }

    // Handles markup at mPos ('<'); returns false when the '<' is plain text.
    bool markup()
    {
        const QChar next = at(mPos + 1);
        if (next == u'!') {
            if (startsWithAt(mPos, "<!--"_L1)) {
                skipPast("-->"_L1, mPos + 4);
            } else if (startsWithAt(mPos, "<![CDATA["_L1)) {
                const qsizetype start = mPos + 9;
                const qsizetype end = mHtml.indexOf("]]>"_L1, start);
                const qsizetype stop = end < 0 ? mHtml.size() : end;
                for (qsizetype i = start; i < stop; ++i) {
                    mOut.text(mHtml[i], mPreDepth > 0);
                }
                mPos = end < 0 ? mHtml.size() : end + 3;
            } else {
                skipPast(">"_L1, mPos + 2); // <!DOCTYPE ...> and other declarations
            }
            return true;
        }
        if (next == u'?') {
            skipPast(">"_L1, mPos + 2); // processing instructions, Office's <?xml ...>
            return true;
        }
        const bool closing = next == u'/';
        const qsizetype nameStart = mPos + (closing ? 2 : 1);
        if (!isAsciiAlpha(at(nameStart))) {
            if (closing) {
                skipPast(">"_L1, nameStart); // "</ junk>" is a bogus comment
                return true;
            }
            return false; // "a < b"
        }
        qsizetype nameEnd = nameStart;
        while (nameEnd < mHtml.size() &&
               (isAsciiAlnum(mHtml[nameEnd]) || mHtml[nameEnd] == u'-' || mHtml[nameEnd] == u':')) {
            ++nameEnd;
        }
        const QString name = mHtml.sliced(nameStart, nameEnd - nameStart).toString().toLower();
        mPos = tagEnd(nameEnd);

        if (!closing && isSkippedRawText(name)) {
            skipRawText(name);
            return true;
        }
        if (name == "pre"_L1) {
            mPreDepth = qMax(0, mPreDepth + (closing ? -1 : 1));
        }
        if (name == "br"_L1) {
            mOut.lineBreak();
        } else if (const Break kind = breakFor(name); kind != Break::None) {
            mOut.blockBreak(kind);
        } else if (name == "td"_L1 || name == "th"_L1) {
            mOut.text(u' ', false);
        }
        return true;
    }

    // The position after the '>' that ends a tag whose name ends at from. Quotes only count
    // inside attribute values, as in HTML: a stray quote elsewhere does not swallow the page.
    qsizetype tagEnd(qsizetype from) const
    {
        qsizetype i = from;
        bool afterEquals = false;
        while (i < mHtml.size()) {
            const QChar c = mHtml[i];
            if (c == u'>') {
                return i + 1;
            }
            if (afterEquals && (c == u'"' || c == u'\'')) {
                const qsizetype close = mHtml.indexOf(c, i + 1);
                if (close < 0) {
                    return mHtml.size();
                }
                i = close + 1;
                afterEquals = false;
                continue;
            }
            if (c == u'=') {
                afterEquals = true;
            } else if (!isHtmlSpace(c)) {
                afterEquals = false;
            }
            ++i;
        }
        return mHtml.size();
    }

    // Skips the content of a raw-text element up to and including its end tag.
    void skipRawText(const QString &name)
    {
        const QString endTag = u"</"_s + name;
        qsizetype from = mPos;
        while (true) {
            const qsizetype found = mHtml.indexOf(endTag, from, Qt::CaseInsensitive);
            if (found < 0) {
                mPos = mHtml.size();
                return;
            }
            const QChar after = at(found + endTag.size());
            if (after.isNull() || after == u'>' || after == u'/' || isHtmlSpace(after)) {
                mPos = tagEnd(found + endTag.size());
                return;
            }
            from = found + endTag.size();
        }
    }

    // Decodes the character reference at mPos ('&'), or writes the '&' as text.
    void reference()
    {
        const qsizetype start = mPos + 1;
        if (at(start) == u'#') {
            const bool hex = at(start + 1) == u'x' || at(start + 1) == u'X';
            qsizetype i = start + (hex ? 2 : 1);
            const qsizetype digitsStart = i;
            char32_t value = 0;
            bool overflow = false;
            while (i < mHtml.size()) {
                const int digit = digitValue(mHtml[i], hex);
                if (digit < 0) {
                    break;
                }
                value = value * (hex ? 16 : 10) + char32_t(digit);
                if (value > 0x10FFFF) {
                    overflow = true;
                    value = 0x110000;
                }
                ++i;
            }
            if (i == digitsStart) {
                writeLiteralAmpersand();
                return;
            }
            if (at(i) == u';') {
                ++i;
            }
            mPos = i;
            if (overflow || value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
                value = 0xFFFD;
            } else if (value >= 0x80 && value <= 0x9F) {
                value = sWindows1252[value - 0x80];
            }
            mOut.character(value);
            return;
        }
        qsizetype i = start;
        while (i < mHtml.size() && i - start < 10 && isAsciiAlnum(mHtml[i])) {
            ++i;
        }
        const QStringView name = mHtml.sliced(start, i - start);
        const char32_t value = name.isEmpty() ? 0 : lookupEntity(name);
        if (value && at(i) == u';') {
            mPos = i + 1;
            mOut.character(value);
            return;
        }
        // The most common references still work without their semicolon, as in browsers,
        // unless a letter, digit or '=' follows (then it is text like "&ampx" or a URL query).
        const bool legacy =
            name == "amp"_L1 || name == "lt"_L1 || name == "gt"_L1 || name == "quot"_L1 || name == "nbsp"_L1;
        if (value && legacy && !isAsciiAlnum(at(i)) && at(i) != u'=') {
            mPos = i;
            mOut.character(value);
            return;
        }
        writeLiteralAmpersand();
    }

    void writeLiteralAmpersand()
    {
        mOut.text(u'&', mPreDepth > 0);
        ++mPos;
    }

    QStringView mHtml;
    TextWriter mOut;
    qsizetype mPos = 0;
    int mPreDepth = 0;
};
} // namespace

QString htmlToText(QStringView html)
{
    return Converter(html).run();
}
} // namespace Mime
