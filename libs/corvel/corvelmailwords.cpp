#include "corvelmailwords_p.h"

#include "corvelsqlitesearch_p.h"
#include "corvelstoresession_p.h"

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSqlQuery>
#include <QVariant>

#include <sys/stat.h>

#include <cstring>

using namespace Qt::StringLiterals;

namespace Corvel
{
namespace
{
QByteArrayView wordAt(const QByteArray &text, quint32 offset)
{
    const char *start = text.constData() + offset;
    const void *stop = memchr(start, '\n', size_t(text.size() - offset));
    return QByteArrayView(start, static_cast<const char *>(stop) - start);
}

// The lists the process keeps, by file: the path and, since a store may be replaced by
// another file of the same name (a recovery), the file's identity.
struct Kept
{
    QMutex mutex;
    QHash<QString, std::shared_ptr<const MailWordList>> lists;
};

Kept &kept()
{
    static Kept sKept;
    return sKept;
}

QString fileKey(const QString &path)
{
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return path;
    }
    return u"%1:%2:"_s.arg(quint64(info.st_dev)).arg(quint64(info.st_ino)) + path;
}
} // namespace

bool MailWordList::contains(QByteArrayView word) const
{
    if (mSlots.empty()) {
        return false;
    }
    const size_t mask = mSlots.size() - 1;
    for (size_t at = size_t(qHash(word)) & mask; mSlots[at] != 0; at = (at + 1) & mask) {
        if (wordAt(mText, mSlots[at]) == word) {
            return true;
        }
    }
    return false;
}

bool MailWordList::wordsContaining(QByteArrayView part, qsizetype most, QList<QByteArrayView> &found) const
{
    found.clear();
    if (part.isEmpty()) {
        return mCount <= most;
    }
    if (part.contains('\n')) {
        return true;
    }
    const char *const text = mText.constData();
    const char *const end = text + mText.size();
    for (const char *at = text; at < end;) {
        const void *hit = memmem(at, size_t(end - at), part.data(), size_t(part.size()));
        if (!hit) {
            break;
        }
        const char *match = static_cast<const char *>(hit);
        const char *start = match;
        while (start[-1] != '\n') {
            --start;
        }
        const char *stop = static_cast<const char *>(memchr(match, '\n', size_t(end - match)));
        if (found.size() == most) {
            return false;
        }
        found.append(QByteArrayView(start, stop - start));
        at = stop + 1;
    }
    return true;
}

void MailWordList::append(QByteArrayView word)
{
    mText.append(word.data(), word.size());
    mText.append('\n');
    ++mCount;
}

void MailWordList::buildSlots()
{
    size_t size = 64;
    while (size < size_t(mCount) * 2) {
        size *= 2;
    }
    mSlots.assign(size, 0);
    const size_t mask = size - 1;
    for (qsizetype offset = 1; offset < mText.size();) {
        const QByteArrayView word = wordAt(mText, quint32(offset));
        size_t at = size_t(qHash(word)) & mask;
        while (mSlots[at] != 0) {
            at = (at + 1) & mask;
        }
        mSlots[at] = quint32(offset);
        offset += word.size() + 1;
    }
}

std::shared_ptr<const MailWordList> MailWordList::kept(StoreSession &session)
{
    Kept &all = Corvel::kept();
    const QString key = fileKey(session.path());
    QMutexLocker lock(&all.mutex);
    return all.lists.value(key);
}

std::shared_ptr<const MailWordList> MailWordList::current(StoreSession &session, StoreOutcome &out)
{
    const QString key = fileKey(session.path());
    std::shared_ptr<const MailWordList> base;
    {
        Kept &all = Corvel::kept();
        QMutexLocker lock(&all.mutex);
        base = all.lists.value(key);
    }
    // Words are only ever added, with growing ids: a list whose last word is still the
    // table's word of that id needs the words after it; any other list is read anew.
    QSqlQuery last;
    if (!session.prepare(last, u"SELECT max(id) FROM mail_words"_s, out) || !session.exec(last, out)) {
        return nullptr;
    }
    const qint64 lastId = last.next() ? last.value(0).toLongLong() : 0;
    last.finish();
    if (base && base->mLastId > 0) {
        QSqlQuery same;
        if (!session.prepare(same, u"SELECT word FROM mail_words WHERE id = ?"_s, out)) {
            return nullptr;
        }
        same.addBindValue(base->mLastId);
        if (!session.exec(same, out)) {
            return nullptr;
        }
        if (!same.next() || same.value(0).toByteArray() != base->mLastWord) {
            base.reset();
        }
    }
    if (base && base->mLastId > lastId) {
        base.reset();
    }
    if (base && base->mLastId == lastId) {
        return base;
    }
    auto list = std::make_shared<MailWordList>();
    if (base) {
        list->mText = base->mText;
        list->mCount = base->mCount;
        list->mLastId = base->mLastId;
        list->mLastWord = base->mLastWord;
    }
    QSqlQuery rows;
    if (!session.prepare(rows, u"SELECT id, word FROM mail_words WHERE id > ? ORDER BY id"_s, out)) {
        return nullptr;
    }
    rows.addBindValue(list->mLastId);
    if (!session.exec(rows, out)) {
        return nullptr;
    }
    while (rows.next()) {
        const QByteArray word = rows.value(1).toByteArray();
        // A word the index could not have written (another program's row) is left out.
        if (!word.isEmpty() && !word.contains('\n') && word.size() <= MaxIndexedWordBytes) {
            list->append(word);
        }
        list->mLastId = rows.value(0).toLongLong();
        list->mLastWord = word;
    }
    rows.finish();
    list->buildSlots();
    if (!session.inTransaction()) {
        Kept &all = Corvel::kept();
        QMutexLocker lock(&all.mutex);
        all.lists.insert(key, list);
    }
    return list;
}

QByteArray listedWords(const QList<QByteArrayView> &texts)
{
    QByteArray words;
    QSet<QByteArrayView> seen;
    for (const QByteArrayView text : texts) {
        forEachWord(text, [&](qsizetype offset, qsizetype length) {
            const QByteArrayView word = text.sliced(offset, length);
            if (length > MaxIndexedWordBytes || seen.contains(word)) {
                return;
            }
            seen.insert(word);
            words.append(word.data(), word.size());
            words.append('\n');
        });
    }
    return words;
}
} // namespace Corvel
