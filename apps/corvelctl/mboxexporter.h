#pragma once

#include "exporter.h"

#include <QByteArray>
#include <QDateTime>

namespace CorvelCtl
{
// A mail folder as one mbox file, in the mboxrd dialect: a line of a mail that starts with
// "From ", after any number of '>', gets one more '>' in front, so that a reader can undo
// the quoting exactly. The flags go into Status and X-Status headers (replacing any the mail
// carried), the other bytes of each mail are the stored ones, except for a "From " line of
// an earlier mbox file that a stored mail may begin with: the new one takes its place.
class MboxExporter : public Exporter
{
public:
    QString formatName() const override;
    QStringList contentMimeTypes() const override;
    ExportResult exportCollection(const Corvel::Collection &collection, QIODevice &out) override;

    // The "From " line of a mail (without its line end): the sender's address and the time
    // in the traditional asctime form, in UTC.
    static QByteArray separatorLine(const QByteArray &raw, const QDateTime &fallbackTime);
    // The mail quoted for mboxrd.
    static QByteArray quoted(const QByteArray &raw);
};
} // namespace CorvelCtl
