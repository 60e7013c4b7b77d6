#pragma once

// Internal to the store library: the identifier a record carries in its own data, which the
// store keeps beside the item so that a record stored before can be found again by it.

#include "corvelitem.h"

#include <QString>

namespace Corvel
{
struct IndexRows;

// A mail's Message-ID (without angle brackets), a contact's or contact group's UID, a calendar
// object's UID; null when the payload names none or does not parse. `rows`, when given, are
// the index rows extracted from the same item, which spare a mail a second parse.
QString recordUid(const Item &item, const IndexRows *rows = nullptr);

// The value to bind for the items.uid column.
QVariant recordUidValue(const QString &uid);
} // namespace Corvel
