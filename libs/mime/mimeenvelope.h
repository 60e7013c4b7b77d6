#pragma once

#include "mimemailbox.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

namespace Mime
{
// The header fields a mail store indexes and lists, as plain values (free to cross threads).
struct Envelope
{
    QString subject; // decoded, white space runs as one blank; empty when absent
    QList<Mailbox> from;
    QList<Mailbox> to;
    QList<Mailbox> cc;
    QList<Mailbox> bcc;
    QDateTime date; // invalid when the Date header is missing or unreadable
    QByteArray messageId; // without angle brackets; empty when absent
    QByteArray inReplyTo; // the first message id of In-Reply-To
    QList<QByteArray> references;
};

// Reads the envelope from the header block of a raw message only, without parsing the body:
// the fast path for importing and indexing. Never fails; missing or broken fields stay empty.
Envelope parseEnvelope(QByteArrayView raw);
} // namespace Mime
