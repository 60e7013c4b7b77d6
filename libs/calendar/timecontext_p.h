#pragma once

// Internal: how the model turns iCalendar times into instants and QDateTime values.

#include <QDateTime>
#include <QTimeZone>

#include <libical/ical.h>

namespace Calendar::Internal
{
// A wall-clock time without a zone: a date and the seconds since its midnight. key() orders
// wall-clock times and counts seconds as if the wall clock were UTC.
struct WallTime
{
    QDate date;
    int seconds = 0;

    bool isValid() const { return date.isValid(); }
    qint64 key() const;
    static WallTime fromKey(qint64 key);
    static WallTime fromIcal(const icaltimetype &time);
    static WallTime fromDateTime(const QDateTime &dateTime);
    icaltimetype toIcal(bool isDate) const;
    QTime time() const { return QTime::fromMSecsSinceStartOfDay(seconds * 1000); }
    WallTime addDays(qint64 days) const { return {date.addDays(days), seconds}; }
};

// Where a wall-clock time is read: UTC, a Qt time zone (IANA names, floating values, the
// fallback), or a VTIMEZONE definition of the calendar object.
struct Zone
{
    enum class Kind { Utc, Qt, VTimezone };
    Kind kind = Kind::Qt;
    QTimeZone qtZone; // Qt: the zone; VTimezone: the IANA zone shown for it, if any
    icaltimezone *vtimezone = nullptr;
};

// Resolves the zones of one calendar object (a VCALENDAR with its VTIMEZONEs).
//
// A TZID is looked up in this order:
//  1. an IANA zone name known to the system's tzdata, also behind a path-like prefix
//     ("/freeassociation.sourceforge.net/Europe/Berlin"): read with QTimeZone;
//  2. a VTIMEZONE of the object with that TZID: read with libical;
//  3. a Windows zone name ("W. Europe Standard Time"): its IANA zone;
//  4. anything else: the object's default zone (below), keeping the wall-clock time.
// Floating values are read in the default zone too. The default zone is the zone named by the
// object's X-WR-TIMEZONE when it resolves by rules 1 or 3, else the floating zone given to the
// context (the calendar's zone: the server's local time).
class TimeContext
{
public:
    TimeContext(icalcomponent *root, const QTimeZone &floatingZone);

    const QTimeZone &floatingZone() const { return mFloatingZone; }
    const Zone &defaultZone() const { return mDefaultZone; }

    // The zone of a date-time property value: UTC when the value says so, else by TZID.
    Zone zoneOf(icalproperty *property, const icaltimetype &value) const;
    Zone zoneForTzid(const QByteArray &tzid) const;

    qint64 toUtc(const WallTime &wall, const Zone &zone) const;
    WallTime toWall(qint64 utc, const Zone &zone) const;
    QDateTime toDateTime(qint64 utc, const Zone &zone) const;
    // The start of a date (all-day values) in the floating zone.
    qint64 startOfDay(const QDate &date) const;

    // An IANA zone for a name (rules 1 and 3 above), or an invalid zone. Cached per process.
    static QTimeZone namedZone(const QByteArray &name);

private:
    icalcomponent *mRoot;
    QTimeZone mFloatingZone;
    Zone mDefaultZone;
};
} // namespace Calendar::Internal
