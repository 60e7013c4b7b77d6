#pragma once

#include <corvel/corvelitem.h>

#include <QString>

class QObject;

namespace Corvel
{
class ItemFetchJob;
}

// What the tools that change one stored contact share: reading it by its item id and
// making sure that it is a contact, so that a group or any other item is never changed
// or deleted through them.
namespace ContactItem
{
// A fetch of the one item with its full payload.
Corvel::ItemFetchJob *fetchJob(Corvel::Item::Id id, QObject *parent);

// Why the fetched item cannot be used as contact `id`: "Contact %1 not found" when there is
// none (item is null), "Item %1 is not a contact" when it holds no contact; empty when it
// is one.
QString problem(const Corvel::Item *item, Corvel::Item::Id id);

// problem() for the first item of a fetch by one id.
QString problem(const Corvel::Item::List &items, Corvel::Item::Id id);
} // namespace ContactItem
