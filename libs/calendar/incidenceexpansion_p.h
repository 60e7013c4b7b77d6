#pragma once

#include "incidence.h"
#include "incidence_p.h"
#include "timecontext_p.h"

#include <QElapsedTimer>
#include <QList>
#include <QSet>

#include <memory>

namespace Calendar::Internal
{
// The times of one component (a master or an override), read once when it enters a calendar.
struct ComponentTimes
{
    Incidence incidence;
    icalcomponent *component = nullptr;
    bool valid = false; // has a start
    bool allDay = false;
    WallTime start; // wall-clock start (a date for all-day values)
    Zone zone;
    qint64 startUtc = 0;
    // Length: all-day in days; timed as nominal days (DURATION) plus exact seconds.
    int days = 1;
    int nominalDays = 0;
    qint64 seconds = 0;
};

// One occurrence found in a period, before it is turned into QDateTime values.
struct RawOccurrence
{
    const ComponentTimes *times = nullptr;
    qint64 startUtc = 0;
    qint64 endUtc = 0; // exclusive
    QDate firstDay; // all-day
    QDate lastDay; // all-day, inclusive
};

// What one reading of a calendar (an OccurrenceIterator: one tool call) may spend on
// recurrences, whatever a rule says: a rule can ask for an instance every second until the
// year 9999, or count a billion of them from a start long past. What is over a bound is cut
// with a log line, and the reader answers with what it has.
class ExpansionBudget
{
public:
    // Instances a rule may generate (and periods it may look at) for one period asked for:
    // before the period, excluded and kept ones alike.
    static constexpr qint64 MaxRuleWork = 2000000;
    // Instances one calendar object may keep for one period asked for.
    static constexpr qsizetype MaxObjectInstances = 100000;
    // Occurrences one reading keeps in all (the earliest ones).
    static constexpr qsizetype MaxOccurrences = 250000;
    // Time one reading may spend on expansion.
    static constexpr qint64 MaxMilliseconds = 5000;

    ExpansionBudget() { mTimer.start(); }

    // Whether the time is used up. Logs it the first time it says so.
    bool timeIsUp();

private:
    QElapsedTimer mTimer;
    bool mTimeIsUp = false;
};

// Everything needed to list the occurrences of one calendar object: the master with its
// RRULE/RDATE/EXDATE, and the overrides that replace single occurrences (RECURRENCE-ID) or
// this and all later ones (RANGE=THISANDFUTURE).
class IncidenceExpansion
{
public:
    IncidenceExpansion(const Incidence &incidence, const QTimeZone &calendarZone);
    ~IncidenceExpansion();
    Q_DISABLE_COPY_MOVE(IncidenceExpansion)

    // Appends the occurrences that overlap [from, to), or start at `from` (UTC milliseconds:
    // a bound between two seconds cuts the same way at both ends).
    void collect(qint64 fromMs, qint64 toMs, ExpansionBudget &budget, QList<RawOccurrence> &out) const;

    // Whether an occurrence [startUtc, endUtc) (UTC seconds) is listed for [fromMs, toMs).
    static bool isListed(qint64 startUtc, qint64 endUtc, qint64 fromMs, qint64 toMs)
    {
        return startUtc * 1000 < toMs && (endUtc * 1000 > fromMs || startUtc * 1000 >= fromMs);
    }
    // Whether the object has no occurrence, one (and which), or a series of them and the
    // times it spans; main and zoneId are left for the caller. For a rule with COUNT this
    // walks the whole rule once, so it is worked out once per object and kept.
    ListingExtent extent() const;
    // Whether an object of that extent may list anything in [fromMs, toMs).
    static bool mayList(const ListingExtent &extent, qint64 fromMs, qint64 toMs);

    QDateTime startDateTime(const RawOccurrence &occurrence) const;
    QDateTime endDateTime(const RawOccurrence &occurrence) const;

private:
    struct Override
    {
        ComponentTimes times;
        bool thisAndFuture = false;
        bool matchesByDate = false; // a date RECURRENCE-ID for a timed master
        qint64 key = 0; // instance key: UTC seconds, or a Julian day for all-day masters
        qint64 shift = 0; // thisAndFuture: start minus recurrence id (seconds or days)
    };
    struct RDate
    {
        WallTime wall;
        Zone zone;
        qint64 length = -1; // a PERIOD's length in seconds
    };
    struct Instance
    {
        WallTime wall;
        qint64 key = 0;
        qint64 ownLength = -1; // an RDATE period's length in seconds
    };

    ComponentTimes readTimes(const Incidence &incidence, icalcomponent *component) const;
    Zone relatedZone(icalproperty *property, const icaltimetype &value) const;
    qint64 keyOf(const WallTime &wall, const Zone &zone, bool isDate) const;
    RawOccurrence occurrence(const ComponentTimes &times, const WallTime &wall, qint64 startUtc,
                             qint64 ownLength) const;
    void masterInstances(qint64 from, qint64 to, ExpansionBudget &budget, QList<Instance> &instances) const;
    // The latest start any rule can give (UTC seconds, with room for the reading of wall
    // clocks and days), or nothing for a rule that never ends or is too long to walk.
    std::optional<qint64> lastRuleStart() const;

    std::unique_ptr<TimeContext> mContext;
    QString mUid; // for log lines
    ComponentTimes mMaster;
    bool mRecurs = false;
    // Read once: libical walks a component's properties with one cursor, which any other
    // walk over them (a uid() for a log line) would move.
    QList<icalrecurrencetype> mRules;
    QList<Override> mOverrides;
    QList<RDate> mRDates;
    QSet<qint64> mExcludedKeys; // EXDATE: UTC seconds, or Julian days for all-day masters
    QSet<qint64> mExcludedDays; // EXDATE dates in a timed series
    qint64 mMaxSpan = 0; // longest occurrence or shift, in seconds
    qint64 mMaxEarlierShift = 0;
};
} // namespace Calendar::Internal
