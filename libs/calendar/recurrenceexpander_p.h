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
    QList<qint64> mBuffer; // keys of the current period not yet handed out
    qsizetype mBufferPos = 0;
    int mEmitted = 0;
    bool mExhausted = false;
};
} // namespace Calendar::Internal
