/*
 * Turns the date and date-time text of a vCard into Qt values and back. Both readers share
 * readDate() for the date part; parseDate() hands text holding a "T" to parse(), which cuts off
 * the time and its zone and checks each piece before building the QDateTime. Text that fits no
 * accepted form ends as an invalid value, and format() turns an invalid value into an empty
 * string.
 */
#include "vcarddate_p.h"

using namespace Qt::StringLiterals;

namespace Contacts::VCardDate
{
namespace
{
bool allDigits(QStringView text)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    return !text.isEmpty();
}

// Expects text that allDigits() has passed: toInt() gives 0 for anything unreadable, which would
// pass as a real hour or minute.
int number(QStringView text)
{
    return text.toInt();
}

// The date of "19850415" or "1985-04-15"; invalid for anything else and for year 0, which
// is how 4.0 writers sometimes say "no year": no birthday we can show.
QDate readDate(QStringView datePart)
{
    QDate date;
    if (datePart.size() == 8 && allDigits(datePart)) {
        date = QDate(number(datePart.sliced(0, 4)), number(datePart.sliced(4, 2)), number(datePart.sliced(6, 2)));
    } else if (datePart.size() == 10 && datePart[4] == u'-' && datePart[7] == u'-' &&
               allDigits(datePart.sliced(0, 4)) && allDigits(datePart.sliced(5, 2)) &&
               allDigits(datePart.sliced(8, 2))) {
        date = QDate(number(datePart.sliced(0, 4)), number(datePart.sliced(5, 2)), number(datePart.sliced(8, 2)));
    }
    // Digits in the right places can still name no day: "20230230" gives an invalid QDate here.
    return date.isValid() && date.year() > 0 ? date : QDate();
}
} // namespace

QDate parseDate(QStringView text, bool *hasTime)
{
    text = text.trimmed();
    if (text.contains(u'T', Qt::CaseInsensitive)) {
        // The time is checked too, so a good date with a broken time ("1985-04-15T99") gives no
        // date.
        const QDateTime dateTime = parse(text, hasTime);
        return dateTime.isValid() ? dateTime.date() : QDate();
    }
    // A date alone needs no QDateTime: local midnight would cost a look at the system's
    // time zone for every card.
    if (hasTime) {
        *hasTime = false;
    }
    return readDate(text);
}

QDateTime parse(QStringView text, bool *hasTime)
{
    // Cleared up front so that the failing returns below leave it false; it turns true only at the
    // end.
    if (hasTime) {
        *hasTime = false;
    }
    text = text.trimmed();
    const qsizetype t = text.indexOf(u'T', 0, Qt::CaseInsensitive);
    const QStringView datePart = t < 0 ? text : text.first(t);
    const QStringView timePart = t < 0 ? QStringView() : text.sliced(t + 1);

    const QDate date = readDate(datePart);
    if (!date.isValid()) {
        return {};
    }
    if (t < 0) {
        return QDateTime(date, QTime(0, 0));
    }

    // Without a zone mark this stays at the end, and the whole rest is the clock.
    qsizetype zoneAt = timePart.size();
    for (qsizetype i = 0; i < timePart.size(); ++i) {
        const QChar c = timePart[i];
        if (c == u'Z' || c == u'z' || c == u'+' || c == u'-') {
            zoneAt = i;
            break;
        }
    }
    QString clock = timePart.first(zoneAt).toString();
    for (const QChar separator : {u'.', u','}) {
        const qsizetype fraction = clock.indexOf(separator);
        if (fraction >= 0) {
            clock.truncate(fraction);
        }
    }
    // With the colons gone both forms share one check: "10:20" becomes "1020", four digits, and
    // the missing seconds count as 0.
    clock.remove(u':');
    if (!allDigits(clock) || (clock.size() != 2 && clock.size() != 4 && clock.size() != 6)) {
        return {};
    }
    const QTime time(number(QStringView(clock).sliced(0, 2)),
                     clock.size() >= 4 ? number(QStringView(clock).sliced(2, 2)) : 0,
                     clock.size() == 6 ? number(QStringView(clock).sliced(4, 2)) : 0);
    if (!time.isValid()) {
        return {};
    }

    QDateTime result;
    const QStringView zone = timePart.sliced(zoneAt);
    if (zone.isEmpty()) {
        result = QDateTime(date, time);
    } else if (zone.compare(u"Z", Qt::CaseInsensitive) == 0) {
        result = QDateTime(date, time, Qt::UTC);
    } else {
        QString digits = zone.sliced(1).toString();
        digits.remove(u':');
        if (!allDigits(digits) || (digits.size() != 2 && digits.size() != 4)) {
            return {};
        }
        const int hours = number(QStringView(digits).sliced(0, 2));
        const int minutes = digits.size() == 4 ? number(QStringView(digits).sliced(2, 2)) : 0;
        if (hours > 14 || minutes > 59) {
            return {};
        }
        // "-0530" gives (5 * 3600 + 30 * 60) * -1 = -19800 seconds.
        const int offset = (hours * 3600 + minutes * 60) * (zone[0] == u'-' ? -1 : 1);
        result = QDateTime(date, time, Qt::OffsetFromUTC, offset);
    }
    if (!result.isValid()) {
        return {};
    }
    if (hasTime) {
        *hasTime = true;
    }
    return result;
}

QString format(const QDateTime &dateTime, bool withTime, bool basic)
{
    if (!dateTime.isValid()) {
        return {};
    }
    const QString date = dateTime.date().toString(basic ? u"yyyyMMdd"_s : u"yyyy-MM-dd"_s);
    if (!withTime) {
        return date;
    }
    QString text = date + u'T' + dateTime.time().toString(basic ? u"HHmmss"_s : u"HH:mm:ss"_s);
    switch (dateTime.timeSpec()) {
    case Qt::UTC:
        text += u'Z';
        break;
    case Qt::OffsetFromUTC:
    case Qt::TimeZone: {
        // A named zone is reduced to its offset at this moment.
        const int offset = dateTime.offsetFromUtc();
        if (offset == 0) {
            text += u'Z';
            break;
        }
        // The sign is written apart, so the parts come from the absolute value: -19800 gives 330
        // minutes, 5 and 30, written "-05:30" or, in the basic form, "-0530".
        const int minutes = std::abs(offset) / 60;
        text += offset < 0 ? u'-' : u'+';
        text += QString::number(minutes / 60).rightJustified(2, u'0');
        if (!basic) {
            text += u':';
        }
        text += QString::number(minutes % 60).rightJustified(2, u'0');
        break;
    }
    // No zone is written, and parse() reads such text back as local time.
    case Qt::LocalTime:
        break;
    }
    return text;
}
} // namespace Contacts::VCardDate
