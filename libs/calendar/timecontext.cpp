#include "timecontext_p.h"

#include "icalsupport_p.h"

#include <QHash>
#include <QMutex>
#include <QSet>

namespace Calendar::Internal
{
namespace
{
constexpr qint64 UnixEpochJulianDay = 2440588;
constexpr qint64 SecondsPerDay = 86400;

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
        const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(name);
        it = cache.windows.insert(name, iana.isEmpty() ? QTimeZone() : QTimeZone(iana));
    }
    return *it;
}

void reportUnknownTzid(const QByteArray &tzid)
{
    ZoneCache &cache = zoneCache();
    QMutexLocker locker(&cache.mutex);
    if (cache.reportedUnknown.contains(tzid))
        return;
    cache.reportedUnknown.insert(tzid);
    locker.unlock();
    qCInfo(lcCalendar) << "Unknown TZID" << tzid << "read in the calendar's default zone";
}
} // namespace

qint64 WallTime::key() const
{
    return (date.toJulianDay() - UnixEpochJulianDay) * SecondsPerDay + seconds;
}

WallTime WallTime::fromKey(qint64 key)
{
    qint64 days = key / SecondsPerDay;
    qint64 rest = key % SecondsPerDay;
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

WallTime WallTime::fromDateTime(const QDateTime &dateTime)
{
    return {dateTime.date(), dateTime.time().msecsSinceStartOfDay() / 1000};
}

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
        if (icaltimezone *vtz = icalcomponent_get_timezone(mRoot, tzid.constData()))
            return {Zone::Kind::VTimezone, windowsZone(tzid), vtz};
    }
    if (const QTimeZone windows = windowsZone(tzid); windows.isValid())
        return {Zone::Kind::Qt, windows, nullptr};
    reportUnknownTzid(tzid);
    return mDefaultZone;
}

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
        return QDateTime(wall.date, wall.time(), zone.qtZone).toSecsSinceEpoch();
    case Zone::Kind::VTimezone: {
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
    case Zone::Kind::VTimezone:
        if (zone.qtZone.isValid())
            return QDateTime::fromSecsSinceEpoch(utc, zone.qtZone);
        // A definition without a name Qt knows: show the offset it has at that instant.
        return QDateTime::fromSecsSinceEpoch(utc, QTimeZone(int(toWall(utc, zone).key() - utc)));
    }
    return {};
}

qint64 TimeContext::startOfDay(const QDate &date) const
{
    return date.startOfDay(mFloatingZone).toSecsSinceEpoch();
}
} // namespace Calendar::Internal
