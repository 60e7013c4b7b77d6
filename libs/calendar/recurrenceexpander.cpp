/*
 * Expands a recurrence rule period by period, working on wall-clock keys in seconds. The
 * constructor validates the rule, fills in missing parts from DTSTART, and fixes the anchor of
 * period 0 and the offsets that the periods share. next() then calls fillPeriod() until a period
 * has something left to hand out, and candidate() computes a member from a base and an offset.
 * skipTo() may move the period index forward in between. An invalid rule has no offsets, so next()
 * and skipTo() test mValid before anything else.
 */
#include "recurrenceexpander_p.h"

#include "icalsupport_p.h"

#include <algorithm>

namespace Calendar::Internal
{
namespace
{
constexpr int MaxYear = 9999;

// Reads a BY list up to libical's end marker, dropping duplicates and values out of range; with a
// minimum of 1 this drops 0 as well. The result is sorted because the offsets built from it must
// ascend for the halving search in fillPeriod().
QList<int> readArray(const short *values, int size, int minimum, int maximum, bool allowNegative)
{
    QList<int> result;
    for (int i = 0; i < size && values[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        const int v = values[i];
        if (v < 0 && !allowNegative)
            continue;
        const int magnitude = v < 0 ? -v : v;
        if (magnitude < minimum || magnitude > maximum || result.contains(v))
            continue;
        result.append(v);
    }
    std::sort(result.begin(), result.end());
    return result;
}

int qtWeekday(int icalWeekday)
{
    // libical counts from Sunday = 1, Qt from Monday = 1.
    return icalWeekday == ICAL_SUNDAY_WEEKDAY ? 7 : icalWeekday - 1;
}

// The first day of week 1 of a year: the week (starting on weekStart) that holds January 4,
// so that it has at least four days of the year.
QDate weekOneStart(int year, int weekStart)
{
    const QDate jan4(year, 1, 4);
    // Steps back to the last weekStart on or before 4 January. In 2020 that day was a Saturday
    // (6), so with Monday (1) it goes back 5 days, to 30 December 2019.
    return jan4.addDays(-((jan4.dayOfWeek() - weekStart + 7) % 7));
}

struct WeekInfo
{
    int year;
    int week;
    int weeksInYear;
};

// Days around New Year can belong to the neighbouring week-numbering year, so the year is
// corrected before counting. With weeks from Monday, 1 January 2021 lies before 4 January, the
// start of week 1, and so gives year 2020, week 368 / 7 + 1 = 53, of 53 weeks.
WeekInfo weekInfo(const QDate &day, int weekStart)
{
    int year = day.year();
    QDate start = weekOneStart(year, weekStart);
    if (day < start) {
        --year;
        start = weekOneStart(year, weekStart);
    } else {
        const QDate nextStart = weekOneStart(year + 1, weekStart);
        if (day >= nextStart) {
            ++year;
            start = nextStart;
        }
    }
    const int weeks = int(start.daysTo(weekOneStart(year + 1, weekStart)) / 7);
    return {year, int(start.daysTo(day) / 7) + 1, weeks};
}

// How many empty periods in a row end the expansion: long enough for the rarest real patterns
// (a leap day on a given weekday recurs every 28 years), short enough that an impossible rule
// (the 30th of February) gives up quickly.
int maxEmptyPeriods(icalrecurrencetype_frequency frequency)
{
    switch (frequency) {
    case ICAL_YEARLY_RECURRENCE:
        // The limits count periods, not years, so with an INTERVAL they span more time. 400 yearly
        // periods cover a full cycle of the Gregorian calendar.
        return 400;
    case ICAL_MONTHLY_RECURRENCE:
        return 400 * 12;
    case ICAL_WEEKLY_RECURRENCE:
        return 60 * 53;
    case ICAL_DAILY_RECURRENCE:
        return 30 * 366;
    default:
        return 200000;
    }
}
} // namespace

RecurrenceExpander::RecurrenceExpander(const icalrecurrencetype &rule, const WallTime &dtStart, bool dateOnly)
    : mDateOnly(dateOnly)
    , mFrequency(rule.freq)
    , mInterval(qMax(1, int(rule.interval)))
    , mCount(qMax(0, rule.count))
    , mStart(dateOnly ? WallTime{dtStart.date, 0} : dtStart)
{
    if (mFrequency < ICAL_SECONDLY_RECURRENCE || mFrequency > ICAL_YEARLY_RECURRENCE || !mStart.isValid())
        return;
    if (rule.rscale && qstricmp(rule.rscale, "GREGORIAN") != 0) {
        qCInfo(lcCalendar) << "Recurrence rule with RSCALE" << rule.rscale << "not expanded";
        return;
    }
    mValid = true;
    mWeekStart = rule.week_start == ICAL_NO_WEEKDAY ? 1 : qtWeekday(rule.week_start);

    mBySecond = readArray(rule.by_second, ICAL_BY_SECOND_SIZE, 0, 59, false);
    mByMinute = readArray(rule.by_minute, ICAL_BY_MINUTE_SIZE, 0, 59, false);
    mByHour = readArray(rule.by_hour, ICAL_BY_HOUR_SIZE, 0, 23, false);
    mByMonthDay = readArray(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE, 1, 31, true);
    mByYearDay = readArray(rule.by_year_day, ICAL_BY_YEARDAY_SIZE, 1, 366, true);
    mByWeekNo = readArray(rule.by_week_no, ICAL_BY_WEEKNO_SIZE, 1, 53, true);
    mBySetPos = readArray(rule.by_set_pos, ICAL_BY_SETPOS_SIZE, 1, 366 * 86400, true);
    for (int i = 0; i < ICAL_BY_MONTH_SIZE && rule.by_month[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        const int month = icalrecurrencetype_month_month(rule.by_month[i]);
        if (month >= 1 && month <= 12 && !mByMonth.contains(month))
            mByMonth.append(month);
    }
    for (int i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        const int weekday = icalrecurrencetype_day_day_of_week(rule.by_day[i]);
        if (weekday < ICAL_SUNDAY_WEEKDAY || weekday > ICAL_SATURDAY_WEEKDAY)
            continue;
        const WeekdaySpec spec{qtWeekday(weekday), icalrecurrencetype_day_position(rule.by_day[i])};
        const bool known = std::any_of(mByDay.cbegin(), mByDay.cend(), [&](const WeekdaySpec &s) {
            return s.weekday == spec.weekday && s.ordinal == spec.ordinal;
        });
        if (!known)
            mByDay.append(spec);
    }

    // Week numbers only mean something in a yearly rule.
    if (mFrequency != ICAL_YEARLY_RECURRENCE)
        mByWeekNo.clear();
    // A date-only DTSTART has no time of day to expand.
    if (mDateOnly) {
        mBySecond.clear();
        mByMinute.clear();
        mByHour.clear();
    }

    // The parts a rule leaves out come from DTSTART.
    const QDate startDay = mStart.date;
    // BYWEEKNO was cleared above for other frequencies, so a monthly rule with nothing else still
    // gets DTSTART's day here. A yearly rule from 29 February without BYMONTH becomes month 2, day
    // 29, and so skips common years; a monthly rule from the 31st skips short months. Daily and
    // finer rules get no default, since their periods already fix the day.
    if (mByWeekNo.isEmpty() && mByYearDay.isEmpty() && mByMonthDay.isEmpty() && mByDay.isEmpty()) {
        if (mFrequency == ICAL_YEARLY_RECURRENCE) {
            if (mByMonth.isEmpty())
                mByMonth = {startDay.month()};
            mByMonthDay = {startDay.day()};
        } else if (mFrequency == ICAL_MONTHLY_RECURRENCE) {
            mByMonthDay = {startDay.day()};
        } else if (mFrequency == ICAL_WEEKLY_RECURRENCE) {
            mByDay = {{startDay.dayOfWeek(), 0}};
        }
    } else if (mFrequency == ICAL_YEARLY_RECURRENCE && !mByWeekNo.isEmpty() && mByYearDay.isEmpty() &&
               mByMonthDay.isEmpty() && mByDay.isEmpty()) {
        // A week number alone means DTSTART's weekday in that week.
        mByDay = {{startDay.dayOfWeek(), 0}};
    } else if (mFrequency == ICAL_YEARLY_RECURRENCE && !mByMonthDay.isEmpty() && mByMonth.isEmpty() &&
               mByWeekNo.isEmpty() && mByYearDay.isEmpty()) {
        // A day of the month in a yearly rule is a day of DTSTART's month.
        mByMonth = {startDay.month()};
    }

    // Period 0 is the one that holds DTSTART and may begin before it; fillPeriod() drops the
    // earlier times. With weeks from Monday, a Wednesday DTSTART gives (3 - 1 + 7) % 7 = 2 days
    // back.
    switch (mFrequency) {
    case ICAL_YEARLY_RECURRENCE:
        mStartYear = mByWeekNo.isEmpty() ? startDay.year() : weekInfo(startDay, mWeekStart).year;
        break;
    case ICAL_MONTHLY_RECURRENCE:
        mStartYear = startDay.year() * 12 + startDay.month() - 1; // a month index
        break;
    case ICAL_WEEKLY_RECURRENCE:
        mStartDay = startDay.addDays(-((startDay.dayOfWeek() - mWeekStart + 7) % 7));
        break;
    case ICAL_DAILY_RECURRENCE:
        mStartDay = startDay;
        break;
    case ICAL_HOURLY_RECURRENCE:
        // Cut to the full hour, since minutes and seconds come back through mOffsets: without
        // BYMINUTE and BYSECOND, 09:20:10 gives a base of 09:00:00 and an offset of 20 * 60 + 10 =
        // 1210.
        mBase = mStart.key() - mStart.seconds % 3600;
        break;
    case ICAL_MINUTELY_RECURRENCE:
        mBase = mStart.key() - mStart.seconds % 60;
        break;
    default:
        mBase = mStart.key();
        break;
    }

    // What a period adds to each of its bases.
    const QList<int> minutes = mByMinute.isEmpty() ? QList<int>{(mStart.seconds / 60) % 60} : mByMinute;
    const QList<int> seconds = mBySecond.isEmpty() ? QList<int>{mStart.seconds % 60} : mBySecond;
    switch (mFrequency) {
    case ICAL_SECONDLY_RECURRENCE:
        mOffsets = {0};
        break;
    case ICAL_MINUTELY_RECURRENCE:
        mOffsets = seconds;
        break;
    case ICAL_HOURLY_RECURRENCE:
        for (int m : minutes)
            for (int s : seconds)
                mOffsets.append(m * 60 + s);
        break;
    default:
        mOffsets = timesOfDay();
        break;
    }
}

qint64 RecurrenceExpander::subDailyStep() const
{
    switch (mFrequency) {
    case ICAL_HOURLY_RECURRENCE:
        return 3600LL * mInterval;
    case ICAL_MINUTELY_RECURRENCE:
        return 60LL * mInterval;
    default:
        return mInterval;
    }
}

bool RecurrenceExpander::weekdayMatches(const QDate &day) const
{
    // Ordinals ("the second Monday") count within the month, or within the year for a yearly
    // rule without BYMONTH; other frequencies have no such span and ignore them.
    const bool inMonth =
        mFrequency == ICAL_MONTHLY_RECURRENCE || (mFrequency == ICAL_YEARLY_RECURRENCE && !mByMonth.isEmpty());
    const bool inYear = mFrequency == ICAL_YEARLY_RECURRENCE && mByMonth.isEmpty() && mByWeekNo.isEmpty();
    for (const WeekdaySpec &spec : mByDay) {
        if (spec.weekday != day.dayOfWeek())
            continue;
        if (spec.ordinal == 0 || (!inMonth && !inYear))
            return true;
        const int position = inMonth ? day.day() : day.dayOfYear();
        const int length = inMonth ? day.daysInMonth() : day.daysInYear();
        // Both counts go in steps of seven days: the 25th of a 31-day month is number 24 / 7 + 1 =
        // 4 from the start and -(6 / 7 + 1) = -1 from the end, so it is both the fourth and the
        // last of its weekday.
        const int fromStart = (position - 1) / 7 + 1;
        const int fromEnd = -((length - position) / 7 + 1);
        if (spec.ordinal == fromStart || spec.ordinal == fromEnd)
            return true;
    }
    return false;
}

// Each BY part that is set must accept the day; an empty one accepts any. periodDays() filters the
// days of a period with it, and fillPeriod() tests the day of a sub-daily time.
bool RecurrenceExpander::dayMatches(const QDate &day) const
{
    if (!mByMonth.isEmpty() && !mByMonth.contains(day.month()))
        return false;
    if (!mByWeekNo.isEmpty()) {
        const WeekInfo info = weekInfo(day, mWeekStart);
        // Negative values count from the end: the last week, 53 of 53, is also 53 - 53 - 1 = -1.
        // Year days and month days below work the same way.
        if (!mByWeekNo.contains(info.week) && !mByWeekNo.contains(info.week - info.weeksInYear - 1))
            return false;
    }
    if (!mByYearDay.isEmpty()) {
        const int doy = day.dayOfYear();
        if (!mByYearDay.contains(doy) && !mByYearDay.contains(doy - day.daysInYear() - 1))
            return false;
    }
    if (!mByMonthDay.isEmpty()) {
        const int dom = day.day();
        if (!mByMonthDay.contains(dom) && !mByMonthDay.contains(dom - day.daysInMonth() - 1))
            return false;
    }
    if (!mByDay.isEmpty() && !weekdayMatches(day))
        return false;
    return true;
}

// Walks the period day by day and keeps the days that match, in ascending order. The list is empty
// when nothing matches and also when a yearly or monthly period lies past MaxYear; fillPeriod()
// tells the two apart.
QList<QDate> RecurrenceExpander::periodDays(qint64 period) const
{
    QDate first, last;
    switch (mFrequency) {
    case ICAL_YEARLY_RECURRENCE: {
        const qint64 year = mStartYear + period * mInterval;
        if (year > MaxYear)
            return {};
        if (mByWeekNo.isEmpty()) {
            first = QDate(int(year), 1, 1);
            last = QDate(int(year), 12, 31);
        } else {
            first = weekOneStart(int(year), mWeekStart);
            last = weekOneStart(int(year) + 1, mWeekStart).addDays(-1);
        }
        break;
    }
    case ICAL_MONTHLY_RECURRENCE: {
        // mStartYear holds a month index here: March 2024 is 2024 * 12 + 2 = 24290, which splits
        // into 24290 / 12 = 2024 and 24290 % 12 + 1 = 3.
        const qint64 month = mStartYear + period * mInterval;
        if (month / 12 > MaxYear)
            return {};
        first = QDate(int(month / 12), int(month % 12) + 1, 1);
        last = first.addDays(first.daysInMonth() - 1);
        break;
    }
    case ICAL_WEEKLY_RECURRENCE:
        first = mStartDay.addDays(7 * period * mInterval);
        last = first.addDays(6);
        break;
    default:
        first = last = mStartDay.addDays(period * mInterval);
        break;
    }
    QList<QDate> days;
    for (QDate day = first; day.isValid() && day <= last; day = day.addDays(1)) {
        if (dayMatches(day))
            days.append(day);
    }
    return days;
}

// The nested loops over sorted lists give ascending times: hours 9 and 17 with minutes 0 and 30
// and second 0 give 32400, 34200, 61200 and 63000.
QList<int> RecurrenceExpander::timesOfDay() const
{
    if (mDateOnly)
        return {0};
    const QList<int> hours = mByHour.isEmpty() ? QList<int>{mStart.seconds / 3600} : mByHour;
    const QList<int> minutes = mByMinute.isEmpty() ? QList<int>{(mStart.seconds / 60) % 60} : mByMinute;
    const QList<int> seconds = mBySecond.isEmpty() ? QList<int>{mStart.seconds % 60} : mBySecond;
    QList<int> times;
    times.reserve(hours.size() * minutes.size() * seconds.size());
    for (int h : hours)
        for (int m : minutes)
            for (int s : seconds)
                times.append(h * 3600 + m * 60 + s);
    return times;
}

// Builds the set of period mPeriod and moves mPeriod on. Leaving with mNextIndex and mEnd both 0
// means that the period has nothing to hand out, and next() asks for another unless the rule is
// exhausted.
void RecurrenceExpander::fillPeriod()
{
    ++mWork;
    mBases.clear();
    mChosen.clear();
    mUseChosen = false;
    mNextIndex = 0;
    mEnd = 0;

    if (mFrequency >= ICAL_DAILY_RECURRENCE) {
        const QList<QDate> days = periodDays(mPeriod);
        if (!days.isEmpty()) {
            mBases.reserve(days.size());
            for (const QDate &day : days)
                mBases.append(WallTime{day, 0}.key());
        } else if (mFrequency == ICAL_YEARLY_RECURRENCE && mStartYear + mPeriod * mInterval > MaxYear) {
            // An empty list is normal for a year without a match; only passing MaxYear ends the
            // rule.
            mExhausted = true;
        } else if (mFrequency == ICAL_MONTHLY_RECURRENCE && (mStartYear + mPeriod * mInterval) / 12 > MaxYear) {
            mExhausted = true;
        }
        ++mPeriod;
    } else {
        const qint64 step = subDailyStep();
        const qint64 key = mBase + mPeriod * step;
        const WallTime wall = WallTime::fromKey(key);
        if (wall.date.year() > MaxYear) {
            mExhausted = true;
            return;
        }
        const int hour = wall.seconds / 3600;
        const int minute = (wall.seconds / 60) % 60;
        const int second = wall.seconds % 60;
        // On a miss, jump to the first period that can match again rather than stepping
        // through every second of a day that the rule excludes.
        qint64 nextStart = 0;
        // Only parts as coarse as the frequency or coarser are tested here; finer ones are already
        // in mOffsets. An hourly rule thus skips the BYMINUTE test.
        if (!dayMatches(wall.date))
            nextStart = WallTime{wall.date.addDays(1), 0}.key();
        else if (!mByHour.isEmpty() && !mByHour.contains(hour))
            nextStart = key - wall.seconds % 3600 + 3600;
        else if (mFrequency != ICAL_HOURLY_RECURRENCE && !mByMinute.isEmpty() && !mByMinute.contains(minute))
            nextStart = key - wall.seconds % 60 + 60;
        else if (mFrequency == ICAL_SECONDLY_RECURRENCE && !mBySecond.isEmpty() && !mBySecond.contains(second))
            nextStart = key + 1;

        if (nextStart) {
            // Rounded up to a whole step so that the INTERVAL grid is kept: every 7 hours from
            // midnight, with the next day wanted, gives (86400 + 25199) / 25200 = 4, which is
            // 04:00 the next day.
            const qint64 periods = (nextStart - mBase + step - 1) / step;
            mPeriod = qMax(mPeriod + 1, periods);
            return;
        }
        mBases.append(key);
        ++mPeriod;
    }
    if (mBases.isEmpty())
        return;

    const qint64 startKey = mStart.key();
    const qsizetype size = mBases.size() * mOffsets.size();
    if (!mBySetPos.isEmpty()) {
        for (int pos : std::as_const(mBySetPos)) {
            // Positions count in the whole set, including times before DTSTART, which are dropped
            // only afterwards. In a set of 5, position 5 gives index 4 and so does -1, hence the
            // unique() below.
            const qsizetype index = pos > 0 ? pos - 1 : size + pos;
            if (index >= 0 && index < size && candidate(index) >= startKey)
                mChosen.append(index);
        }
        std::sort(mChosen.begin(), mChosen.end());
        mChosen.erase(std::unique(mChosen.begin(), mChosen.end()), mChosen.end());
        mUseChosen = true;
        mEnd = mChosen.size();
        return;
    }
    // The set is in order: the first member from DTSTART on is found by halving.
    qsizetype low = 0;
    qsizetype high = size;
    while (low < high) {
        const qsizetype middle = low + (high - low) / 2;
        if (candidate(middle) < startKey)
            low = middle + 1;
        else
            high = middle;
    }
    mNextIndex = low;
    mEnd = size;
}

// Aims one period short of `from`, so next() can still return times before it and the caller must
// expect them. A daily rule with interval 3 and 20 days to go gives 20 / 3 - 1 = 5, which starts
// on day 15. The index only moves forward.
void RecurrenceExpander::skipTo(const WallTime &from)
{
    if (!mValid || mCount > 0 || !from.isValid())
        return;
    qint64 target = 0;
    switch (mFrequency) {
    case ICAL_YEARLY_RECURRENCE:
        target = (from.date.year() - mStartYear) / mInterval - 1;
        break;
    case ICAL_MONTHLY_RECURRENCE:
        target = (from.date.year() * 12 + from.date.month() - 1 - mStartYear) / mInterval - 1;
        break;
    case ICAL_WEEKLY_RECURRENCE:
        target = mStartDay.daysTo(from.date) / 7 / mInterval - 1;
        break;
    case ICAL_DAILY_RECURRENCE:
        target = mStartDay.daysTo(from.date) / mInterval - 1;
        break;
    default:
        target = (from.key() - mBase) / subDailyStep() - 1;
        break;
    }
    if (target > mPeriod) {
        mPeriod = target;
        mBases.clear();
        mChosen.clear();
        mNextIndex = mEnd = 0;
    }
}

std::optional<WallTime> RecurrenceExpander::next()
{
    if (!mValid)
        return std::nullopt;
    // Counted per call, so a long gap is allowed again after each instance. A sub-daily jump
    // counts as one period however far it goes.
    int empty = 0;
    const int maxEmpty = maxEmptyPeriods(mFrequency);
    while (mNextIndex >= mEnd) {
        if (mExhausted || (mCount > 0 && mEmitted >= mCount))
            return std::nullopt;
        fillPeriod();
        if (mNextIndex >= mEnd && ++empty > maxEmpty) {
            mExhausted = true;
            return std::nullopt;
        }
    }
    // The loop tests COUNT only when a set is used up, so this stops within one: COUNT=3 on a
    // weekly rule with five days ends after the third.
    if (mCount > 0 && mEmitted >= mCount)
        return std::nullopt;
    ++mEmitted;
    ++mWork;
    const qsizetype index = mUseChosen ? mChosen.at(mNextIndex) : mNextIndex;
    ++mNextIndex;
    return WallTime::fromKey(candidate(index));
}
} // namespace Calendar::Internal
