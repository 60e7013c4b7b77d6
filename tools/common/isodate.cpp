#include "isodate.h"

#include <iterator>

namespace IsoDate
{
void append(QString &text, int year, int month, int day)
{
    if (year < 0 || year > 9999) {
        text += QDate(year, month, day).toString(Qt::ISODate);
        return;
    }
    const char16_t digits[] = {
        char16_t(u'0' + year / 1000),
        char16_t(u'0' + year / 100 % 10),
        char16_t(u'0' + year / 10 % 10),
        char16_t(u'0' + year % 10),
        u'-',
        char16_t(u'0' + month / 10),
        char16_t(u'0' + month % 10),
        u'-',
        char16_t(u'0' + day / 10),
        char16_t(u'0' + day % 10),
    };
    text.append(reinterpret_cast<const QChar *>(digits), qsizetype(std::size(digits)));
}

void append(QString &text, QDate date)
{
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    append(text, year, month, day);
}
} // namespace IsoDate
