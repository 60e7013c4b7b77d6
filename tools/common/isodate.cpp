/*
 * Writes dates and times as ISO text straight into the caller's string, digit by digit, so that no
 * temporary string is needed for years of up to four digits.
 */
#include "isodate.h"

namespace IsoDate
{
namespace
{
// Appends value with `digits` digits, zeros in front; value is in range.
void appendDigits(QString &text, int value, int digits)
{
    // Room for four digits, the most any caller here asks for.
    char16_t buffer[4];
    for (int i = digits - 1; i >= 0; --i) {
        // Filled from the back: 7 with two digits stores '7', then '0', giving "07".
        buffer[i] = char16_t(u'0' + value % 10);
        value /= 10;
    }
    text.append(reinterpret_cast<const QChar *>(buffer), digits);
}
} // namespace

void append(QString &text, int year, int month, int day)
{
    if (year < 0 || year > 9999) {
        text += QDate(year, month, day).toString(Qt::ISODate);
        return;
    }
    appendDigits(text, year, 4);
    text += u'-';
    appendDigits(text, month, 2);
    text += u'-';
    appendDigits(text, day, 2);
}

void append(QString &text, QDate date)
{
    int year = 0;
    int month = 0;
    int day = 0;
    date.getDate(&year, &month, &day);
    append(text, year, month, day);
}

void appendTime(QString &text, int hour, int minute, int second)
{
    appendDigits(text, hour, 2);
    text += u':';
    appendDigits(text, minute, 2);
    text += u':';
    appendDigits(text, second, 2);
}
} // namespace IsoDate
