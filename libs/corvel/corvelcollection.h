#pragma once

#include <QMetaType>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

namespace Corvel
{
class CollectionPrivate;

// A folder of the store: an address book, a calendar, a mail folder, or a folder that only
// holds other folders. Collections form a tree under the root collection (id 0); each one
// belongs to the resource that owns its data.
//
// A value class, implicitly shared. A collection built from an id alone carries only that
// id; the fetch jobs return filled ones.
class Collection
{
    Q_GADGET
public:
    using Id = qint64;
    using List = QList<Collection>;

    enum class Right {
        ReadOnly = 0x0,
        CanChangeItem = 0x1,
        CanCreateItem = 0x2,
        CanDeleteItem = 0x4,
        CanChangeCollection = 0x8,
        CanCreateCollection = 0x10,
        CanDeleteCollection = 0x20,
        AllRights = 0x3f,
    };
    Q_DECLARE_FLAGS(Rights, Right)
    Q_FLAG(Rights)

    // An invalid collection (id -1).
    Collection();
    explicit Collection(Id id);
    Collection(const Collection &other);
    Collection(Collection &&other) noexcept;
    Collection &operator=(const Collection &other);
    Collection &operator=(Collection &&other) noexcept;
    ~Collection();

    // The top of the tree (id 0). It holds no items; the resources' top folders are its
    // children.
    static Collection root();
    // The content MIME type that says a collection may hold child collections.
    static QString mimeType();

    Id id() const;
    void setId(Id id);
    // True for the root and for every stored collection (id >= 0).
    bool isValid() const;

    QString name() const;
    void setName(const QString &name);
    // The name shown to users: the display name when one is set, else the name.
    QString displayName() const;
    void setDisplayName(const QString &displayName);

    // The MIME types of the items (and Collection::mimeType() for child folders) that the
    // collection may hold, in their stored order.
    QStringList contentMimeTypes() const;
    void setContentMimeTypes(const QStringList &mimeTypes);

    Rights rights() const;
    void setRights(Rights rights);

    // A virtual collection (a saved search) shows items stored elsewhere; nothing can be
    // created in it.
    bool isVirtual() const;
    void setVirtual(bool isVirtual);

    // The parent; Collection::root() for a top folder. Carries only the id unless the fetch
    // asked for ancestors.
    Collection parentCollection() const;
    void setParentCollection(const Collection &parent);

    // Identifier of the owning resource (an agent instance).
    QString resource() const;
    void setResource(const QString &identifier);

    QString remoteId() const;
    void setRemoteId(const QString &remoteId);

    // Same id.
    bool operator==(const Collection &other) const;
    bool operator!=(const Collection &other) const { return !(*this == other); }

private:
    QSharedDataPointer<CollectionPrivate> d;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Collection::Rights)
} // namespace Corvel

Q_DECLARE_METATYPE(Corvel::Collection)
