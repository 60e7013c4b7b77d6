#include "corvelitem.h"
#include "corvelmimetypes_p.h"

#include <calendar/event.h>
#include <calendar/incidencecache.h>
#include <calendar/journal.h>
#include <calendar/todo.h>

namespace Corvel
{
namespace
{
// Calendar payloads are not kept parsed with the item, unlike cards: the process-wide
// IncidenceCache keeps them, across fetches (the calendar tools read every event at every
// call), and every read returns an incidence of its own. So a reader may tag or change what
// it got without copying it first, and the item never holds a second parse.
bool holdsIncidence(const Item &item)
{
    return MimeTypes::isIncidence(item.mimeType()) && item.hasPayload();
}

Calendar::Incidence readIncidence(const Item &item)
{
    if (!holdsIncidence(item)) {
        return {};
    }
    return Calendar::IncidenceCache::instance().incidence(item.id(), item.payloadData());
}

bool readType(const Item &item, Calendar::IncidenceType *type)
{
    return holdsIncidence(item) && Calendar::IncidenceCache::instance().type(item.id(), item.payloadData(), type);
}

void storeIncidence(Item &item, const Calendar::Incidence &incidence)
{
    if (item.mimeType().isEmpty() && !incidence.isNull()) {
        item.setMimeType(incidence.mimeType());
    }
    item.setPayloadData(incidence.toPayload());
}

bool hasKind(const Item &item, Calendar::IncidenceType type)
{
    Calendar::IncidenceType found;
    return readType(item, &found) && found == type;
}
} // namespace

bool PayloadTraits<Calendar::Incidence>::hasPayload(const Item &item)
{
    return readType(item, nullptr);
}

Calendar::Incidence PayloadTraits<Calendar::Incidence>::payload(const Item &item)
{
    return readIncidence(item);
}

void PayloadTraits<Calendar::Incidence>::setPayload(Item &item, const Calendar::Incidence &value)
{
    storeIncidence(item, value);
}

bool PayloadTraits<Calendar::Event>::hasPayload(const Item &item)
{
    return hasKind(item, Calendar::IncidenceType::Event);
}

Calendar::Event PayloadTraits<Calendar::Event>::payload(const Item &item)
{
    return Calendar::Event(readIncidence(item));
}

void PayloadTraits<Calendar::Event>::setPayload(Item &item, const Calendar::Event &value)
{
    storeIncidence(item, value);
}

bool PayloadTraits<Calendar::Todo>::hasPayload(const Item &item)
{
    return hasKind(item, Calendar::IncidenceType::Todo);
}

Calendar::Todo PayloadTraits<Calendar::Todo>::payload(const Item &item)
{
    return Calendar::Todo(readIncidence(item));
}

void PayloadTraits<Calendar::Todo>::setPayload(Item &item, const Calendar::Todo &value)
{
    storeIncidence(item, value);
}

bool PayloadTraits<Calendar::Journal>::hasPayload(const Item &item)
{
    return hasKind(item, Calendar::IncidenceType::Journal);
}

Calendar::Journal PayloadTraits<Calendar::Journal>::payload(const Item &item)
{
    return Calendar::Journal(readIncidence(item));
}

void PayloadTraits<Calendar::Journal>::setPayload(Item &item, const Calendar::Journal &value)
{
    storeIncidence(item, value);
}
} // namespace Corvel
