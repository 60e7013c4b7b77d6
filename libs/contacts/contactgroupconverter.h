#pragma once

#include <QByteArray>
#include <QString>

#include "contactgroup.h"

namespace Contacts
{
// The stored form of a contact group: a small JSON document,
//   {"format": "corvel-contactgroup", "version": 1, "id": "...", "name": "...",
//    "references": [{"uid": "42", "email": "..."}], "data": [{"name": "...", "email": "..."}]}
// Keys this version does not know are kept in the group and written back, so an older
// program does not strip what a newer one added.
class ContactGroupConverter
{
public:
    // Largest document accepted; a group is a few kilobytes even with thousands of members.
    static constexpr qsizetype MaxDocumentSize = 8 * 1024 * 1024;

    // Reads `data` into `*group`. On failure returns false, leaves `*group` alone and sets
    // `*errorText` (when given).
    static bool read(const QByteArray &data, ContactGroup *group, QString *errorText = nullptr);
    static QByteArray write(const ContactGroup &group);
};
} // namespace Contacts
