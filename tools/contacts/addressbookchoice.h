#pragma once

#include <corvel/corvelcollection.h>

#include <QString>

#include <optional>

class QObject;

namespace Corvel
{
class CollectionFetchJob;
}

// Where a new contact or contact group goes: the address book the caller named, or the
// first one the store lists that takes it.
namespace AddressBookChoice
{
// The collection fetch that yields the candidates: the collection `id` alone, or, for a
// negative id, every collection below the root that holds items of mimeType.
Corvel::CollectionFetchJob *fetchJob(Corvel::Collection::Id id, const QString &mimeType, QObject *parent);

// The first of the fetched collections that accepts new items of mimeType: not virtual,
// holding that content type, and allowing items to be created.
std::optional<Corvel::Collection> firstWritable(const Corvel::Collection::List &collections, const QString &mimeType);
} // namespace AddressBookChoice
