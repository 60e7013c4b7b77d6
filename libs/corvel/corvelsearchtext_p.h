#pragma once

// Internal to the store library.

#include <QString>

namespace Corvel
{
// The form in which indexes keep text and in which queries look for it, the one fold for
// both sides: compatibility forms unified (NFKC, so that a decomposed "ä", a full-width
// letter or the ligature "ﬁ" meets its plain twin), then Unicode's full case folding ("ß"
// and "ẞ" as "ss", "ŉ" as "ʼn"), then composed again (NFC) where folding left a letter and
// its marks apart. SQLite folds ASCII only, so every index and every query goes through here.
// Linear in the length of the text.
QString foldForSearch(const QString &text);
} // namespace Corvel
