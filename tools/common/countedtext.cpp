/*
 * Swaps an English plural for its singular when the count is 1 and the text came back
 * untranslated.
 */
#include "countedtext.h"

using namespace Qt::StringLiterals;

namespace
{
QString withCount(const char *source, int count)
{
    return QString::fromUtf8(source).replace(u"%n"_s, QString::number(count));
}
} // namespace

QString CountedText::choose(const QString &translated, const char *pluralSource, const char *singularSource, int count)
{
    const QString untranslated = withCount(pluralSource, count);
    // Being equal to the filled-in plural source is the sign that no translation was applied.
    if (translated != untranslated) {
        return translated;
    }
    return count == 1 ? withCount(singularSource, count) : untranslated;
}
