#include "corvelstoresql_p.h"

#include "corveljob.h"
#include "corvelsqlitestatement_p.h"
#include "corvelstoresession_p.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace Corvel
{
QSet<Collection::Id> CollectionTree::subtree(Collection::Id id) const
{
    QSet<Collection::Id> result;
    QList<Collection::Id> pending{id};
    while (!pending.isEmpty()) {
        const Collection::Id current = pending.takeLast();
        if (result.contains(current)) {
            continue;
        }
        result.insert(current);
        pending += children.value(current);
    }
    return result;
}

Collection CollectionTree::withAncestors(Collection::Id id, ItemFetchScope::AncestorRetrieval retrieval) const
{
    Collection collection = this->collection(id);
    if (retrieval != ItemFetchScope::AncestorRetrieval::All || id == 0) {
        return collection;
    }
    // Bounded by the number of collections, in case the links ever formed a loop.
    QList<Collection> chain{collection};
    for (qsizetype i = 0; i <= byId.size() && chain.last().id() != 0; ++i) {
        chain.append(this->collection(chain.last().parentCollection().id()));
    }
    for (qsizetype i = chain.size() - 1; i > 0; --i) {
        chain[i - 1].setParentCollection(chain[i]);
    }
    return chain.first();
}

namespace
{
// The tree as this connection read it last, and the file's state then: SQLite's count of
// commits by other connections (PRAGMA data_version, as this connection sees the file) and
// of rows this connection changed (sqlite3_total_changes64()). While both stay the same, no
// row of the file changed, so the rows would read the same.
struct TreeMemo
{
    qint64 dataVersion = -1;
    qint64 ownChanges = -1;
    CollectionTree tree;
};

bool fileVersion(StoreSession &session, qint64 &dataVersion, qint64 &ownChanges, StoreOutcome &out)
{
    SqliteStatement version(session);
    if (!version.prepare(u"PRAGMA data_version"_s, out) || !version.next(out)) {
        return false;
    }
    dataVersion = version.int64(0);
    ownChanges = sqlite3_total_changes64(session.handle());
    return true;
}

bool readCollectionTree(StoreSession &session, CollectionTree &tree, StoreOutcome &out)
{
    // The statement stays prepared, and its rows are read on SQLite's own interface (no
    // QVariant per value).
    SqliteStatement query(session);
    if (!query.prepare(u"SELECT c.id, c.parent_id, c.name, c.display_name, c.content_mime_types, c.rights, "
                       "c.is_virtual, c.remote_id, r.identifier FROM collections c "
                       "JOIN resources r ON r.id = c.resource_id ORDER BY c.id"_s,
                       out)) {
        return false;
    }
    tree = {};
    while (query.next(out)) {
        Collection collection(query.int64(0));
        const Collection::Id parentId = query.isNull(1) ? 0 : query.int64(1);
        collection.setParentCollection(Collection(parentId));
        collection.setName(query.text(2));
        collection.setDisplayName(query.text(3));
        const QString mimeTypes = query.text(4);
        collection.setContentMimeTypes(mimeTypes.isEmpty() ? QStringList() : mimeTypes.split(u','));
        collection.setRights(Collection::Rights::fromInt(int(query.int64(5))));
        collection.setVirtual(query.int64(6) != 0);
        collection.setRemoteId(query.text(7));
        collection.setResource(query.text(8));
        tree.children[parentId].append(collection.id());
        tree.byId.insert(collection.id(), collection);
    }
    if (!out.isOk()) {
        return false;
    }
    // Depth first from the root; ids come sorted, so siblings stay in id order.
    QList<Collection::Id> pending = tree.children.value(0);
    std::reverse(pending.begin(), pending.end());
    QSet<Collection::Id> seen;
    while (!pending.isEmpty()) {
        const Collection::Id id = pending.takeLast();
        if (seen.contains(id)) {
            continue;
        }
        seen.insert(id);
        tree.ordered.append(tree.byId.value(id));
        QList<Collection::Id> children = tree.children.value(id);
        std::reverse(children.begin(), children.end());
        pending += children;
    }
    return true;
}
} // namespace

bool loadCollectionTree(StoreSession &session, CollectionTree &tree, StoreOutcome &out)
{
    // Nearly every tool call reads the tree, and it seldom changes: it is kept on the
    // connection and read again only when the file changed. Copies share the kept lists
    // until one is changed.
    qint64 dataVersion = 0;
    qint64 ownChanges = 0;
    if (!fileVersion(session, dataVersion, ownChanges, out)) {
        return false;
    }
    const auto memo = std::static_pointer_cast<TreeMemo>(session.collectionTreeMemo());
    if (memo && memo->dataVersion == dataVersion && memo->ownChanges == ownChanges) {
        tree = memo->tree;
        return true;
    }
    if (!readCollectionTree(session, tree, out)) {
        session.collectionTreeMemo().reset();
        return false;
    }
    auto kept = std::make_shared<TreeMemo>();
    kept->dataVersion = dataVersion;
    kept->ownChanges = ownChanges;
    kept->tree = tree;
    session.collectionTreeMemo() = std::move(kept);
    return true;
}

bool loadCollectionTreeAt(StoreSession &session, const Collection &start, CollectionTree &tree, StoreOutcome &out)
{
    if (!loadCollectionTree(session, tree, out)) {
        return false;
    }
    if (!start.isValid() || !tree.contains(start.id())) {
        out = collectionNotFound(start.id());
        return false;
    }
    return true;
}

namespace ItemRows
{
QString columns(const QString &alias)
{
    const QString p = alias.isEmpty() ? QString() : alias + u'.';
    return p + u"id, "_s + p + u"collection_id, "_s + p + u"mime_type, "_s + p + u"remote_id, "_s + p +
        u"revision, "_s + p + u"flags, "_s + p + u"mtime"_s;
}

QString payloadColumn(const ItemFetchScope &scope, const QString &itemAlias, const QString &envelopeAlias)
{
    if (scope.fullPayload()) {
        return itemAlias + u".payload"_s;
    }
    if (scope.payloadParts().contains(MessagePart::Envelope)) {
        // The header block of a mail when its envelope was indexed, else everything.
        return u"CASE WHEN %2.header_size IS NOT NULL THEN substr(%1.payload, 1, %2.header_size) ELSE %1.payload END"_s
            .arg(itemAlias, envelopeAlias);
    }
    return u"NULL"_s;
}

QString encodeFlags(const Item::Flags &flags)
{
    QList<QByteArray> sorted(flags.cbegin(), flags.cend());
    std::sort(sorted.begin(), sorted.end());
    return notNull(QString::fromUtf8(sorted.join(' ')));
}

Item::Flags decodeFlags(const QString &text)
{
    Item::Flags flags;
    // Most items have none: no split, no list for them.
    if (text.isEmpty()) {
        return flags;
    }
    const QByteArray utf8 = text.toUtf8();
    for (const QByteArray &flag : utf8.split(' ')) {
        if (!flag.isEmpty()) {
            flags.insert(flag);
        }
    }
    return flags;
}

bool validFlags(const Item::Flags &flags, QString &bad)
{
    for (const QByteArray &flag : flags) {
        const bool clean = !flag.isEmpty() && std::none_of(flag.cbegin(), flag.cend(), [](char c) {
            return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f;
        });
        if (!clean) {
            bad = QString::fromUtf8(flag);
            return false;
        }
    }
    return true;
}
} // namespace ItemRows

QString describe(const Collection &collection)
{
    return u"\"%1\" (%2)"_s.arg(collection.displayName(), QString::number(collection.id()));
}

StoreOutcome collectionNotFound(Collection::Id id)
{
    return StoreOutcome::failure(Job::NotFoundError, u"Collection %1 does not exist"_s.arg(id));
}

StoreOutcome itemNotFound(Item::Id id)
{
    return StoreOutcome::failure(Job::NotFoundError, u"Item %1 does not exist"_s.arg(id));
}
} // namespace Corvel
