#pragma once

#include "timecontext_p.h"

#include <QList>

#include <optional>

namespace Calendar::Internal
{
// Expands one RRULE from its DTSTART in wall-clock time, in order.
//
// libical parses the rule; the expansion is done here because libical 3.0's own iterator gets
// several combinations wrong (BYWEEKNO, BYSETPOS below a month, sub-daily INTERVAL with BY
// parts, negative BYMONTHDAY in a daily rule). The algorithm is the one RFC 5545 describes:
// for each period of the frequency (stepped by INTERVAL) build the set of candidate times that
// the BY parts allow (a BY part coarser than the frequency or equal to it limits, a finer one
// expands; the parts a rule leaves out default to DTSTART's), sort it, apply BYSETPOS, and
// hand out the times from DTSTART on until COUNT is reached. UNTIL is left to the caller, who
// compares instants. A period with the yearly frequency and BYWEEKNO is a week-numbering year.
//
// A period's set is never written out: it is its days (at most a year's) times the times of
// day the rule allows (at most a day's seconds), both sorted, so its n-th member is found by
// arithmetic. A yearly rule with every hour, minute and second listed thus costs a year of
// days, not 31 million instants, before its first instance.
class RecurrenceExpander
{
public:
    RecurrenceExpander(const icalrecurrencetype &rule, const WallTime &dtStart, bool dateOnly);

    // False when the rule cannot produce anything (no or unsupported frequency).
    bool isValid() const { return mValid; }
    bool hasCount() const { return mCount > 0; }

    // Jumps over whole periods that end before `from`. Only done without COUNT, since counting
    // needs every instance from DTSTART on.
    void skipTo(const WallTime &from);

    // The next instance, or nothing when the rule is exhausted.
    std::optional<WallTime> next();

    // Periods looked at and instances handed out so far: what the expansion cost. One call of
    // next() adds a bounded amount (see maxEmptyPeriods in the source).
    qint64 work() const { return mWork; }

private:
    struct WeekdaySpec
    {
        int weekday; // 1 = Monday ... 7 = Sunday
        int ordinal; // 0 = every
    };

    bool dayMatches(const QDate &day) const;
    bool weekdayMatches(const QDate &day) const;
    void fillPeriod();
    QList<QDate> periodDays(qint64 period) const;
    QList<int> timesOfDay() const;
    qint64 subDailyStep() const;
    // The member of the current period's set at a position in it.
    qint64 candidate(qsizetype index) const
    {
        return mBases.at(index / mOffsets.size()) + mOffsets.at(index % mOffsets.size());
    }

    bool mValid = false;
    bool mDateOnly = false;
    icalrecurrencetype_frequency mFrequency = ICAL_NO_RECURRENCE;
    int mInterval = 1;
    int mCount = 0;
    int mWeekStart = 1;
    WallTime mStart;

    QList<int> mBySecond, mByMinute, mByHour, mByMonthDay, mByYearDay, mByWeekNo, mByMonth, mBySetPos;
    QList<WeekdaySpec> mByDay;

    qint64 mPeriod = 0; // index of the next period to fill
    qint64 mBase = 0; // sub-daily frequencies: key of period 0
    QDate mStartDay; // day-level frequencies: first day of period 0 (weekly) or DTSTART's day
    int mStartYear = 0; // yearly: (week-numbering) year of period 0
    // The current period's set: every base (a day, or the period's own start below a day)
    // plus every offset. Offsets are sorted and smaller than the distance between bases, so
    // the set is in order. With BYSETPOS only the chosen positions are handed out.
    QList<int> mOffsets; // the same for every period
    QList<qint64> mBases;
    QList<qsizetype> mChosen;
    bool mUseChosen = false;
    qsizetype mNextIndex = 0; // into the set, or into mChosen
    qsizetype mEnd = 0; // the set's size, or mChosen's
    int mEmitted = 0;
    qint64 mWork = 0;
    bool mExhausted = false;
};
} // namespace Calendar::Internal
