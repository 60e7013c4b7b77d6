#include "corvelsearchtext_p.h"

namespace Corvel
{
QString foldForSearch(const QString &text)
{
    return text.normalized(QString::NormalizationForm_KC).toCaseFolded();
}
} // namespace Corvel
