#include "corvelsearchtext_p.h"

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>

namespace Corvel
{
namespace
{
static_assert(sizeof(UChar) == sizeof(char16_t));

// Runs one of ICU's string functions of the usual shape (source, length, destination,
// capacity, status) over `text`, growing the destination once when the first guess was
// short. False when ICU fails, and `text` is then unchanged.
template<typename Function> bool transform(QString &text, Function function)
{
    // Folding and compatibility forms rarely make text longer, and then by little.
    QString out(text.size() + text.size() / 8 + 8, Qt::Uninitialized);
    UErrorCode status = U_ZERO_ERROR;
    const auto source = reinterpret_cast<const UChar *>(text.utf16());
    const auto length = int32_t(text.size());
    int32_t needed = function(source, length, reinterpret_cast<UChar *>(out.data()), int32_t(out.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        out.resize(needed);
        needed = function(source, length, reinterpret_cast<UChar *>(out.data()), int32_t(out.size()), &status);
    }
    if (U_FAILURE(status)) {
        return false;
    }
    out.resize(needed);
    text = std::move(out);
    return true;
}

bool normalize(QString &text, const UNormalizer2 *normalizer)
{
    return normalizer &&
        transform(text,
                  [normalizer](const UChar *src, int32_t length, UChar *dest, int32_t capacity, UErrorCode *status) {
                      return unorm2_normalize(normalizer, src, length, dest, capacity, status);
                  });
}

bool isAscii(QStringView text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// The three steps over one piece of text.
QString foldPiece(const QString &text, const UNormalizer2 *compatibility, const UNormalizer2 *canonical)
{
    QString folded = text;
    const bool done = normalize(folded, compatibility) &&
        transform(folded,
                  [](const UChar *src, int32_t length, UChar *dest, int32_t capacity, UErrorCode *status) {
                      return u_strFoldCase(dest, capacity, src, length, U_FOLD_CASE_DEFAULT, status);
                  }) &&
        // Folding may part a letter from its marks ("ǰ" becomes "j" and a caron) or make a
        // letter that composes with the marks after it.
        normalize(folded, canonical);
    return done ? folded : text.normalized(QString::NormalizationForm_KC).toCaseFolded();
}

void appendFolded(QString &folded, QStringView piece, const UNormalizer2 *compatibility, const UNormalizer2 *canonical)
{
    if (isAscii(piece)) {
        folded += piece.toString().toLower();
    } else {
        folded += foldPiece(piece.toString(), compatibility, canonical);
    }
}

// A run of combining marks is put in order by the normalizer one mark at a time, which takes
// time by the square of the run's length. Real text has a handful of marks on a letter
// (Unicode's stream-safe form allows 30); longer runs of characters that attach to the one
// before are folded in runs of that length.
constexpr int MaxAttachedRun = 30;
} // namespace

QString foldForSearch(const QString &text)
{
    return foldForSearch(text, DefaultFoldPieceLength);
}

QString foldForSearch(const QString &text, qsizetype pieceLength)
{
    if (isAscii(text)) {
        return text.toLower();
    }
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2 *compatibility = unorm2_getNFKCInstance(&status);
    const UNormalizer2 *canonical = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status)) {
        return text.normalized(QString::NormalizationForm_KC).toCaseFolded();
    }
    pieceLength = std::max<qsizetype>(pieceLength, 1);
    // Pieces end before a character at which neither normalization looks back (nothing
    // before it composes with it or is reordered past it): the three steps of each piece
    // then give exactly what they give over the whole text (case folding works on each
    // character alone), and no piece is much longer than pieceLength.
    QString folded;
    folded.reserve(text.size() + text.size() / 8);
    const qsizetype size = text.size();
    qsizetype start = 0;
    int attached = 0;
    qsizetype i = 0;
    while (i < size) {
        char32_t c = text.at(i).unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            width = 2;
        }
        bool cut = false;
        if (c < 0x80 ||
            (unorm2_hasBoundaryBefore(compatibility, UChar32(c)) && unorm2_hasBoundaryBefore(canonical, UChar32(c)))) {
            attached = 0;
            cut = i - start >= pieceLength;
        } else if (++attached > MaxAttachedRun) {
            attached = 1;
            cut = true;
        }
        if (cut && i > start) {
            appendFolded(folded, QStringView(text).sliced(start, i - start), compatibility, canonical);
            start = i;
        }
        i += width;
    }
    appendFolded(folded, QStringView(text).sliced(start), compatibility, canonical);
    return folded;
}
} // namespace Corvel
