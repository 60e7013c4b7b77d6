/*
 * Turns one calendar object into the occurrences that touch a period. The constructor reads the
 * master first, then its rules, EXDATEs and RDATEs, then the overrides, since the later steps fall
 * back on the master's zone, start and length. For a listing, collect() has masterInstances()
 * generate instances, each with a key (UTC seconds, or a Julian day for an all-day master), and
 * matches those keys against the overrides. extent() boils the same data down to a time span,
 * which mayList() compares with a period without expanding anything. Each RawOccurrence points
 * into the expansion's own ComponentTimes, so the expansion must outlive the occurrences it gave
 * out.
 */
#include "incidenceexpansion_p.h"

#include "icalsupport_p.h"
#include "incidence_p.h"
#include "recurrenceexpander_p.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <limits>

namespace Calendar::Internal
{
namespace
{
constexpr qint64 Day = 86400;
// How often (in instances generated) an expansion looks at the clock.
constexpr int ClockInterval = 1024;

// Rounds towards the earlier value for a positive divisor, where C++ division rounds towards zero.
// For -1500 / 1000 the quotient is -1 with remainder -500, so the result is -2; without this,
// times before 1970 would round to the later second.
qint64 floorDivide(qint64 value, qint64 divisor)
{
    const qint64 quotient = value / divisor;
    return value % divisor < 0 ? quotient - 1 : quotient;
}

// Days and seconds stay apart because a nominal day lasts 23 or 25 hours when the clocks change;
// folding it into seconds would shift the wall-clock end.
struct Length
{
    int nominalDays = 0;
    qint64 seconds = 0;
};

// Weeks are folded into days, hours and minutes into seconds: P1W2DT1H30M gives 9 nominal days and
// 5400 seconds. A negative duration counts as no length.
Length durationLength(const icaldurationtype &duration)
{
    if (duration.is_neg)
        return {};
    return {int(duration.weeks * 7 + duration.days),
            duration.hours * 3600LL + duration.minutes * 60 + duration.seconds};
}

// Gives the null time for a missing property, a missing value, a value that is neither a date nor
// a date-time, and a date that does not exist, such as 30 February. Callers therefore test for the
// null time only.
icaltimetype timeOf(icalproperty *p)
{
    if (!p)
        return icaltime_null_time();
    icalvalue *value = icalproperty_get_value(p);
    if (!value)
        return icaltime_null_time();
    const icalvalue_kind kind = icalvalue_isa(value);
    if (kind != ICAL_DATETIME_VALUE && kind != ICAL_DATE_VALUE)
        return icaltime_null_time();
    const icaltimetype t = icalvalue_get_datetime(value);
    return icaltime_is_valid_time(t) && QDate::isValid(t.year, t.month, t.day) ? t : icaltime_null_time();
}
} // namespace

// The answer is latched: once the limit is passed, the clock is not read again and the warning is
// not repeated. The time runs from the construction of the budget, so it includes whatever else
// the reader does in between.
bool ExpansionBudget::timeIsUp()
{
    if (!mTimeIsUp && mTimer.elapsed() > MaxMilliseconds) {
        mTimeIsUp = true;
        qCWarning(lcCalendar) << "Recurrence expansion stopped after" << MaxMilliseconds
                              << "ms; the recurrences not expanded by then are left out of this listing";
    }
    return mTimeIsUp;
}

IncidenceExpansion::IncidenceExpansion(const Incidence &incidence, const QTimeZone &calendarZone)
    : mUid(incidence.uid())
{
    const IncidencePrivate *d = IncidenceAccess::get(incidence);
    // mContext stays null here. collect() and extent() test it before they use anything else, so
    // an incidence without a main component has no occurrences.
    if (!d || !d->main)
        return;
    mContext = std::make_unique<TimeContext>(d->root, calendarZone);

    const QList<icalcomponent *> components = IncidencePrivate::incidenceComponents(d->root);
    const bool mainIsOverride = icalcomponent_get_first_property(d->main, ICAL_RECURRENCEID_PROPERTY);
    const bool hasMaster = std::any_of(components.cbegin(), components.cend(), [](icalcomponent *c) {
        return !icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY);
    });

    // Each override is an incidence of its own that shares the object with the master.
    auto incidenceFor = [&](qsizetype index) {
        if (components.at(index) == d->main)
            return incidence;
        return IncidenceAccess::createSibling(incidence, components.at(index));
    };

    if (mainIsOverride) {
        // An override on its own stands for one occurrence; so do all components of an object
        // whose master is missing.
        const qsizetype mainIndex = components.indexOf(d->main);
        // With a master in the object only the main override is read; without one, each component
        // that has a start is. mMaster stays invalid on this path, so collect() lists these at
        // their own times and their keys are not used.
        for (qsizetype i = 0; i < components.size(); ++i) {
            if (hasMaster && i != mainIndex)
                continue;
            Override single;
            single.times = readTimes(incidenceFor(i), components.at(i));
            if (single.times.valid)
                mOverrides.append(single);
        }
        return;
    }

    // Must come before the properties below are read: relatedZone() takes the master's zone for
    // values without a TZID, and the units of all keys depend on mMaster.allDay.
    mMaster = readTimes(incidence, d->main);
    mRecurs = mMaster.valid &&
        (icalcomponent_get_first_property(d->main, ICAL_RRULE_PROPERTY) ||
         icalcomponent_get_first_property(d->main, ICAL_RDATE_PROPERTY));
    // mMaxSpan says how long before a period an occurrence may start and still reach into it; too
    // small a value would lose long occurrences. The extra hour leaves room for a nominal day of
    // 25 hours: a DURATION of P1D gives 86400 + 3600 = 90000 seconds.
    if (mMaster.allDay)
        mMaxSpan = (mMaster.days + 1) * Day;
    else
        mMaxSpan = mMaster.seconds + mMaster.nominalDays * Day + 3600;

    // Rules, exclusions and RDATE periods, read once.
    if (mRecurs) {
        for (icalproperty *p = icalcomponent_get_first_property(d->main, ICAL_RRULE_PROPERTY); p;
             p = icalcomponent_get_next_property(d->main, ICAL_RRULE_PROPERTY))
            mRules.append(icalproperty_get_rrule(p));
        for (icalproperty *p = icalcomponent_get_first_property(d->main, ICAL_EXDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(d->main, ICAL_EXDATE_PROPERTY)) {
            const icaltimetype value = timeOf(p);
            if (icaltime_is_null_time(value))
                continue;
            const WallTime wall = WallTime::fromIcal(value);
            // Three ways to exclude. In an all-day series only the day counts, even if the EXDATE
            // has a time. In a timed series a plain date removes all instances on that day, while
            // a date-time removes the one at that exact instant.
            if (mMaster.allDay)
                mExcludedKeys.insert(wall.date.toJulianDay());
            else if (value.is_date)
                mExcludedDays.insert(wall.date.toJulianDay());
            else
                mExcludedKeys.insert(mContext->toUtc(wall, relatedZone(p, value)));
        }
        for (icalproperty *p = icalcomponent_get_first_property(d->main, ICAL_RDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(d->main, ICAL_RDATE_PROPERTY)) {
            const icaldatetimeperiodtype value = icalproperty_get_rdate(p);
            const bool isPeriod = !icalperiodtype_is_null_period(value.period);
            const icaltimetype start = isPeriod ? value.period.start : value.time;
            if (icaltime_is_null_time(start) || !QDate::isValid(start.year, start.month, start.day))
                continue;
            RDate rdate;
            rdate.zone = relatedZone(p, start);
            rdate.wall = WallTime::fromIcal(start);
            if (!mMaster.allDay && start.is_date)
                rdate.wall.seconds = mMaster.start.seconds; // a date in a timed series: its time of day
            if (isPeriod && !mMaster.allDay) {
                // A period with an explicit end is measured between two instants. One with a
                // duration counts its days as 86400 seconds flat: P1DT2H gives 93600.
                const qint64 startUtc = mContext->toUtc(rdate.wall, rdate.zone);
                if (!icaltime_is_null_time(value.period.end)) {
                    const icaltimetype end = value.period.end;
                    rdate.length = mContext->toUtc(WallTime::fromIcal(end), relatedZone(p, end)) - startUtc;
                } else {
                    const Length length = durationLength(value.period.duration);
                    rdate.length = length.nominalDays * Day + length.seconds;
                }
                // A period that ends before it starts gets length 0. A negative value would be
                // read by occurrence() as "no length of its own" and bring in the master's length.
                rdate.length = qMax<qint64>(0, rdate.length);
                // One long period widens the search for the whole object, so that it is found even
                // when it starts well before the period asked for.
                mMaxSpan = qMax(mMaxSpan, rdate.length + 3600);
            }
            mRDates.append(rdate);
        }
    }

    for (qsizetype i = 0; i < components.size(); ++i) {
        icalcomponent *c = components.at(i);
        icalproperty *ridProperty = icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY);
        if (c == d->main || !ridProperty)
            continue;
        // An override whose RECURRENCE-ID cannot be read is dropped as a whole: it neither
        // replaces an occurrence nor is listed itself.
        const icaltimetype rid = timeOf(ridProperty);
        if (icaltime_is_null_time(rid))
            continue;
        Override o;
        o.times = readTimes(incidenceFor(i), c);
        icalparameter *range = icalproperty_get_first_parameter(ridProperty, ICAL_RANGE_PARAMETER);
        o.thisAndFuture = range && icalparameter_get_range(range) == ICAL_RANGE_THISANDFUTURE;
        const WallTime ridWall = WallTime::fromIcal(rid);
        // The key must be in the unit masterInstances() uses, or the override would match nothing
        // and the occurrence would be listed twice. For an all-day master the time of day of a
        // RECURRENCE-ID is ignored.
        if (mMaster.allDay) {
            o.key = ridWall.date.toJulianDay();
        } else if (rid.is_date) {
            o.matchesByDate = true;
            o.key = ridWall.date.toJulianDay();
        } else {
            o.key = mContext->toUtc(ridWall, relatedZone(ridProperty, rid));
        }
        if (!o.times.valid) {
            // An override without its own start keeps the occurrence's time and the master's length.
            ComponentTimes times = mMaster;
            times.incidence = o.times.incidence;
            times.component = c;
            times.start = mMaster.allDay ? WallTime{ridWall.date, 0} : mContext->toWall(o.key, mMaster.zone);
            times.startUtc = mMaster.allDay ? mContext->startOfDay(ridWall.date) : o.key;
            // A date alone does not say at what time the occurrence starts, so an override that
            // has only that and no start of its own is left out, and the master's occurrence stays
            // listed.
            times.valid = mMaster.valid && !o.matchesByDate;
            o.times = times;
        }
        if (!o.times.valid)
            continue;
        // The shift widens the search on both sides. A one-hour override moved two hours later
        // needs 3600 + 7200 + 3600 = 14400 seconds before the period. One moved from 10:00 to
        // 09:30 has a shift of -1800, so masterInstances() must look 1800 seconds past the end of
        // the period.
        if (o.thisAndFuture && !o.matchesByDate) {
            if (mMaster.allDay)
                o.shift = QDate::fromJulianDay(o.key).daysTo(o.times.start.date);
            else
                o.shift = o.times.startUtc - o.key;
            const qint64 shiftSeconds = mMaster.allDay ? o.shift * Day : o.shift;
            const qint64 length =
                o.times.allDay ? (o.times.days + 1) * Day : o.times.seconds + o.times.nominalDays * Day;
            mMaxSpan = qMax(mMaxSpan, length + qMax<qint64>(0, shiftSeconds) + 3600);
            mMaxEarlierShift = qMax(mMaxEarlierShift, -shiftSeconds);
        }
        mOverrides.append(o);
    }
}

IncidenceExpansion::~IncidenceExpansion() = default;

// The zone is chosen in this order: UTC for a UTC value, then the property's own TZID, then the
// master's zone, and the calendar's default when there is no valid master. So an EXDATE of 10:00
// without a TZID, beside a DTSTART in Europe/Berlin, means 10:00 in Berlin and gives the same key
// as the instance.
Zone IncidenceExpansion::relatedZone(icalproperty *property, const icaltimetype &value) const
{
    // A floating value beside a zoned DTSTART is read in DTSTART's zone.
    if (icaltime_is_utc(value))
        return {Zone::Kind::Utc, {}, nullptr};
    const QByteArray tzid = tzidParameter(property);
    if (!tzid.isEmpty())
        return mContext->zoneForTzid(tzid);
    return mMaster.valid ? mMaster.zone : mContext->defaultZone();
}

// The incidence and component are filled in even when the result is not valid; the constructor
// relies on that when it gives an override without a start the occurrence's time.
ComponentTimes IncidenceExpansion::readTimes(const Incidence &incidence, icalcomponent *component) const
{
    ComponentTimes times;
    times.incidence = incidence;
    times.component = component;
    const icalcomponent_kind kind = icalcomponent_isa(component);

    icalproperty *startProperty = icalcomponent_get_first_property(component, ICAL_DTSTART_PROPERTY);
    icaltimetype start = timeOf(startProperty);
    icalproperty *dueProperty =
        kind == ICAL_VTODO_COMPONENT ? icalcomponent_get_first_property(component, ICAL_DUE_PROPERTY) : nullptr;
    const icaltimetype due = timeOf(dueProperty);
    bool startIsDue = false;
    if (icaltime_is_null_time(start) && !icaltime_is_null_time(due)) {
        // A to-do without a start occurs at its due time.
        start = due;
        startProperty = dueProperty;
        // Keeps DUE from being used as the end as well. Such a to-do keeps the default length: no
        // seconds when timed, one day when all-day.
        startIsDue = true;
    }
    if (icaltime_is_null_time(start))
        return times;

    times.valid = true;
    times.allDay = start.is_date;
    times.start = WallTime::fromIcal(start);
    times.zone = mContext->zoneOf(startProperty, start);
    times.startUtc = times.allDay ? mContext->startOfDay(times.start.date) : mContext->toUtc(times.start, times.zone);

    auto utcOf = [this](icalproperty *p, const icaltimetype &t) {
        return t.is_date ? mContext->startOfDay(WallTime::fromIcal(t).date)
                         : mContext->toUtc(WallTime::fromIcal(t), mContext->zoneOf(p, t));
    };
    auto setLengthTo = [&](qint64 endUtc, bool inclusiveDays) {
        if (times.allDay) {
            // A part of a day counts as a whole one: an end 36 hours after the start gives 2 days.
            // With inclusiveDays the end day itself is added, so a date two days of 24 hours after
            // the start gives 3.
            const qint64 days = (endUtc - times.startUtc + Day - 1) / Day + (inclusiveDays ? 1 : 0);
            // At least one day, since occurrence() takes the last day as days - 1 after the first;
            // the upper bound keeps the value within an int.
            times.days = int(qBound(qint64(1), days, qint64(1000000)));
        } else {
            times.seconds = qMax<qint64>(0, endUtc - times.startUtc);
        }
    };

    if (kind == ICAL_VEVENT_COMPONENT) {
        icalproperty *endProperty = icalcomponent_get_first_property(component, ICAL_DTEND_PROPERTY);
        const icaltimetype end = timeOf(endProperty);
        if (!icaltime_is_null_time(end)) {
            // DTEND is exclusive, so 1 March to 3 March is 2 days. An end on or before the start
            // day still gives 1.
            if (times.allDay && end.is_date)
                times.days =
                    int(qBound(qint64(1), times.start.date.daysTo(WallTime::fromIcal(end).date), qint64(1000000)));
            else
                setLengthTo(utcOf(endProperty, end), false);
        } else if (icalproperty *p = icalcomponent_get_first_property(component, ICAL_DURATION_PROPERTY)) {
            const Length length = durationLength(icalproperty_get_duration(p));
            if (times.allDay) {
                // Left-over seconds take up one more day: P1DT1H gives 2 days, PT12H gives 1, and
                // so does a duration of zero.
                times.days = qMax(1, length.nominalDays + (length.seconds > 0 ? 1 : 0));
            } else {
                times.nominalDays = length.nominalDays;
                times.seconds = length.seconds;
            }
        }
    } else if (kind == ICAL_VTODO_COMPONENT && !startIsDue && !icaltime_is_null_time(due)) {
        // An all-day to-do runs through its due day.
        setLengthTo(utcOf(dueProperty, due), due.is_date);
    }
    return times;
}

// All-day times use only `wall`, timed ones only `startUtc`, which is why callers pass a dummy for
// the other. `times` is kept by address and must not be a temporary.
RawOccurrence IncidenceExpansion::occurrence(const ComponentTimes &times, const WallTime &wall, qint64 startUtc,
                                             qint64 ownLength) const
{
    RawOccurrence result;
    result.times = &times;
    if (times.allDay) {
        result.firstDay = wall.date;
        // With 2 days from 1 March the last day is 2 March and endUtc the start of 3 March. Going
        // through dates keeps this right on days that are not 24 hours long.
        result.lastDay = wall.date.addDays(times.days - 1);
        result.startUtc = mContext->startOfDay(result.firstDay);
        result.endUtc = mContext->startOfDay(result.lastDay.addDays(1));
        return result;
    }
    result.startUtc = startUtc;
    // A length of its own wins, then nominal days, then exact seconds. Nominal days are added on
    // the wall clock: from Saturday 10:00, with the clocks going forward that night, P1D ends on
    // Sunday at 10:00, 23 hours later, while PT24H ends at 11:00.
    if (ownLength >= 0)
        result.endUtc = startUtc + ownLength;
    else if (times.nominalDays)
        result.endUtc = mContext->toUtc(mContext->toWall(startUtc, times.zone).addDays(times.nominalDays), times.zone) +
            times.seconds;
    else
        result.endUtc = startUtc + times.seconds;
    return result;
}

// Gathers DTSTART, rule instances and RDATEs, sorts them by key, merges equal ones and only then
// applies the exclusions. The result reaches beyond the period on purpose: collect() may still
// move instances, and it does the exact cut. Needs a valid master.
void IncidenceExpansion::masterInstances(qint64 from, qint64 to, ExpansionBudget &budget,
                                         QList<Instance> &instances) const
{
    const bool allDay = mMaster.allDay;
    // DTSTART is an instance whether or not a rule generates it, and is added whatever the period
    // is.
    instances.append({mMaster.start, allDay ? mMaster.start.date.toJulianDay() : mMaster.startUtc, -1});
    if (!mRecurs)
        return;

    // Reaches back by the longest span, for occurrences already running at `from`, and forward by
    // the largest earlier shift, for instances after `to` that a THISANDFUTURE override pulls into
    // the period.
    const qint64 lowerUtc = from - mMaxSpan - Day;
    const qint64 upperUtc = to + mMaxEarlierShift + Day;
    auto wallAt = [&](qint64 utc) {
        if (allDay)
            return WallTime{QDateTime::fromSecsSinceEpoch(utc, mContext->floatingZone()).date(), 0};
        return mContext->toWall(utc, mMaster.zone);
    };
    const WallTime lowerWall = wallAt(lowerUtc);
    const WallTime upperWall = wallAt(upperUtc);
    const qint64 lowerKey = lowerWall.key() - Day;
    const qint64 upperKey = upperWall.key() + Day;

    // One log line for an object whose expansion is cut; the time running out is logged by the
    // budget, once for the whole reading.
    bool cut = false;
    auto cutWith = [&](const char *reason) {
        cut = true;
        qCWarning(lcCalendar).noquote() << "Recurrence of" << mUid << "cut:" << reason;
    };
    for (const icalrecurrencetype &rule : mRules) {
        if (cut || budget.timeIsUp())
            break;
        RecurrenceExpander expander(rule, mMaster.start, allDay);
        if (!expander.isValid())
            continue;
        expander.skipTo(WallTime::fromKey(lowerKey));

        // UNTIL is compared as an instant when it is one, else as a wall-clock time or a day.
        const icaltimetype until = rule.until;
        const bool hasUntil = !icaltime_is_null_time(until) && QDate::isValid(until.year, until.month, until.day);
        const bool untilIsUtc = hasUntil && !until.is_date && icaltime_is_utc(until);
        const WallTime untilWall = hasUntil ? WallTime::fromIcal(until) : WallTime();
        // For a wall clock that is in UTC, key() is the instant itself in seconds, so it can be
        // compared with what toUtc() returns.
        const qint64 untilUtc = untilIsUtc ? untilWall.key() : 0;
        // Set when UNTIL is to be compared by day, with that whole day included. A UTC UNTIL is
        // first moved to the local day: for an all-day series in a zone one hour ahead of UTC, 10
        // March 23:00Z means 11 March.
        QDate untilDay;
        if (hasUntil && (until.is_date || allDay))
            untilDay = untilIsUtc
                ? QDateTime::fromSecsSinceEpoch(untilUtc, allDay ? mContext->floatingZone() : mMaster.zone.qtZone)
                      .date()
                : untilWall.date;

        qint64 steps = 0;
        // The breaks on the upper bound and on UNTIL rely on next() giving instances in ascending
        // order.
        while (std::optional<WallTime> wall = expander.next()) {
            if (wall->key() > upperKey)
                break;
            if (hasUntil) {
                if (untilDay.isValid()) {
                    if (wall->date > untilDay)
                        break;
                } else if (!untilIsUtc && wall->key() > untilWall.key()) {
                    break;
                }
            }
            const qint64 key = allDay ? wall->date.toJulianDay() : mContext->toUtc(*wall, mMaster.zone);
            // Only a later instance ends the rule; one exactly at UNTIL still belongs to the
            // series.
            if (untilIsUtc && !untilDay.isValid() && key > untilUtc)
                break;
            // Earlier instances are passed over but still count towards the expander's work, so a
            // rule that starts long ago can reach its limit before it reaches the period.
            if (wall->key() >= lowerKey)
                instances.append({*wall, key, -1});
            if (instances.size() >= ExpansionBudget::MaxObjectInstances) {
                cutWith("more instances in the period than are kept");
                break;
            }
            if (expander.work() >= ExpansionBudget::MaxRuleWork) {
                cutWith("the rule needs more work to reach or fill the period than is allowed");
                break;
            }
            // When time runs out, the instances found so far are kept. The budget's answer is
            // latched, so the outer loop starts no further rule either.
            if (++steps % ClockInterval == 0 && budget.timeIsUp())
                break;
        }
    }

    for (const RDate &rdate : mRDates) {
        if (instances.size() >= ExpansionBudget::MaxObjectInstances) {
            if (!cut)
                cutWith("more instances in the period than are kept");
            break;
        }
        const qint64 key = allDay ? rdate.wall.date.toJulianDay() : mContext->toUtc(rdate.wall, rdate.zone);
        // An all-day key is a Julian day and cannot be compared with bounds in seconds, so the
        // day's start is used for that.
        const qint64 utc = allDay ? mContext->startOfDay(rdate.wall.date) : key;
        if (utc < lowerUtc || utc > upperUtc)
            continue;
        // Kept in the master's wall clock, so that nominal lengths are added in its zone.
        const WallTime wall = allDay ? rdate.wall : mContext->toWall(utc, mMaster.zone);
        instances.append({wall, key, rdate.length});
    }

    // Stable, so that among equal keys DTSTART stays ahead of rule instances and those ahead of
    // RDATEs. The merge below keeps the first one's wall clock and takes over a later one's period
    // length; of two periods with the same start, the last gives the length.
    std::stable_sort(instances.begin(), instances.end(),
                     [](const Instance &a, const Instance &b) { return a.key < b.key; });
    // The same instance from DTSTART, a rule and an RDATE is one occurrence; an RDATE period
    // wins, since it carries its own length.
    QList<Instance> unique;
    unique.reserve(instances.size());
    for (const Instance &instance : std::as_const(instances)) {
        if (!unique.isEmpty() && unique.last().key == instance.key) {
            if (instance.ownLength >= 0)
                unique.last().ownLength = instance.ownLength;
            continue;
        }
        unique.append(instance);
    }
    instances.clear();
    // Excluding after the merge lets an EXDATE remove an instance wherever it came from, DTSTART
    // and RDATE included.
    for (const Instance &instance : std::as_const(unique)) {
        if (mExcludedKeys.contains(instance.key))
            continue;
        if (!allDay && mExcludedDays.contains(instance.wall.date.toJulianDay()))
            continue;
        instances.append(instance);
    }
}

void IncidenceExpansion::collect(qint64 fromMs, qint64 toMs, ExpansionBudget &budget, QList<RawOccurrence> &out) const
{
    if (!mContext)
        return;
    // Occurrences fall on whole seconds; the bounds are compared as given.
    auto take = [&](const RawOccurrence &o) {
        if (isListed(o.startUtc, o.endUtc, fromMs, toMs))
            out.append(o);
    };
    // The bounds are widened to whole seconds: 1500 to 2500 ms becomes 1 to 3 s. The generated
    // instances thus cover the period, and take() cuts them at the exact milliseconds.
    const qint64 from = floorDivide(fromMs, 1000);
    const qint64 to = floorDivide(toMs, 1000) + 1;

    if (mMaster.valid && !mRecurs && mOverrides.isEmpty()) {
        // Most events: one occurrence, nothing to match.
        take(occurrence(mMaster, mMaster.start, mMaster.startUtc, -1));
        return;
    }
    if (mMaster.valid) {
        QList<Instance> instances;
        masterInstances(from, to, budget, instances);

        QHash<qint64, int> exact;
        QList<const Override *> thisAndFuture;
        for (const Override &o : mOverrides) {
            if (o.thisAndFuture && !o.matchesByDate)
                thisAndFuture.append(&o);
            else
                exact.insert(o.matchesByDate ? -o.key - 1 : o.key, 1);
        }
        // The binary search below needs this order.
        std::sort(thisAndFuture.begin(), thisAndFuture.end(),
                  [](const Override *a, const Override *b) { return a->key < b->key; });

        for (const Instance &instance : std::as_const(instances)) {
            // An overridden occurrence is listed once: as its override.
            if (exact.contains(instance.key))
                continue;
            // The day is taken in the master's wall clock, so a RECURRENCE-ID that is a date
            // replaces whatever falls on that local day.
            if (!mMaster.allDay && exact.contains(-instance.wall.date.toJulianDay() - 1))
                continue;
            // The latest THISANDFUTURE override at or before the instance.
            const auto after = std::upper_bound(thisAndFuture.cbegin(), thisAndFuture.cend(), instance.key,
                                                [](qint64 key, const Override *o) { return key < o->key; });
            // upper_bound finds the first override after the instance, and the one before it
            // applies. With overrides at keys 100 and 200, an instance at 250 follows the second,
            // one at 150 the first, and one at 50 stays with the master. The instance at 200 is
            // skipped, since the loop at the end lists that override itself.
            const Override *range = after == thisAndFuture.cbegin() ? nullptr : *(after - 1);
            if (range && range->key == instance.key)
                continue;
            if (range) {
                // Later occurrences follow the override: moved by its shift, with its length.
                const ComponentTimes &times = range->times;
                if (times.allDay) {
                    const QDate day = mMaster.allDay
                        ? QDate::fromJulianDay(instance.key).addDays(range->shift)
                        : QDateTime::fromSecsSinceEpoch(instance.key + range->shift, mContext->floatingZone()).date();
                    take(occurrence(times, {day, 0}, 0, -1));
                } else {
                    const qint64 base =
                        mMaster.allDay ? mContext->startOfDay(QDate::fromJulianDay(instance.key)) : instance.key;
                    const qint64 shift = mMaster.allDay ? range->shift * Day : range->shift;
                    take(occurrence(times, {}, base + shift, -1));
                }
                continue;
            }
            const qint64 startUtc = mMaster.allDay ? 0 : instance.key;
            take(occurrence(mMaster, instance.wall, startUtc, instance.ownLength));
        }
    }

    // Overrides are tested by their own times, so one moved into the period is listed though its
    // original occurrence lies outside, and one whose RECURRENCE-ID matches no instance is listed
    // too.
    for (const Override &o : mOverrides)
        take(occurrence(o.times, o.times.start, o.times.startUtc, -1));
}

// Gives an upper bound rather than the exact last start. A single rule without an end makes the
// whole answer empty. RDATEs are not looked at here; extent() adds them.
std::optional<qint64> IncidenceExpansion::lastRuleStart() const
{
    // What turns a wall clock or a day into an instant: no zone is more than a day off UTC.
    constexpr qint64 Slack = 2 * Day;
    qint64 latest = mMaster.startUtc;
    for (const icalrecurrencetype &rule : mRules) {
        RecurrenceExpander expander(rule, mMaster.start, mMaster.allDay);
        if (!expander.isValid())
            continue;
        const icaltimetype until = rule.until;
        const bool hasUntil = !icaltime_is_null_time(until) && QDate::isValid(until.year, until.month, until.day);
        if (expander.hasCount()) {
            // The count is reached somewhere: walked once, as far as the budget for one
            // reading allows; a longer rule counts as one without an end.
            std::optional<WallTime> last;
            while (std::optional<WallTime> wall = expander.next()) {
                last = wall;
                if (expander.work() >= ExpansionBudget::MaxRuleWork)
                    return std::nullopt;
            }
            if (last)
                latest = qMax(latest, last->key() + Slack);
        } else if (hasUntil) {
            const WallTime untilWall = WallTime::fromIcal(until);
            // A date includes its whole day, hence the extra Day: UNTIL 10 March gives 10 March +
            // 1 + 2 days, that is 13 March at midnight.
            latest = qMax(latest, untilWall.key() + (until.is_date ? Day : 0) + Slack);
        } else {
            return std::nullopt;
        }
    }
    return latest;
}

ListingExtent IncidenceExpansion::extent() const
{
    ListingExtent result;
    if (!mContext || (!mMaster.valid && mOverrides.isEmpty())) {
        result.kind = ListingExtent::Kind::NoOccurrence;
        return result;
    }
    if (mMaster.valid && !mRecurs && mOverrides.isEmpty()) {
        // The one occurrence collect() lists for it.
        const RawOccurrence o = occurrence(mMaster, mMaster.start, mMaster.startUtc, -1);
        result.kind = ListingExtent::Kind::Single;
        result.startUtc = o.startUtc;
        result.endUtc = o.endUtc;
        return result;
    }
    // A series: every occurrence starts at or after the master's start or one of its RDATEs
    // (less what a THISANDFUTURE override moves earlier), or is an override; it ends at most
    // the longest span after the last start a rule or RDATE gives, or with an override.
    result.kind = ListingExtent::Kind::Series;
    // Start values for qMin and qMax. The early return above leaves a valid master or at least one
    // override, so `earliest` is always replaced; `latestEnd` is read only when the series ends.
    qint64 earliest = std::numeric_limits<qint64>::max();
    qint64 latestEnd = std::numeric_limits<qint64>::min();
    bool ends = true;
    if (mMaster.valid) {
        // A master that does not recur gets here when it has overrides; its own start is then the
        // last one.
        const std::optional<qint64> lastStart = mRecurs ? lastRuleStart() : mMaster.startUtc;
        ends = lastStart.has_value();
        earliest = mMaster.startUtc - mMaxEarlierShift;
        if (lastStart)
            latestEnd = *lastStart + mMaxSpan;
        for (const RDate &rdate : mRDates) {
            const qint64 utc =
                mMaster.allDay ? mContext->startOfDay(rdate.wall.date) : mContext->toUtc(rdate.wall, rdate.zone);
            earliest = qMin(earliest, utc - mMaxEarlierShift);
            latestEnd = qMax(latestEnd, utc + mMaxSpan);
        }
    }
    for (const Override &o : mOverrides) {
        const RawOccurrence listed = occurrence(o.times, o.times.start, o.times.startUtc, -1);
        earliest = qMin(earliest, listed.startUtc);
        latestEnd = qMax(latestEnd, listed.endUtc);
    }
    // Room for the day boundaries of all-day values and a change of offset on the way.
    result.startUtc = earliest - 2 * Day;
    result.endsAt = ends;
    // The 0 is no time: mayList() looks at endUtc only when endsAt is set.
    result.endUtc = ends ? latestEnd + 2 * Day : 0;
    return result;
}

// A single occurrence gets the exact test collect() uses. For a series the span is padded and may
// have gaps, so true means only that expanding is worthwhile.
bool IncidenceExpansion::mayList(const ListingExtent &extent, qint64 fromMs, qint64 toMs)
{
    switch (extent.kind) {
    case ListingExtent::Kind::NoOccurrence:
        return false;
    case ListingExtent::Kind::Single:
        return isListed(extent.startUtc, extent.endUtc, fromMs, toMs);
    case ListingExtent::Kind::Series:
        break;
    }
    if (extent.startUtc * 1000 >= toMs)
        return false;
    return !extent.endsAt || extent.endUtc * 1000 > fromMs;
}

// For occurrences that collect() of the same expansion returned: these carry a valid `times`, and
// mContext is then set. All-day values come back as the start of the day in the floating zone.
QDateTime IncidenceExpansion::startDateTime(const RawOccurrence &occurrence) const
{
    if (occurrence.times->allDay)
        return occurrence.firstDay.startOfDay(mContext->floatingZone());
    return mContext->toDateTime(occurrence.startUtc, occurrence.times->zone);
}

// An all-day end is the start of the last day, not of the day after, so a one-day event has equal
// start and end. A timed end is the exclusive instant.
QDateTime IncidenceExpansion::endDateTime(const RawOccurrence &occurrence) const
{
    if (occurrence.times->allDay)
        return occurrence.lastDay.startOfDay(mContext->floatingZone());
    return mContext->toDateTime(occurrence.endUtc, occurrence.times->zone);
}
} // namespace Calendar::Internal
