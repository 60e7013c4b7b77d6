/*
 * Converts between wall-clock times, UTC seconds and QDateTime for the zones of one calendar
 * object. A TZID is first resolved to a Zone, and the conversions then branch on its kind: plain
 * arithmetic for UTC, a cached offset or QDateTime for Qt zones, libical for VTIMEZONE
 * definitions. They meet in the key, the seconds since 1970 counted as if the wall clock were UTC,
 * so that applying an offset is one addition or subtraction. Zone names and offsets are kept in
 * two process-wide caches with a mutex each.
 */
#include "timecontext_p.h"

#include "icalsupport_p.h"

#include <QHash>
#include <QMutex>
#include <QSet>

#include <optional>

namespace Calendar::Internal
{
namespace
{
constexpr qint64 UnixEpochJulianDay = 2440588;
constexpr qint64 SecondsPerDay = 86400;

// One mutex guards all three containers. Names that did not resolve are stored too, as invalid
// zones, so an unknown name costs its lookup once.
struct ZoneCache
{
    QMutex mutex;
    QHash<QByteArray, QTimeZone> iana;
    QHash<QByteArray, QTimeZone> windows;
    QSet<QByteArray> reportedUnknown;
};

ZoneCache &zoneCache()
{
    static ZoneCache cache;
    return cache;
}

QTimeZone lookupIana(const QByteArray &name)
{
    QTimeZone zone(name);
    if (zone.isValid())
        return zone;
    // Producers write their own path in front of the Olson name; libical itself does
    // ("/freeassociation.sourceforge.net/Europe/Berlin"), so does Mozilla ("/mozilla.org/.../").
    if (name.startsWith('/')) {
        // Tries the longest tail first, so names of three parts are found whole.
        // "/x/Europe/Berlin" gives "x/Europe/Berlin", which is no zone, then "Europe/Berlin",
        // which is. A tail without a slash is not tried, so "/x/UTC" stays unresolved.
        for (qsizetype slash = name.indexOf('/'); slash >= 0; slash = name.indexOf('/', slash + 1)) {
            const QByteArray tail = name.mid(slash + 1);
            if (tail.contains('/')) {
                QTimeZone candidate(tail);
                if (candidate.isValid())
                    return candidate;
            }
        }
    }
    return {};
}

QTimeZone ianaZone(const QByteArray &name)
{
    if (name.isEmpty())
        return {};
    ZoneCache &cache = zoneCache();
    QMutexLocker locker(&cache.mutex);
    auto it = cache.iana.constFind(name);
    if (it == cache.iana.constEnd())
        it = cache.iana.insert(name, lookupIana(name));
    return *it;
}

QTimeZone windowsZone(const QByteArray &name)
{
    if (name.isEmpty())
        return {};
    ZoneCache &cache = zoneCache();
    QMutexLocker locker(&cache.mutex);
    auto it = cache.windows.constFind(name);
    if (it == cache.windows.constEnd()) {
        // An unknown Windows name gives an empty IANA name, which is cached as an invalid zone.
        const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(name);
        it = cache.windows.insert(name, iana.isEmpty() ? QTimeZone() : QTimeZone(iana));
    }
    return *it;
}

// The UTC offset a zone keeps from a day before `day` (UTC) to two days after it, when no
// transition falls in that span, by zone and day. A wall-clock time of `day` (offsets stay
// within 14 hours) is then read by subtracting it; times near a transition go through
// QDateTime, whose zone arithmetic is the dearest part of listing a period otherwise.
class SteadyOffsets
{
public:
    // An empty result means that the day is not steady and the caller must go through QDateTime.
    // That answer is cached as well, so days near a transition are not examined again.
    std::optional<int> at(const QTimeZone &zone, qint64 julianDay)
    {
        const std::pair<QByteArray, qint64> key{zone.id(), julianDay};
        QMutexLocker locker(&mMutex);
        const auto it = mOffsets.constFind(key);
        if (it != mOffsets.constEnd())
            return *it;
        // The zone arithmetic runs without the lock. Two threads may then compute the same key,
        // but they get the same value and the second insert just replaces the first. The iterator
        // must not be used past this point.
        locker.unlock();
        const std::optional<int> offset = compute(zone, julianDay);
        locker.relock();
        // Bounded: a process reads a few zones over a few years of days.
        if (mOffsets.size() > 200000)
            mOffsets.clear();
        mOffsets.insert(key, offset);
        return offset;
    }

private:
    static std::optional<int> compute(const QTimeZone &zone, qint64 julianDay)
    {
        if (!zone.hasTransitions())
            return std::nullopt;
        const qint64 dayStart = (julianDay - UnixEpochJulianDay) * SecondsPerDay;
        // The span has to cover the neighbouring days because an offset moves a wall-clock time
        // across midnight: 23:00 at UTC-11 is 10:00 UTC the next day, and 01:00 at UTC+14 is 11:00
        // UTC the day before.
        const QDateTime from = QDateTime::fromSecsSinceEpoch(dayStart - SecondsPerDay, QTimeZone::utc());
        const QTimeZone::OffsetData next = zone.nextTransition(from);
        // An invalid transition means that none follows, so the offset holds. For 1970-01-01 the
        // day starts at 0, the search at -86400, and a transition before 172800 makes the day
        // unsteady.
        if (next.atUtc.isValid() && next.atUtc.toSecsSinceEpoch() < dayStart + 2 * SecondsPerDay)
            return std::nullopt;
        return zone.offsetFromUtc(from);
    }

    QMutex mMutex;
    QHash<std::pair<QByteArray, qint64>, std::optional<int>> mOffsets;
};

SteadyOffsets &steadyOffsets()
{
    static SteadyOffsets offsets;
    return offsets;
}

// Rounds towards the past, where plain division would round towards zero: -1 and -86400 both give
// day -1, and -86401 gives day -2. Instants before 1970 would otherwise land on the wrong day.
qint64 floorDays(qint64 seconds)
{
    return seconds >= 0 ? seconds / SecondsPerDay : -((-seconds + SecondsPerDay - 1) / SecondsPerDay);
}

void reportUnknownTzid(const QByteArray &tzid)
{
    ZoneCache &cache = zoneCache();
    QMutexLocker locker(&cache.mutex);
    if (cache.reportedUnknown.contains(tzid))
        return;
    cache.reportedUnknown.insert(tzid);
    // The message is written after the lock is released, so that no log handler runs while zone
    // lookups are blocked.
    locker.unlock();
    qCInfo(lcCalendar) << "Unknown TZID" << tzid << "read in the calendar's default zone";
}
} // namespace

// 1970-01-02 01:00 gives 1 * 86400 + 3600 = 90000.
qint64 WallTime::key() const
{
    return (date.toJulianDay() - UnixEpochJulianDay) * SecondsPerDay + seconds;
}

WallTime WallTime::fromKey(qint64 key)
{
    qint64 days = key / SecondsPerDay;
    qint64 rest = key % SecondsPerDay;
    // The remainder of a negative key is negative, so a day is borrowed to bring the seconds into
    // 0 to 86399. Key -1 becomes day -1 with 86399 seconds, which is 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += SecondsPerDay;
        --days;
    }
    return {QDate::fromJulianDay(days + UnixEpochJulianDay), int(rest)};
}

WallTime WallTime::fromIcal(const icaltimetype &time)
{
    const QDate date(time.year, time.month, time.day);
    if (time.is_date)
        return {date, 0};
    // A leap second (":60") is kept inside its minute.
    const int second = qBound(0, time.second, 59);
    return {date, time.hour * 3600 + time.minute * 60 + second};
}

// Takes the date and time as shown in the value's own zone; the zone and the milliseconds are
// dropped.
WallTime WallTime::fromDateTime(const QDateTime &dateTime)
{
    return {dateTime.date(), dateTime.time().msecsSinceStartOfDay() / 1000};
}

// The result carries no zone, so a caller that needs one has to set it. 3725 seconds become
// 01:02:05; with isDate the time of day is left out.
icaltimetype WallTime::toIcal(bool isDate) const
{
    icaltimetype t = icaltime_null_time();
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    if (isDate) {
        t.is_date = 1;
    } else {
        t.hour = seconds / 3600;
        t.minute = (seconds / 60) % 60;
        t.second = seconds % 60;
    }
    return t;
}

// The root is kept as a bare pointer and read again by zoneForTzid(), so it has to outlive the
// context. An invalid floating zone is replaced by the system's, and X-WR-TIMEZONE changes only
// the default zone, not the floating one.
TimeContext::TimeContext(icalcomponent *root, const QTimeZone &floatingZone)
    : mRoot(root)
    , mFloatingZone(floatingZone.isValid() ? floatingZone : QTimeZone::systemTimeZone())
{
    mDefaultZone.kind = Zone::Kind::Qt;
    mDefaultZone.qtZone = mFloatingZone;
    if (mRoot && icalcomponent_isa(mRoot) == ICAL_VCALENDAR_COMPONENT) {
        if (icalproperty *p = findXProperty(mRoot, QByteArrayLiteral("X-WR-TIMEZONE"))) {
            const QByteArray name = QByteArray(icalproperty_get_x(p)).trimmed();
            const QTimeZone zone = namedZone(name);
            if (zone.isValid())
                mDefaultZone.qtZone = zone;
        }
    }
}

QTimeZone TimeContext::namedZone(const QByteArray &name)
{
    const QTimeZone iana = ianaZone(name);
    return iana.isValid() ? iana : windowsZone(name);
}

Zone TimeContext::zoneForTzid(const QByteArray &tzid) const
{
    if (tzid.isEmpty())
        return mDefaultZone;
    if (const QTimeZone iana = ianaZone(tzid); iana.isValid())
        return {Zone::Kind::Qt, iana, nullptr};
    if (mRoot && icalcomponent_isa(mRoot) == ICAL_VCALENDAR_COMPONENT) {
        // The libical zone belongs to the calendar object, so the returned Zone must not be used
        // after that object is freed. The Qt zone beside it may be invalid; it serves toDateTime()
        // only, while the arithmetic follows the definition.
        if (icaltimezone *vtz = icalcomponent_get_timezone(mRoot, tzid.constData()))
            return {Zone::Kind::VTimezone, windowsZone(tzid), vtz};
    }
    if (const QTimeZone windows = windowsZone(tzid); windows.isValid())
        return {Zone::Kind::Qt, windows, nullptr};
    reportUnknownTzid(tzid);
    return mDefaultZone;
}

// A UTC value wins over any TZID parameter. A null property counts as having no TZID and gives the
// default zone.
Zone TimeContext::zoneOf(icalproperty *property, const icaltimetype &value) const
{
    if (icaltime_is_utc(value))
        return {Zone::Kind::Utc, {}, nullptr};
    return zoneForTzid(property ? tzidParameter(property) : QByteArray());
}

qint64 TimeContext::toUtc(const WallTime &wall, const Zone &zone) const
{
    switch (zone.kind) {
    case Zone::Kind::Utc:
        return wall.key();
    case Zone::Kind::Qt:
        if (!zone.qtZone.isValid())
            return wall.key();
        // On a steady day, 09:00 at an offset of 7200 is 32400 - 7200 = 25200 seconds into the UTC
        // day.
        if (const std::optional<int> offset = steadyOffsets().at(zone.qtZone, wall.date.toJulianDay()))
            return wall.key() - *offset;
        return QDateTime(wall.date, wall.time(), zone.qtZone).toSecsSinceEpoch();
    case Zone::Kind::VTimezone: {
        // Passing false keeps the time of day, which toIcal(true) would drop.
        icaltimetype t = wall.toIcal(false);
        t.zone = zone.vtimezone;
        return qint64(icaltime_as_timet_with_zone(t, zone.vtimezone));
    }
    }
    return wall.key();
}

WallTime TimeContext::toWall(qint64 utc, const Zone &zone) const
{
    switch (zone.kind) {
    case Zone::Kind::Utc:
        return WallTime::fromKey(utc);
    case Zone::Kind::Qt:
        if (!zone.qtZone.isValid())
            return WallTime::fromKey(utc);
        // The day looked up here is the UTC day, while toUtc() passes the wall-clock day. The
        // steady span covers both uses, so they can share the cache.
        if (const std::optional<int> offset = steadyOffsets().at(zone.qtZone, floorDays(utc) + UnixEpochJulianDay))
            return WallTime::fromKey(utc + *offset);
        return WallTime::fromDateTime(QDateTime::fromSecsSinceEpoch(utc, zone.qtZone));
    case Zone::Kind::VTimezone: {
        icaltimezone *utcZone = icaltimezone_get_utc_timezone();
        icaltimetype t = icaltime_from_timet_with_zone(time_t(utc), 0, utcZone);
        icaltimezone_convert_time(&t, utcZone, zone.vtimezone);
        return WallTime::fromIcal(t);
    }
    }
    return WallTime::fromKey(utc);
}

QDateTime TimeContext::toDateTime(qint64 utc, const Zone &zone) const
{
    switch (zone.kind) {
    case Zone::Kind::Utc:
        return QDateTime::fromSecsSinceEpoch(utc, QTimeZone::utc());
    case Zone::Kind::Qt:
        if (zone.qtZone.isValid())
            return QDateTime::fromSecsSinceEpoch(utc, zone.qtZone);
        return QDateTime::fromSecsSinceEpoch(utc, QTimeZone::utc());
    // The instant is the same in both branches; only the zone it is shown in differs. Without a Qt
    // zone the offset is the wall-clock key minus the UTC seconds, so a wall clock two hours ahead
    // gives 7200.
    case Zone::Kind::VTimezone:
        if (zone.qtZone.isValid())
            return QDateTime::fromSecsSinceEpoch(utc, zone.qtZone);
        // A definition without a name Qt knows: show the offset it has at that instant.
        return QDateTime::fromSecsSinceEpoch(utc, QTimeZone(int(toWall(utc, zone).key() - utc)));
    }
    return {};
}

// Uses the floating zone even when X-WR-TIMEZONE set another default. Where a transition skips
// midnight, QDate::startOfDay() gives the first moment that exists on that date.
qint64 TimeContext::startOfDay(const QDate &date) const
{
    if (const std::optional<int> offset = steadyOffsets().at(mFloatingZone, date.toJulianDay()))
        return WallTime{date, 0}.key() - *offset;
    return date.startOfDay(mFloatingZone).toSecsSinceEpoch();
}
} // namespace Calendar::Internal
