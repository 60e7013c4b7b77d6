// The fold that every index and query goes through, on arbitrary text (UTF-8 as read, and
// the same bytes as UTF-16 code units, which reach unpaired surrogates).
#include <corvel/private/corvelsearchtext_p.h>

#include <QString>

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Corvel::foldForSearch(QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size)));
    QString units(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(units.data(), data, size_t(units.size()) * sizeof(QChar));
    Corvel::foldForSearch(units);
    return 0;
}
