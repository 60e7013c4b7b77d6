#pragma once

#include "corvelcollection.h"

#include <QByteArray>
#include <QDateTime>
#include <QMetaType>
#include <QSet>
#include <QSharedDataPointer>
#include <QString>

namespace Corvel
{
class ItemPrivate;
class ItemPayloadCache;

// How a model type (a contact, a calendar incidence, a mail) is read from and written to an
// item's payload bytes. Specialised once per model type in corvelpayloadtraits.h; each
// specialisation provides
//   static bool hasPayload(const Item &item);   // the item holds a readable T
//   static T payload(const Item &item);         // the T, or an empty one
//   static void setPayload(Item &item, const T &value);
template<typename T> struct PayloadTraits;

// One record of the store: a contact, a contact group, a calendar incidence or a mail, with
// its MIME type, the collection it lives in, its flags, its revision and its payload (the
// record's bytes: a vCard, an iCalendar object, a raw message).
//
// A value class, implicitly shared. Typed payload access goes through PayloadTraits: an
// item whose bytes do not parse as T has no payload of type T (hasPayload<T>() is false),
// and the parsed object is kept with the item so that reading it twice parses once.
class Item
{
public:
    using Id = qint64;
    using List = QList<Item>;
    using Flag = QByteArray;
    using Flags = QSet<QByteArray>;

    // An invalid item (id -1).
    Item();
    explicit Item(Id id);
    // A new item of that MIME type, to be created in a collection.
    explicit Item(const QString &mimeType);
    Item(const Item &other);
    Item(Item &&other) noexcept;
    Item &operator=(const Item &other);
    Item &operator=(Item &&other) noexcept;
    ~Item();

    Id id() const;
    void setId(Id id);
    bool isValid() const;

    QString mimeType() const;
    void setMimeType(const QString &mimeType);

    // The collection that holds the item; only its id unless the fetch asked for ancestors.
    Collection parentCollection() const;
    void setParentCollection(const Collection &collection);

    // Flags are atoms without white space, such as MessageFlags::Seen.
    Flags flags() const;
    void setFlags(const Flags &flags);
    bool hasFlag(const Flag &flag) const;
    void setFlag(const Flag &flag);
    void clearFlag(const Flag &flag);

    // Counts the item's stored changes. -1 for an item that was not read from the store;
    // a modification of an item read at revision r succeeds only while it is still at r.
    int revision() const;
    void setRevision(int revision);

    QString remoteId() const;
    void setRemoteId(const QString &remoteId);

    // When the item was last stored (UTC); invalid for a new item.
    QDateTime modificationTime() const;
    void setModificationTime(const QDateTime &time);

    // The raw payload bytes. Empty when the fetch did not ask for the payload.
    QByteArray payloadData() const;
    void setPayloadData(const QByteArray &data);
    bool hasPayload() const;

    template<typename T> bool hasPayload() const { return PayloadTraits<T>::hasPayload(*this); }
    template<typename T> T payload() const { return PayloadTraits<T>::payload(*this); }
    template<typename T> void setPayload(const T &value) { PayloadTraits<T>::setPayload(*this, value); }

    // Same id (two new items are never equal).
    bool operator==(const Item &other) const;
    bool operator!=(const Item &other) const { return !(*this == other); }

private:
    friend class ItemPayloadCache;
    QSharedDataPointer<ItemPrivate> d;
};

// The standard message flags of mail items.
namespace MessageFlags
{
inline const Item::Flag Seen = QByteArrayLiteral("\\Seen");
inline const Item::Flag Flagged = QByteArrayLiteral("\\Flagged");
inline const Item::Flag Answered = QByteArrayLiteral("\\Answered");
inline const Item::Flag Deleted = QByteArrayLiteral("\\Deleted");
inline const Item::Flag Draft = QByteArrayLiteral("\\Draft");
inline const Item::Flag Forwarded = QByteArrayLiteral("$Forwarded");
} // namespace MessageFlags
} // namespace Corvel

Q_DECLARE_METATYPE(Corvel::Item)

#include "corvelpayloadtraits.h"
