#include "searchmailtooljob.h"

#include <isodate.h>

#include <corvel/corvelitemsearchjob.h>
#include <corvel/corvelsearchterm.h>

#include <mime/mimeheaderblock.h>
#include <mime/mimemessage.h>

#include <QDateTime>
#include <QList>

#include <algorithm>
#include <ctime>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

namespace
{
using Field = Corvel::EmailSearchTerm::EmailSearchField;

QList<Field> termFields(SearchMailToolJob::MailSearchField field)
{
    switch (field) {
    case SearchMailToolJob::MailSearchField::All:
        break;
    case SearchMailToolJob::MailSearchField::Subject:
        return {Field::Subject};
    case SearchMailToolJob::MailSearchField::From:
        return {Field::HeaderFrom};
    case SearchMailToolJob::MailSearchField::To:
        // Whoever a mail went to, openly or as a copy.
        return {Field::HeaderTo, Field::HeaderCC};
    case SearchMailToolJob::MailSearchField::Body:
        return {Field::Body};
    }
    return {Field::Subject, Field::HeaderFrom, Field::HeaderTo, Field::HeaderCC, Field::Body};
}

// The date as QDateTime::toLocalTime().toString(Qt::ISODate) writes it ("2025-03-04T09:15:00"),
// for a small part of the cost: Qt calls tzset() for every conversion, which without TZ in
// the environment reads /etc/localtime's status again each time, and its conversion and
// formatting take some microseconds more. Within 32-bit time Qt reads the local time from
// the C library's localtime_r as this does; outside it, Qt's own rules stay. The caller
// runs tzset() once beforehand, so that a changed zone is seen.
QString localIsoDateTime(const QDateTime &date)
{
    const qint64 seconds = date.toSecsSinceEpoch();
    if (seconds < 0 || seconds > std::numeric_limits<qint32>::max()) {
        return date.toLocalTime().toString(Qt::ISODate);
    }
    const time_t time = time_t(seconds);
    tm local = {};
    // A leap second (zones that count them) is left to Qt, which has no 60th second.
    if (!localtime_r(&time, &local) || local.tm_sec > 59) {
        return date.toLocalTime().toString(Qt::ISODate);
    }
    QString text;
    text.reserve(19);
    IsoDate::append(text, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    text += u'T';
    IsoDate::appendTime(text, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

// A mail's block and the date it is sorted by (null without a readable Date header).
struct MailBlock
{
    QDateTime date;
    QString text;
};

MailBlock mailBlock(const Corvel::Item &item, const Mime::HeaderBlock &headers)
{
    MailBlock block;
    QStringList lines;
    const QString subject = headers.subject();
    lines.append(subject.isEmpty() ? SearchMailToolJob::tr("(No subject)") : subject);
    for (const auto &[name, label] : {std::pair{"From", u"From: "_s}, {"To", u"To: "_s}, {"Cc", u"Cc: "_s}}) {
        const QString value = headers.header(name);
        if (!value.isEmpty()) {
            lines.append(label + value);
        }
    }
    // A Date header that does not read as a date gives no line and sorts like a mail
    // without one: a "Date: " with nothing after it would tell the reader nothing.
    const QDateTime date = headers.date();
    if (date.isValid()) {
        block.date = date;
        lines.append(u"Date: "_s + localIsoDateTime(date));
    }
    const Corvel::Collection folder = item.parentCollection();
    if (!folder.displayName().isEmpty()) {
        lines.append(u"Folder: %1 (folder_id: %2)"_s.arg(folder.displayName(), QString::number(folder.id())));
    }
    lines.append(u"Id: "_s + QString::number(item.id()));
    block.text = lines.join(u"\n  "_s);
    return block;
}
} // namespace

SearchMailToolJob::SearchMailToolJob(QObject *parent)
    : ToolJobBase(parent)
{ }

SearchMailToolJob::~SearchMailToolJob() = default;

void SearchMailToolJob::setQuery(const QString &query)
{
    mQuery = query;
}

void SearchMailToolJob::setField(MailSearchField field)
{
    mField = field;
}

void SearchMailToolJob::setLimit(int limit)
{
    mLimit = limit;
}

bool SearchMailToolJob::canStart()
{
    return ToolJobBase::canStart() && !mQuery.isEmpty() && mLimit > 0;
}

QString SearchMailToolJob::invalidArgumentsText() const
{
    return tr("Search string must be a non-empty string");
}

void SearchMailToolJob::doStart()
{
    Corvel::SearchQuery query(Corvel::SearchTerm::Relation::Or);
    const QList<Field> fields = termFields(mField);
    for (const Field field : fields) {
        query.addTerm(Corvel::EmailSearchTerm(field, mQuery, Corvel::SearchTerm::Condition::Contains));
    }
    // The store returns the newest matches of all folders, so that "most recent first"
    // holds over the whole store and not over whatever subset came first.
    query.setLimit(mLimit);

    auto *job = new Corvel::ItemSearchJob(query, this);
    job->setMimeTypes({QString::fromLatin1(Mime::Message::mimeType())});
    // The header block is all a block shows; the body stays in the store.
    job->fetchScope().fetchPayloadPart(Corvel::MessagePart::Envelope);
    job->fetchScope().setAncestorRetrieval(Corvel::ItemFetchScope::AncestorRetrieval::Parent);
    runJob(job, tr("Mail search failed: %1"), [this](Corvel::ItemSearchJob *search) {
        tzset();
        QList<MailBlock> blocks;
        const Corvel::Item::List items = search->items();
        blocks.reserve(items.size());
        // A block shows a few header fields, so only the header block is read, not a whole
        // message. The parsed headers are kept until the answer is out: freeing them costs
        // about a third of reading them, which the client need not wait for.
        Mime::HeaderBlockReader reader;
        QList<Mime::HeaderBlock> headers;
        headers.reserve(items.size());
        for (const Corvel::Item &item : items) {
            // An item whose payload is gone is skipped, never fatal.
            if (item.hasPayload<Mime::Message>()) {
                headers.append(reader.read(item.payloadData()));
                blocks.append(mailBlock(item, headers.constLast()));
            }
        }
        // Latest first; a null date sorts before every valid one, so undated mails come
        // last. Stable, so that mails of one date keep the store's order.
        std::stable_sort(blocks.begin(), blocks.end(),
                         [](const MailBlock &a, const MailBlock &b) { return b.date < a.date; });
        if (blocks.size() > mLimit) {
            blocks.resize(mLimit);
        }
        QStringList texts;
        texts.reserve(blocks.size());
        for (const MailBlock &block : std::as_const(blocks)) {
            texts.append(block.text);
        }
        finishWithLines(texts, tr("No mail found for \"%1\"").arg(mQuery));
    });
}
