#include "corvelsearchtext_p.h"

#include <algorithm>
#include <array>

namespace Corvel
{
namespace
{
// The case foldings of Unicode's CaseFolding.txt (15.0) with status F: one character to
// several, where Qt's QString::toCaseFolded (statuses C and S) keeps one character. All of
// them are in the Basic Multilingual Plane, and none gives more than three.
struct FullFolding
{
    char16_t from;
    std::array<char16_t, 3> to;
};

constexpr FullFolding sFullFoldings[] = {
    {0x00DF, {0x0073, 0x0073}},         {0x0130, {0x0069, 0x0307}},         {0x0149, {0x02BC, 0x006E}},
    {0x01F0, {0x006A, 0x030C}},         {0x0390, {0x03B9, 0x0308, 0x0301}}, {0x03B0, {0x03C5, 0x0308, 0x0301}},
    {0x0587, {0x0565, 0x0582}},         {0x1E96, {0x0068, 0x0331}},         {0x1E97, {0x0074, 0x0308}},
    {0x1E98, {0x0077, 0x030A}},         {0x1E99, {0x0079, 0x030A}},         {0x1E9A, {0x0061, 0x02BE}},
    {0x1E9E, {0x0073, 0x0073}},         {0x1F50, {0x03C5, 0x0313}},         {0x1F52, {0x03C5, 0x0313, 0x0300}},
    {0x1F54, {0x03C5, 0x0313, 0x0301}}, {0x1F56, {0x03C5, 0x0313, 0x0342}}, {0x1F80, {0x1F00, 0x03B9}},
    {0x1F81, {0x1F01, 0x03B9}},         {0x1F82, {0x1F02, 0x03B9}},         {0x1F83, {0x1F03, 0x03B9}},
    {0x1F84, {0x1F04, 0x03B9}},         {0x1F85, {0x1F05, 0x03B9}},         {0x1F86, {0x1F06, 0x03B9}},
    {0x1F87, {0x1F07, 0x03B9}},         {0x1F88, {0x1F00, 0x03B9}},         {0x1F89, {0x1F01, 0x03B9}},
    {0x1F8A, {0x1F02, 0x03B9}},         {0x1F8B, {0x1F03, 0x03B9}},         {0x1F8C, {0x1F04, 0x03B9}},
    {0x1F8D, {0x1F05, 0x03B9}},         {0x1F8E, {0x1F06, 0x03B9}},         {0x1F8F, {0x1F07, 0x03B9}},
    {0x1F90, {0x1F20, 0x03B9}},         {0x1F91, {0x1F21, 0x03B9}},         {0x1F92, {0x1F22, 0x03B9}},
    {0x1F93, {0x1F23, 0x03B9}},         {0x1F94, {0x1F24, 0x03B9}},         {0x1F95, {0x1F25, 0x03B9}},
    {0x1F96, {0x1F26, 0x03B9}},         {0x1F97, {0x1F27, 0x03B9}},         {0x1F98, {0x1F20, 0x03B9}},
    {0x1F99, {0x1F21, 0x03B9}},         {0x1F9A, {0x1F22, 0x03B9}},         {0x1F9B, {0x1F23, 0x03B9}},
    {0x1F9C, {0x1F24, 0x03B9}},         {0x1F9D, {0x1F25, 0x03B9}},         {0x1F9E, {0x1F26, 0x03B9}},
    {0x1F9F, {0x1F27, 0x03B9}},         {0x1FA0, {0x1F60, 0x03B9}},         {0x1FA1, {0x1F61, 0x03B9}},
    {0x1FA2, {0x1F62, 0x03B9}},         {0x1FA3, {0x1F63, 0x03B9}},         {0x1FA4, {0x1F64, 0x03B9}},
    {0x1FA5, {0x1F65, 0x03B9}},         {0x1FA6, {0x1F66, 0x03B9}},         {0x1FA7, {0x1F67, 0x03B9}},
    {0x1FA8, {0x1F60, 0x03B9}},         {0x1FA9, {0x1F61, 0x03B9}},         {0x1FAA, {0x1F62, 0x03B9}},
    {0x1FAB, {0x1F63, 0x03B9}},         {0x1FAC, {0x1F64, 0x03B9}},         {0x1FAD, {0x1F65, 0x03B9}},
    {0x1FAE, {0x1F66, 0x03B9}},         {0x1FAF, {0x1F67, 0x03B9}},         {0x1FB2, {0x1F70, 0x03B9}},
    {0x1FB3, {0x03B1, 0x03B9}},         {0x1FB4, {0x03AC, 0x03B9}},         {0x1FB6, {0x03B1, 0x0342}},
    {0x1FB7, {0x03B1, 0x0342, 0x03B9}}, {0x1FBC, {0x03B1, 0x03B9}},         {0x1FC2, {0x1F74, 0x03B9}},
    {0x1FC3, {0x03B7, 0x03B9}},         {0x1FC4, {0x03AE, 0x03B9}},         {0x1FC6, {0x03B7, 0x0342}},
    {0x1FC7, {0x03B7, 0x0342, 0x03B9}}, {0x1FCC, {0x03B7, 0x03B9}},         {0x1FD2, {0x03B9, 0x0308, 0x0300}},
    {0x1FD3, {0x03B9, 0x0308, 0x0301}}, {0x1FD6, {0x03B9, 0x0342}},         {0x1FD7, {0x03B9, 0x0308, 0x0342}},
    {0x1FE2, {0x03C5, 0x0308, 0x0300}}, {0x1FE3, {0x03C5, 0x0308, 0x0301}}, {0x1FE4, {0x03C1, 0x0313}},
    {0x1FE6, {0x03C5, 0x0342}},         {0x1FE7, {0x03C5, 0x0308, 0x0342}}, {0x1FF2, {0x1F7C, 0x03B9}},
    {0x1FF3, {0x03C9, 0x03B9}},         {0x1FF4, {0x03CE, 0x03B9}},         {0x1FF6, {0x03C9, 0x0342}},
    {0x1FF7, {0x03C9, 0x0342, 0x03B9}}, {0x1FFC, {0x03C9, 0x03B9}},         {0xFB00, {0x0066, 0x0066}},
    {0xFB01, {0x0066, 0x0069}},         {0xFB02, {0x0066, 0x006C}},         {0xFB03, {0x0066, 0x0066, 0x0069}},
    {0xFB04, {0x0066, 0x0066, 0x006C}}, {0xFB05, {0x0073, 0x0074}},         {0xFB06, {0x0073, 0x0074}},
    {0xFB13, {0x0574, 0x0576}},         {0xFB14, {0x0574, 0x0565}},         {0xFB15, {0x0574, 0x056B}},
    {0xFB16, {0x057E, 0x0576}},         {0xFB17, {0x0574, 0x056D}},
};

static_assert(std::is_sorted(std::begin(sFullFoldings), std::end(sFullFoldings),
                             [](const FullFolding &a, const FullFolding &b) { return a.from < b.from; }));

const FullFolding *fullFolding(char32_t c)
{
    if (c < sFullFoldings[0].from || c > std::end(sFullFoldings)[-1].from) {
        return nullptr;
    }
    const auto *found = std::lower_bound(std::begin(sFullFoldings), std::end(sFullFoldings), c,
                                         [](const FullFolding &entry, char32_t value) { return entry.from < value; });
    return found != std::end(sFullFoldings) && found->from == c ? found : nullptr;
}

// Characters that canonical composition may join to the starter before them although they
// are starters themselves (combining class 0), from Unicode's NFC_QC=Maybe list: Hangul
// vowels and trailing consonants, and vowel signs of Indic scripts. The marks of that list
// with a combining class of their own need no entry: every non-starter counts as joinable.
struct Range
{
    char32_t first;
    char32_t last;
};

constexpr Range sJoiningStarters[] = {
    {0x09BE, 0x09BE},   {0x09D7, 0x09D7},   {0x0B3E, 0x0B3E},   {0x0B56, 0x0B57},   {0x0BBE, 0x0BBE},
    {0x0BD7, 0x0BD7},   {0x0C56, 0x0C56},   {0x0CC2, 0x0CC2},   {0x0CD5, 0x0CD6},   {0x0D3E, 0x0D3E},
    {0x0D57, 0x0D57},   {0x0DCA, 0x0DCA},   {0x0DCF, 0x0DCF},   {0x0DDF, 0x0DDF},   {0x102E, 0x102E},
    {0x1161, 0x1175},   {0x11A8, 0x11C2},   {0x1B35, 0x1B35},   {0x110BA, 0x110BA}, {0x11127, 0x11127},
    {0x1133E, 0x1133E}, {0x11357, 0x11357}, {0x114B0, 0x114B0}, {0x114BA, 0x114BA}, {0x114BD, 0x114BD},
    {0x115AF, 0x115AF}, {0x11930, 0x11930},
};

bool joinsPrevious(char32_t c)
{
    if (QChar::combiningClass(c) != 0) {
        return true;
    }
    if (c < sJoiningStarters[0].first) {
        return false;
    }
    return std::any_of(std::begin(sJoiningStarters), std::end(sJoiningStarters),
                       [c](const Range &range) { return c >= range.first && c <= range.last; });
}

// Whether normalisation can cut the text before `c`: when the first character of its full
// (compatibility) decomposition is a starter that nothing before it joins. Decomposition
// works on each character alone; reordering moves non-starters only, never past a starter;
// and composition joins a starter with what follows it, which that starter blocks off from
// everything before it. So the text before `c` and the text from `c` on normalise apart
// exactly as they do together.
bool isCutPoint(char32_t c)
{
    if (c < 0x80) {
        return true;
    }
    char32_t first = c;
    // A decomposition leads with at most a few characters that decompose again.
    while (QChar::decompositionTag(first) != QChar::NoDecomposition) {
        const QString decomposition = QChar::decomposition(first);
        if (decomposition.isEmpty()) {
            break;
        }
        const char32_t lead = decomposition.at(0).isHighSurrogate() && decomposition.size() > 1
            ? QChar::surrogateToUcs4(decomposition.at(0), decomposition.at(1))
            : decomposition.at(0).unicode();
        if (lead == first) {
            break;
        }
        first = lead;
    }
    return !joinsPrevious(first);
}

// Pieces are cut at the first cut point after this many UTF-16 units...
constexpr qsizetype PieceLength = 128;
// ...or, in a run without one (marks on marks: real text has no more than 30 non-starters
// in a row), this many units later. Normalising a piece costs up to its length squared in
// Qt, so short pieces keep the whole linear.
constexpr qsizetype PieceSlack = 64;

// Appends the full case folding of `text` to `out`; true when that changed anything.
bool appendCaseFolded(QStringView text, QString &out)
{
    bool changed = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (const FullFolding *full = fullFolding(c)) {
            for (char16_t unit : full->to) {
                if (unit) {
                    out.append(QChar(unit));
                }
            }
            changed = true;
            continue;
        }
        const char32_t folded = QChar::toCaseFolded(c);
        changed = changed || folded != c;
        if (QChar::requiresSurrogates(folded)) {
            out.append(QChar(QChar::highSurrogate(folded)));
            out.append(QChar(QChar::lowSurrogate(folded)));
        } else {
            out.append(QChar(char16_t(folded)));
        }
    }
    return changed;
}

void appendFoldedPiece(QStringView piece, QString &out)
{
    const QString normalized = piece.toString().normalized(QString::NormalizationForm_KC);
    const qsizetype start = out.size();
    if (appendCaseFolded(normalized, out)) {
        // Folding may have parted a letter from its marks ("ǰ" as "j" and a caron) or made a
        // letter that composes with the marks after it: compose again, so that every way of
        // writing the text meets in one form.
        const QString composed = QStringView(out).mid(start).toString().normalized(QString::NormalizationForm_C);
        out.truncate(start);
        out.append(composed);
    }
}

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}
} // namespace

QString foldForSearch(const QString &text)
{
    if (isAscii(text)) {
        return text.toLower();
    }
    QString out;
    out.reserve(text.size());
    qsizetype start = 0;
    qsizetype at = 0;
    while (at < text.size()) {
        // Step over one code point.
        char32_t c = text.at(at).unicode();
        qsizetype width = 1;
        if (text.at(at).isHighSurrogate() && at + 1 < text.size() && text.at(at + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(at), text.at(at + 1));
            width = 2;
        }
        const qsizetype length = at - start;
        if (length >= PieceLength && (length >= PieceLength + PieceSlack || isCutPoint(c))) {
            appendFoldedPiece(QStringView(text).mid(start, length), out);
            start = at;
        }
        at += width;
    }
    appendFoldedPiece(QStringView(text).mid(start), out);
    return out;
}
} // namespace Corvel
