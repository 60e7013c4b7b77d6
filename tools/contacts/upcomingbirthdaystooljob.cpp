#include "upcomingbirthdaystooljob.h"

#include <countedtext.h>
#include <toolclock.h>

#include <corvel/corvelcontactsummary.h>
#include <corvel/corvelrecursiveitemfetchjob.h>

#include <contacts/addressee.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace
{
// The birthday in that year; one on 29 February is kept on 28 February in common years.
QDate birthdayIn(const QDate &birth, int year)
{
    const QDate date(year, birth.month(), birth.day());
    return date.isValid() ? date : QDate(year, 2, 28);
}

struct Entry
{
    QDate date;
    QString line;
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
    // The store has no date query: every card is read and the window is applied here.
    auto *job = new Corvel::RecursiveItemFetchJob(Corvel::Collection::root(), {Contacts::Addressee::mimeType()}, this);
    job->fetchScope().fetchFullPayload();
    // The window needs a birthday and a name: what the store keeps beside each card, so
    // that the cards themselves are not parsed.
    job->fetchScope().fetchContactSummary();
    runJob(job, tr("Contact fetch failed: %1"), [this](Corvel::RecursiveItemFetchJob *fetch) {
        const QDate today = ToolClock::today();
        const QDate end = today.addDays(mDays);
        QList<Entry> entries;
        const Corvel::Item::List items = fetch->items();
        for (const Corvel::Item &item : items) {
            const auto contact = Corvel::ContactSummary::of(item);
            if (!contact) {
                continue;
            }
            const QDate birth = contact->birthday;
            if (!birth.isValid()) {
                continue;
            }
            QDate next = birthdayIn(birth, today.year());
            if (next < today) {
                next = birthdayIn(birth, today.year() + 1);
            }
            if (next > end) {
                continue;
            }
            QString name = contact->realName;
            if (name.isEmpty()) {
                name = contact->preferredEmail();
            }
            const int age = next.year() - birth.year();
            entries.append({next, u"%1: %2 (turns %3)"_s.arg(next.toString(Qt::ISODate), name, QString::number(age))});
        }
        // Stable, so that contacts of one day keep the store's order from call to call.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry &a, const Entry &b) { return a.date < b.date; });
        QStringList lines;
        lines.reserve(entries.size());
        for (const Entry &entry : std::as_const(entries)) {
            lines.append(entry.line);
        }
        finishWithLines(lines,
                        CountedText::choose(tr("No birthday in the next %n days", nullptr, mDays),
                                            "No birthday in the next %n days", "No birthday in the next day", mDays));
    });
}
