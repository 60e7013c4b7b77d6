#include "upcomingbirthdaystooljob.h"

#include <countedtext.h>
#include <isodate.h>
#include <toolclock.h>

#include <corvel/corvelcontactsummary.h>
#include <corvel/corvelrecursiveitemfetchjob.h>

#include <contacts/addressee.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace
{
// The day of a birthday in that year: one on 29 February is kept on 28 February in common
// years.
int birthdayIn(int year, int month, int day)
{
    return month == 2 && day == 29 && !QDate::isLeapYear(year) ? 28 : day;
}

// A date as one number that sorts as the date does.
constexpr qint64 dayKey(int year, int month, int day)
{
    return (qint64(year) * 16 + month) * 32 + day;
}

// The lines of one answer, written as the store hands out the contacts (on its thread) into
// one text, each found again by its place in it: every card of the store is looked at, so
// the dates are worked out from their parts, without the calendar conversions of QDate.
class BirthdayLines
{
public:
    BirthdayLines(QDate today, QDate end)
    {
        today.getDate(&mYear, &mMonth, &mDay);
        int year = 0;
        int month = 0;
        int day = 0;
        end.getDate(&year, &month, &day);
        mEnd = dayKey(year, month, day);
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
        const qint64 key = dayKey(year, month, day);
        if (key > mEnd) {
            return;
        }
        const qsizetype from = mLines.size();
        IsoDate::append(mLines, year, month, day);
        mLines += u": "_s;
        mLines += contact.realName.isEmpty() ? contact.preferredEmail() : contact.realName;
        mLines += u" (turns "_s;
        mLines += QString::number(year - born);
        mLines += u')';
        mEntries.push_back({key, from, mLines.size() - from});
    }

    bool isEmpty() const { return mEntries.empty(); }

    // The lines earliest first; stable, so that contacts of one day keep the store's order
    // (by id) from call to call.
    QString text()
    {
        std::stable_sort(mEntries.begin(), mEntries.end(),
                         [](const Entry &a, const Entry &b) { return a.day < b.day; });
        QString text;
        text.reserve(mLines.size() + qsizetype(mEntries.size()));
        for (const Entry &entry : mEntries) {
            if (!text.isEmpty()) {
                text += u'\n';
            }
            text += QStringView(mLines).sliced(entry.from, entry.size);
        }
        return text;
    }

private:
    struct Entry
    {
        qint64 day;
        qsizetype from;
        qsizetype size;
    };

    int mYear = 0;
    int mMonth = 0;
    int mDay = 0;
    qint64 mEnd = 0;
    QString mLines;
    std::vector<Entry> mEntries;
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
    auto lines = std::make_shared<BirthdayLines>(today, today.addDays(mDays));
    job->setContactSummaryVisitor(
        [lines](Corvel::Item::Id, const Corvel::ContactSummary &contact) { lines->add(contact); });
    runJob(job, tr("Contact fetch failed: %1"), [this, lines](Corvel::RecursiveItemFetchJob *) {
        if (lines->isEmpty()) {
            finish(CountedText::choose(tr("No birthday in the next %n days", nullptr, mDays),
                                       "No birthday in the next %n days", "No birthday in the next day", mDays),
                   false);
        } else {
            finish(lines->text(), false);
        }
    });
}
