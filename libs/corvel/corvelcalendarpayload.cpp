#include "corvelitem.h"
#include "corvelitem_p.h"
#include "corvelmimetypes_p.h"

#include <event.h>
#include <incidencecache.h>
#include <journal.h>
#include <todo.h>

namespace Corvel
{
namespace
{
// One cache entry for all four types: the kinds share the parsed Incidence.
const char sIncidenceKey[] = "Calendar::Incidence";

std::any parseIncidence(const Item &item)
{
    if (!MimeTypes::isIncidence(item.mimeType()) || !item.hasPayload()) {
        return {};
    }
    Calendar::Incidence incidence = Calendar::IncidenceCache::instance().incidence(item.id(), item.payloadData());
    if (incidence.isNull()) {
        return {};
    }
    return incidence;
}

Calendar::Incidence cachedIncidence(const Item &item)
{
    const std::any value = ItemPayloadCache::get(item, sIncidenceKey, parseIncidence);
    return value.has_value() ? std::any_cast<Calendar::Incidence>(value) : Calendar::Incidence();
}

void storeIncidence(Item &item, const Calendar::Incidence &incidence)
{
    if (item.mimeType().isEmpty() && !incidence.isNull()) {
        item.setMimeType(incidence.mimeType());
    }
    // Sliced to the base on purpose: the cache holds Incidence whatever the kind.
    ItemPayloadCache::set(item, sIncidenceKey, incidence.toPayload(), Calendar::Incidence(incidence));
}

bool hasKind(const Item &item, Calendar::IncidenceType type)
{
    const Calendar::Incidence incidence = cachedIncidence(item);
    return !incidence.isNull() && incidence.type() == type;
}
} // namespace

bool PayloadTraits<Calendar::Incidence>::hasPayload(const Item &item)
{
    return !cachedIncidence(item).isNull();
}

Calendar::Incidence PayloadTraits<Calendar::Incidence>::payload(const Item &item)
{
    return cachedIncidence(item);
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
    return Calendar::Event(cachedIncidence(item));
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
    return Calendar::Todo(cachedIncidence(item));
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
    return Calendar::Journal(cachedIncidence(item));
}

void PayloadTraits<Calendar::Journal>::setPayload(Item &item, const Calendar::Journal &value)
{
    storeIncidence(item, value);
}
} // namespace Corvel
