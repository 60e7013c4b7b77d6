#pragma once

#include "exporter.h"

#include <corvel/corvelitem.h>

#include <QByteArray>
#include <QString>

#include <functional>

namespace CorvelCtl
{
// Walks the mails of one collection in id order, their payloads read in batches so that a
// large folder is never held in memory at once. `write` gets each mail with its raw bytes and
// returns false (with errorText set) to stop. Items that are no mails are counted as skipped.
ExportResult forEachStoredMail(const Corvel::Collection &collection,
                               const std::function<bool(const Corvel::Item &item, QString *errorText)> &write);

// Inserts header lines (each without its line end) at the end of the mail's header block,
// with the mail's own line ends, after removing every header of the names given (compared
// without regard to case); the rest of the bytes stay as they are.
QByteArray withHeaders(const QByteArray &raw, const QList<QByteArray> &replacedNames, const QList<QByteArray> &lines);
} // namespace CorvelCtl
