#pragma once

#include <QList>
#include <QString>

#include "importer.h"

namespace Contacts
{
class Addressee;
}

namespace CorvelCtl
{
// The cards of a file: the contacts, and the group cards to store as contact groups.
struct VCardCards
{
    QList<Contacts::Addressee> contacts;
    QList<Contacts::Addressee> groups;
};

// Parts the group cards (KIND:group) from the contacts. Where `collection` holds no contact
// groups, a group card stays a contact, and a problem in `result` names it.
VCardCards partGroupCards(const QList<Contacts::Addressee> &cards, const QString &path,
                          const Corvel::Collection &collection, ImportResult &result);

// Stores group cards (KIND:group) as contact groups of `collection`, which must hold them.
// A MEMBER that names a stored contact, by its UID or one of its e-mail addresses, becomes a
// reference to that contact (one in `collection` first, when several match); any other
// member becomes a plain entry. Run it after the file's contacts are stored, so that members
// among them are found. Counts the groups in `result`; a store failure is one problem and
// stores none of them.
void importVCardGroups(const QList<Contacts::Addressee> &cards, const QString &path,
                       const Corvel::Collection &collection, ImportResult &result);
} // namespace CorvelCtl
