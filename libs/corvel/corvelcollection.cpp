/*
 * Implements Collection as a handle to a reference-counted CollectionPrivate. Copies share one
 * private until a setter is called; its non-const access through d then detaches, which runs the
 * copy constructor of CollectionPrivate. Getters are const and never detach. Nothing here touches
 * the store: values change in memory only.
 */
#include "corvelcollection.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace Corvel
{
class CollectionPrivate : public QSharedData
{
public:
    Collection::Id id = -1;
    QString name;
    QString displayName;
    QStringList contentMimeTypes;
    Collection::Rights rights = Collection::Right::ReadOnly;
    bool isVirtual = false;
    // Held by pointer: a collection's private cannot hold a Collection by value.
    std::unique_ptr<Collection> parent;
    QString resource;
    QString remoteId;

    CollectionPrivate() = default;
    // Written by hand because a unique_ptr cannot be copied. A field added to this class must be
    // added here too, or it falls back to its default when a shared collection is first changed.
    // Copying the parent copies only a handle, so its data stays shared.
    CollectionPrivate(const CollectionPrivate &other)
        : QSharedData(other)
        , id(other.id)
        , name(other.name)
        , displayName(other.displayName)
        , contentMimeTypes(other.contentMimeTypes)
        , rights(other.rights)
        , isVirtual(other.isVirtual)
        , parent(other.parent ? std::make_unique<Collection>(*other.parent) : nullptr)
        , resource(other.resource)
        , remoteId(other.remoteId)
    { }
};

Collection::Collection()
    : d(new CollectionPrivate)
{ }

Collection::Collection(Id id)
    : d(new CollectionPrivate)
{
    d->id = id;
}

// Defaulted here, where CollectionPrivate is complete, as copying and deleting it need. A
// moved-from collection has no private and may only be assigned to or destroyed.
Collection::Collection(const Collection &other) = default;
Collection::Collection(Collection &&other) noexcept = default;
Collection &Collection::operator=(const Collection &other) = default;
Collection &Collection::operator=(Collection &&other) noexcept = default;
Collection::~Collection() = default;

Collection Collection::root()
{
    Collection collection(0);
    collection.setName(u"/"_s);
    collection.setContentMimeTypes({mimeType()});
    // Clients may add top folders of existing resources, nothing else.
    collection.setRights(Right::CanCreateCollection);
    return collection;
}

QString Collection::mimeType()
{
    return u"inode/directory"_s;
}

Collection::Id Collection::id() const
{
    return d->id;
}

void Collection::setId(Id id)
{
    d->id = id;
}

bool Collection::isValid() const
{
    // 0 is the root, so only negative ids are invalid.
    return d->id >= 0;
}

QString Collection::name() const
{
    return d->name;
}

void Collection::setName(const QString &name)
{
    d->name = name;
}

QString Collection::displayName() const
{
    return d->displayName.isEmpty() ? d->name : d->displayName;
}

void Collection::setDisplayName(const QString &displayName)
{
    d->displayName = displayName;
}

QStringList Collection::contentMimeTypes() const
{
    return d->contentMimeTypes;
}

void Collection::setContentMimeTypes(const QStringList &mimeTypes)
{
    d->contentMimeTypes = mimeTypes;
}

Collection::Rights Collection::rights() const
{
    return d->rights;
}

void Collection::setRights(Rights rights)
{
    d->rights = rights;
}

bool Collection::isVirtual() const
{
    return d->isVirtual;
}

void Collection::setVirtual(bool isVirtual)
{
    d->isVirtual = isVirtual;
}

Collection Collection::parentCollection() const
{
    if (d->parent) {
        return *d->parent;
    }
    // The root has no parent, and a collection built from an id alone knows none.
    return Collection();
}

void Collection::setParentCollection(const Collection &parent)
{
    // Keeps a copy, so later changes to the caller's parent do not show here.
    d->parent = std::make_unique<Collection>(parent);
}

QString Collection::resource() const
{
    return d->resource;
}

void Collection::setResource(const QString &identifier)
{
    d->resource = identifier;
}

QString Collection::remoteId() const
{
    return d->remoteId;
}

void Collection::setRemoteId(const QString &remoteId)
{
    d->remoteId = remoteId;
}

bool Collection::operator==(const Collection &other) const
{
    // Other fields are not compared: an edited copy equals its source, and two collections without
    // an id equal each other.
    return d->id == other.d->id;
}
} // namespace Corvel
