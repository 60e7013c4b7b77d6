/*
 * Writes the mails of a collection into a Maildir, one file each. exportCollection() first makes
 * the three folders, then hands forEachStoredMail() a callback that writes a mail under tmp/ and
 * renames it into cur/. The callback sets the error text and returns false at the first failure,
 * which ends the whole export; mails moved before that stay in cur/.
 */
#include "maildirexporter.h"

#include "mailexport.h"

#include <corvel/corvelitem.h>

#include <fileresources/maildirkind.h>

#include <mime/mimemaildir.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSysInfo>

using namespace Qt::StringLiterals;

namespace CorvelCtl
{
namespace
{
// The host part of a unique name: '/' and ':' would break the name apart, so they are
// written as the octal escapes that the Maildir convention asks for.
QString hostPart()
{
    QString host = QSysInfo::machineHostName();
    if (host.isEmpty()) {
        host = u"localhost"_s;
    }
    // A host named "a/b:1" becomes "a\057b\0721".
    return host.replace(u'/', u"\\057"_s).replace(u':', u"\\072"_s);
}
} // namespace

ExportResult MaildirExporter::exportCollection(const Corvel::Collection &collection, const QString &path)
{
    const QDir dir(path);
    // mkpath() also succeeds for a folder that is there already, so an existing Maildir is
    // accepted.
    for (const QString &part : {u"tmp"_s, u"new"_s, u"cur"_s}) {
        if (!dir.mkpath(part)) {
            ExportResult failed;
            failed.ok = false;
            failed.errorText = u"cannot make the folder %1"_s.arg(dir.filePath(part));
            return failed;
        }
    }
    const QString host = hostPart();
    const qint64 seconds = QDateTime::currentSecsSinceEpoch();
    const qint64 pid = QCoreApplication::applicationPid();
    return forEachStoredMail(collection, [&](const Corvel::Item &item, QString *errorText) {
        // Unique per run (time and process) and per mail (its store id).
        const QString unique = u"%1.P%2Q%3.%4"_s.arg(seconds).arg(pid).arg(item.id()).arg(host);
        const QString tmpPath = dir.filePath(u"tmp/"_s + unique);
        const QString curPath = dir.filePath(u"cur/"_s + unique +
                                             Mime::maildirInfo(FileResources::MaildirKind::maildirFlags(item.flags())));
        QFile file(tmpPath);
        const QByteArray raw = item.payloadData();
        // flush() pushes out what QFile still buffers, so that a failed write shows here, before
        // the rename.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(raw) != raw.size() || !file.flush()) {
            *errorText = u"cannot write %1: %2"_s.arg(tmpPath, file.errorString());
            file.remove();
            return false;
        }
        file.close();
        // A name already taken in cur/ is an error; the file there is not overwritten.
        if (QFile::exists(curPath) || !QFile::rename(tmpPath, curPath)) {
            *errorText = u"cannot move %1 to %2"_s.arg(tmpPath, curPath);
            QFile::remove(tmpPath);
            return false;
        }
        return true;
    });
}
} // namespace CorvelCtl
