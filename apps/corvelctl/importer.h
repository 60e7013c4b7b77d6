#pragma once

#include <corvel/corvelitemcreatejob.h>

#include <QList>
#include <QString>
#include <QStringList>

class QFileInfo;

namespace CorvelCtl
{
// Something that went wrong while importing: a file, the line of the fault in it (0 when
// it concerns the whole file) and what it was.
struct ImportProblem
{
    QString path;
    int line = 0;
    QString message;
};

// What one import of one file or folder did.
struct ImportResult
{
    qsizetype imported = 0; // records stored anew
    qsizetype updated = 0; // stored records that got the file's content (--duplicates update)
    qsizetype skipped = 0; // records the collection holds already, byte for byte
    qsizetype failed = 0; // records not stored: broken ones (each one whole: never half a
                          // record) and those a store failure kept out
    QList<ImportProblem> problems;
};

// Reads one file format into a collection. One subclass per format, one source pair per
// subclass, all listed by createImporters() (formatregistry.h).
//
// `corvelctl import` picks the importer for each path with acceptsFile()/acceptsFolder(),
// checks that the target collection holds one of contentMimeTypes(), and then calls
// import(), which does its work synchronously (store jobs waited for with waitForJob()).
class Importer
{
public:
    virtual ~Importer();

    // The format as users know it, for messages and --help ("vCard").
    virtual QString formatName() const = 0;

    // File name suffixes of the format, lower case, without the dot ("vcf").
    virtual QStringList fileSuffixes() const = 0;

    // Whether this importer reads that file. Default: its suffix (any case) is one of
    // fileSuffixes(). Formats whose files have no fixed suffix look at the file itself.
    virtual bool acceptsFile(const QFileInfo &file) const;

    // Whether this importer reads that folder as a whole (a Maildir). Default: no.
    virtual bool acceptsFolder(const QFileInfo &folder) const;

    // The target collection must hold at least one of these content MIME types.
    virtual QStringList contentMimeTypes() const = 0;

    // Stores the records of `path` in `collection`. The collection exists, holds one of
    // contentMimeTypes() and may be read-only for clients: the importer writes as the owner
    // of the data. Broken records become problems with their line; the good ones are still
    // stored. A store failure is one problem for the whole file, nothing of it is stored, and
    // every record it kept out counts as failed.
    virtual ImportResult import(const QString &path, const Corvel::Collection &collection) = 0;

    // What import() does with a record the collection holds already (by its Message-ID or
    // UID). The store decides, inside the transaction that writes the record.
    using DuplicatePolicy = Corvel::ItemCreateJob::DuplicatePolicy;
    void setDuplicatePolicy(DuplicatePolicy policy) { mDuplicates = policy; }
    DuplicatePolicy duplicatePolicy() const { return mDuplicates; }

private:
    DuplicatePolicy mDuplicates = DuplicatePolicy::Skip;
};

// Adds what a store job did with each item to the result's counts.
void countOutcomes(const QList<Corvel::ItemCreateJob::Outcome> &outcomes, ImportResult &result);
} // namespace CorvelCtl
