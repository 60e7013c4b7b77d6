#include "corvelsearchtext_p.h"

#include <unicode/unorm2.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <limits>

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
    // ICU's lengths are 32-bit; no text a store keeps comes near that, but should one, its
    // simple folding is still a good search form.
    if (text.size() > std::numeric_limits<int32_t>::max() / 2) {
        return text.normalized(QString::NormalizationForm_KC).toCaseFolded();
    }
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2 *compatibility = unorm2_getNFKCInstance(&status);
    const UNormalizer2 *canonical = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status)) {
        return text.normalized(QString::NormalizationForm_KC).toCaseFolded();
    }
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
} // namespace Corvel
