#pragma once

#include <QString>
#include <QStringList>

class QIODevice;

namespace Corvel
{
class Collection;
}

namespace CorvelCtl
{
// What one export did.
struct ExportResult
{
    bool ok = true;
    QString errorText; // when not ok
    qsizetype exported = 0; // records written
    qsizetype skipped = 0; // items of the collection this format does not write
};

// Writes the items of one collection in one file format. One subclass per format, one
// source pair per subclass, all listed by createExporters() (formatregistry.h).
//
// `corvelctl export` takes the first exporter whose contentMimeTypes() the collection holds.
class Exporter
{
public:
    virtual ~Exporter();

    // The format as users know it ("vCard").
    virtual QString formatName() const = 0;

    // The content MIME types of the items it writes.
    virtual QStringList contentMimeTypes() const = 0;

    // Writes every item of `collection` (not of the collections below it) that it can write
    // to `out`, synchronously.
    virtual ExportResult exportCollection(const Corvel::Collection &collection, QIODevice &out) = 0;
};
} // namespace CorvelCtl
