#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QFileInfo;

namespace Corvel
{
class Collection;
}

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
    qsizetype imported = 0; // records stored
    qsizetype failed = 0; // broken records left out (each one whole: never half a record)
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
    // stored. A store failure is one problem for the whole file and nothing of it is stored.
    virtual ImportResult import(const QString &path, const Corvel::Collection &collection) = 0;
};
} // namespace CorvelCtl
