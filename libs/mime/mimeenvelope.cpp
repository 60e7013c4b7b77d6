#include "mimeenvelope.h"

#include "mimegmime_p.h"

namespace Mime
{
Envelope parseEnvelope(QByteArrayView raw)
{
    // Only the header block goes to GMime: the body, usually most of the bytes, is neither
    // scanned for boundaries nor copied, which is what makes imports of large folders fast.
    const QByteArrayView headers = raw.first(Internal::headerBlockLength(raw));
    const Internal::GObjectPtr<GMimeMessage> message = Internal::parseMessage(headers);
    return Internal::envelope(message.get());
}
} // namespace Mime
