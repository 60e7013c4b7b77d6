#pragma once

#include <tooljobbase.h>

#include <corvel/corvelcollection.h>
#include <corvel/corvelitem.h>

#include <QHash>
#include <QString>

// Fetches the mail and the mail folder tree, resolves the destination (by id, else by path,
// else by display name, both ignoring case) and moves the mail there. A name that several
// folders share is refused with their paths, so that the caller can choose.
class MoveMailToolJob : public ToolJobBase
{
    Q_OBJECT
public:
    using FolderTable = QHash<Corvel::Collection::Id, Corvel::Collection>;

    explicit MoveMailToolJob(QObject *parent);
    ~MoveMailToolJob() override;

    void setItemId(Corvel::Item::Id id);
    // The destination by id, or -1 (the default) when it is given by text.
    void setFolderId(Corvel::Collection::Id id);
    // The destination's display name or path, or empty when it is given by id.
    void setFolderText(const QString &text);

    // The folder's path from the account's top folder ("Local Folders/Archives"): its
    // display name after those of its ancestors in the table. Folders outside the table
    // (the store's root) end the path, and so does a walk as long as the table, so that
    // broken parent links cannot make it run forever.
    static QString folderPath(const Corvel::Collection &folder, const FolderTable &table);

protected:
    bool canStart() override;
    QString invalidArgumentsText() const override;
    void doStart() override;

private:
    void resolve(const Corvel::Collection::List &folders);
    void moveTo(const Corvel::Collection &destination, const QString &path);

    Corvel::Item::Id mItemId = -1;
    Corvel::Collection::Id mFolderId = -1;
    QString mFolderText;
    Corvel::Item mItem;
};
