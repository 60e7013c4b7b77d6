#include "mailexport.h"

#include "ctlstore.h"

#include <corvel/corvelitemfetchjob.h>

#include <mime/mimemessage.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace CorvelCtl
{
namespace
{
// Payloads read per store job: large enough that the round trips do not count, small enough
// that a folder of large mails stays far below the memory of a desktop.
constexpr qsizetype BatchSize = 500;
} // namespace

ExportResult forEachStoredMail(const Corvel::Collection &collection,
                               const std::function<bool(const Corvel::Item &item, QString *errorText)> &write)
{
    ExportResult result;
    const QString mailType = QString::fromLatin1(Mime::Message::mimeType());
    QList<Corvel::Item::Id> ids;
    auto *list = new Corvel::ItemFetchJob(collection);
    JobOutcome outcome = waitForJob(list, [&](Corvel::ItemFetchJob *fetch) {
        for (const Corvel::Item &item : fetch->items()) {
            if (item.mimeType() == mailType) {
                ids.append(item.id());
            } else {
                ++result.skipped;
            }
        }
    });
    if (!outcome.ok()) {
        result.ok = false;
        result.errorText = outcome.errorText;
        return result;
    }
    std::sort(ids.begin(), ids.end());
    for (qsizetype start = 0; start < ids.size(); start += BatchSize) {
        Corvel::Item::List items;
        auto *fetch = new Corvel::ItemFetchJob(ids.mid(start, BatchSize));
        fetch->fetchScope().fetchFullPayload();
        outcome = waitForJob(fetch, [&](Corvel::ItemFetchJob *job) { items = job->items(); });
        if (!outcome.ok()) {
            result.ok = false;
            result.errorText = outcome.errorText;
            return result;
        }
        // A mail deleted by another program since the listing is simply no longer there.
        for (const Corvel::Item &item : std::as_const(items)) {
            if (!write(item, &result.errorText)) {
                result.ok = false;
                return result;
            }
            ++result.exported;
        }
    }
    return result;
}

QByteArray withHeaders(const QByteArray &raw, const QList<QByteArray> &replacedNames, const QList<QByteArray> &lines)
{
    // The header block ends at the first empty line; a mail without one is all header.
    qsizetype end = raw.size();
    qsizetype pos = 0;
    QByteArray lineEnd = "\n";
    bool lineEndKnown = false;
    QByteArray out;
    out.reserve(raw.size() + 64);
    bool dropping = false;
    while (pos < raw.size()) {
        const qsizetype newline = raw.indexOf('\n', pos);
        const qsizetype next = newline < 0 ? raw.size() : newline + 1;
        const QByteArrayView line = QByteArrayView(raw).sliced(pos, next - pos);
        if (!lineEndKnown && newline >= 0) {
            lineEnd = newline > 0 && raw.at(newline - 1) == '\r' ? "\r\n" : "\n";
            lineEndKnown = true;
        }
        if (line == "\n" || line == "\r\n") {
            end = pos;
            break;
        }
        // A continuation line belongs to the header before it.
        const bool continuation = line.startsWith(' ') || line.startsWith('\t');
        if (!continuation) {
            const qsizetype colon = line.indexOf(':');
            const QByteArrayView name = colon > 0 ? line.first(colon).trimmed() : QByteArrayView();
            dropping = std::any_of(replacedNames.cbegin(), replacedNames.cend(), [&](const QByteArray &replaced) {
                return name.compare(replaced, Qt::CaseInsensitive) == 0;
            });
        }
        if (!dropping) {
            out.append(line);
        }
        pos = next;
    }
    if (!out.isEmpty() && !out.endsWith('\n')) {
        out.append(lineEnd);
    }
    for (const QByteArray &line : lines) {
        out.append(line).append(lineEnd);
    }
    out.append(QByteArrayView(raw).sliced(end));
    return out;
}
} // namespace CorvelCtl
