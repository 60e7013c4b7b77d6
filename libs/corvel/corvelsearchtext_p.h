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
// Linear in the length of the text: it is folded in pieces that end where no step looks
// across, which gives the same result as folding it whole, except within a run of more
// than 30 combining marks (cut into runs of 30; no language puts more on one letter).
QString foldForSearch(const QString &text);

// The length in UTF-16 units from which a piece may end.
inline constexpr qsizetype DefaultFoldPieceLength = 4096;
// foldForSearch() with pieces from pieceLength (at least 1) units; for tests.
QString foldForSearch(const QString &text, qsizetype pieceLength);
} // namespace Corvel
