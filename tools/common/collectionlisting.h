#pragma once

#include <corvel/corvelcollection.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the address-book and calendar listings share: one line per collection, in the
// store's order, "<name> (id: <id>)" followed by what describe() adds and by " [read-only]"
// when no item can be created in it.
namespace CollectionListing
{
// Returns the text a listed collection adds after its id, or nothing for a collection
// that is not listed (one of another kind, or a folder above the listed ones).
using Describe = std::function<std::optional<QString>(const Corvel::Collection &)>;

// Virtual (search) collections only show items stored elsewhere and are never listed.
QStringList lines(const Corvel::Collection::List &collections, const Describe &describe);
} // namespace CollectionListing
