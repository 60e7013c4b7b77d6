#pragma once

// Internal to the store library.

#include <QString>

namespace Corvel
{
// The form in which indexes keep text and in which queries look for it: compatibility
// forms unified (NFKC, so that a decomposed "ä" or a full-width letter meets its plain
// twin) and case folded over all of Unicode. SQLite folds ASCII only, so every index and
// every query goes through here.
QString foldForSearch(const QString &text);
} // namespace Corvel
