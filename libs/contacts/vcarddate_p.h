#pragma once

#include <QDateTime>
#include <QStringView>

// Dates and date-times of BDAY and ANNIVERSARY in the forms of all three vCard versions.
// Internal to CorvelContacts.
namespace Contacts::VCardDate
{
// Reads "19850415", "1985-04-15", each optionally followed by a time ("T102000",
// "T10:20:00", "T1020") with an optional zone ("Z", "+0200", "-05:00", "+02"). A date alone is
// local midnight and sets *hasTime false. Anything else (no year, text) gives an invalid value.
QDateTime parse(QStringView text, bool *hasTime = nullptr);
// The date part of what parse() accepts (for a date-time, the date in the zone it is written
// in), invalid where parse() gives an invalid value; builds no QDateTime for a date alone.
QDate parseDate(QStringView text, bool *hasTime = nullptr);

// The extended form of 2.1/3.0 ("1985-04-15T10:20:00Z") or, with `basic`, the form of 4.0
// ("19850415T102000Z").
QString format(const QDateTime &dateTime, bool withTime, bool basic);
} // namespace Contacts::VCardDate
