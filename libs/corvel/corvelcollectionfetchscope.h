#pragma once

#include <QString>
#include <QStringList>

namespace Corvel
{
// Which collections a collection fetch returns.
class CollectionFetchScope
{
public:
    // Only collections that may hold at least one of these MIME types, together with the
    // folders above them (so that the tree of what is returned stays whole). Empty: all.
    void setContentMimeTypes(const QStringList &mimeTypes) { mContentMimeTypes = mimeTypes; }
    QStringList contentMimeTypes() const { return mContentMimeTypes; }

    // Only collections of this resource (an agent instance identifier). Empty: all.
    void setResource(const QString &identifier) { mResource = identifier; }
    QString resource() const { return mResource; }

private:
    QStringList mContentMimeTypes;
    QString mResource;
};
} // namespace Corvel
