#include "upcomingbirthdaystooljob.h"

#include <countedtext.h>
#include <isodate.h>
#include <toolclock.h>

#include <corvel/corvelcontactsummary.h>
#include <corvel/corvelrecursiveitemfetchjob.h>

#include <contacts/addressee.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace
{
// The day of a birthday in that year: one on 29 February is kept on 28 February in common
// years.
int birthdayIn(int year, int month, int day)
{
    return month == 2 && day == 29 && !QDate::isLeapYear(year) ? 28 : day;
}

// The lines of one answer, written as the store hands out the contacts (on its thread), one
// text per day of the window: every card of the store is looked at, so the dates are worked
// out from their parts, without the calendar conversions of QDate, and the answer is a few
// hundred texts put together rather than thousands of lines sorted.
class BirthdayLines
{
public:
    BirthdayLines(QDate today, int days)
        : mTodayJulian(today.toJulianDay())
        , mByDay(qsizetype(days) + 1)
    {
        today.getDate(&mYear, &mMonth, &mDay);
    }

    void add(const Corvel::ContactSummary &contact)
    {
        if (!contact.birthday.isValid()) {
            return;
        }
        int born = 0;
        int month = 0;
        int birthDay = 0;
        contact.birthday.getDate(&born, &month, &birthDay);
        // This year's birthday, or next year's when this year's has passed.
        int year = mYear;
        int day = birthdayIn(year, month, birthDay);
        if (month < mMonth || (month == mMonth && day < mDay)) {
            ++year;
            day = birthdayIn(year, month, birthDay);
        }
        const qint64 offset = QDate(year, month, day).toJulianDay() - mTodayJulian;
        if (offset >= qint64(mByDay.size())) {
            return;
        }
        // In the store's order (by id) within a day, from call to call.
        QString &lines = mByDay[qsizetype(offset)];
        if (!lines.isEmpty()) {
            lines += u'\n';
        }
        IsoDate::append(lines, year, month, day);
        lines += u": "_s;
        lines += contact.realName.isEmpty() ? contact.preferredEmail() : contact.realName;
        lines += u" (turns "_s;
        lines += QString::number(year - born);
        lines += u')';
    }

    // The lines earliest first; empty when there are none.
    QString text() const
    {
        qsizetype size = 0;
        for (const QString &lines : mByDay) {
            size += lines.size() + 1;
        }
        QString text;
        text.reserve(size);
        for (const QString &lines : mByDay) {
            if (lines.isEmpty()) {
                continue;
            }
            if (!text.isEmpty()) {
                text += u'\n';
            }
            text += lines;
        }
        return text;
    }

private:
    const qint64 mTodayJulian;
    int mYear = 0;
    int mMonth = 0;
    int mDay = 0;
    // Today's first.
    QList<QString> mByDay;
};
} // namespace

UpcomingBirthdaysToolJob::UpcomingBirthdaysToolJob(QObject *parent)
    : ToolJobBase(parent)
{ }

UpcomingBirthdaysToolJob::~UpcomingBirthdaysToolJob() = default;

void UpcomingBirthdaysToolJob::setDays(int days)
{
    mDays = days;
}

bool UpcomingBirthdaysToolJob::canStart()
{
    return ToolJobBase::canStart() && mDays > 0;
}

QString UpcomingBirthdaysToolJob::invalidArgumentsText() const
{
    return tr("Number of days must be a positive integer");
}

void UpcomingBirthdaysToolJob::doStart()
{
    // The store has no date query: every card is looked at and the window is applied here,
    // on what the store keeps beside each card (its birthday and names), so that the cards
    // themselves are not parsed and no item is built.
    auto *job = new Corvel::RecursiveItemFetchJob(Corvel::Collection::root(), {Contacts::Addressee::mimeType()}, this);
    const QDate today = ToolClock::today();
    auto lines = std::make_shared<BirthdayLines>(today, mDays);
    job->setContactSummaryVisitor(
        [lines](Corvel::Item::Id, const Corvel::ContactSummary &contact) { lines->add(contact); });
    runJob(job, tr("Contact fetch failed: %1"), [this, lines](Corvel::RecursiveItemFetchJob *) {
        const QString text = lines->text();
        if (text.isEmpty()) {
            finish(CountedText::choose(tr("No birthday in the next %n days", nullptr, mDays),
                                       "No birthday in the next %n days", "No birthday in the next day", mDays),
                   false);
        } else {
            finish(text, false);
        }
    });
}
