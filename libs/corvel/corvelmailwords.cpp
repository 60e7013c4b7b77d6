#include "corvelmailwords_p.h"

#include "corvelsqlitesearch_p.h"
#include "corvelsqlitestatement_p.h"
#include "corvelstoresession_p.h"

#include <QMutex>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace Corvel
{
namespace
{
// The lists the process keeps, by file: the path and, since a store may be replaced by
// another file of the same name (a recovery), the file's identity.
struct Kept
{
    QMutex mutex;
    QHash<QString, std::shared_ptr<const MailWordList>> lists;
};

Kept &keptLists()
{
    static Kept sKept;
    return sKept;
}

QString fileKey(const QString &path)
{
    return storeFileIdentity(path) + u':' + path;
}

// Rows of mail_word_items per insert statement of a write.
constexpr int ItemRowsPerStatement = 32;

QString manyItemRowsSql()
{
    QString sql = u"INSERT INTO mail_word_items (word_id, items) VALUES (?, ?)"_s;
    for (int row = 1; row < ItemRowsPerStatement; ++row) {
        sql += u", (?, ?)"_s;
    }
    return sql;
}

void appendNumber(QByteArray &bytes, quint64 value)
{
    while (value >= 0x80) {
        bytes.append(char(0x80 | (value & 0x7f)));
        value >>= 7;
    }
    bytes.append(char(value));
}
// Calls `visit(word, hash)` for each entry of what listedWords() made: the word's hash, its
// length in one byte, the word. An entry cut short ends the walk.
template<typename Visit> void forEachListedWord(const QByteArray &listed, Visit visit)
{
    const char *const end = listed.constEnd();
    for (const char *at = listed.constData(); end - at > qsizetype(sizeof(quint32));) {
        quint32 hash;
        std::memcpy(&hash, at, sizeof hash);
        const auto length = qsizetype(quint8(at[sizeof hash]));
        at += sizeof hash + 1;
        if (end - at < length) {
            break;
        }
        visit(QByteArrayView(at, length), hash);
        at += length;
    }
}
} // namespace

QByteArrayView MailWordList::wordAt(qsizetype index) const
{
    const char *start = mText.constData() + mStarts[size_t(index)];
    const void *stop = memchr(start, '\n', size_t(mText.constEnd() - start));
    return QByteArrayView(start, static_cast<const char *>(stop) - start);
}

qint64 MailWordList::idOf(QByteArrayView word, quint32 hash) const
{
    if (word == QByteArrayView(LongWordMarker)) {
        return mLongWordId;
    }
    if (mSlots.empty()) {
        return 0;
    }
    const size_t mask = mSlots.size() - 1;
    for (size_t at = size_t(hash) & mask; mSlots[at] != 0; at = (at + 1) & mask) {
        if (wordAt(mSlots[at] - 1) == word) {
            return mIds[mSlots[at] - 1];
        }
    }
    return 0;
}

bool MailWordList::wordsContaining(QByteArrayView part, qsizetype most, QList<qint64> &ids, bool atStart,
                                   bool atEnd) const
{
    ids.clear();
    if (part.isEmpty()) {
        return qsizetype(mIds.size()) <= most;
    }
    if (part.contains('\n')) {
        return true;
    }
    // Each word stands between line breaks: a word that starts or ends with the part holds it
    // with the break before or after.
    QByteArray anchored;
    if (atStart || atEnd) {
        anchored.reserve(part.size() + 2);
        if (atStart) {
            anchored.append('\n');
        }
        anchored.append(part.data(), part.size());
        if (atEnd) {
            anchored.append('\n');
        }
        part = anchored;
    }
    const char *const text = mText.constData();
    const char *const end = text + mText.size();
    for (const char *at = text; at < end;) {
        const void *hit = memmem(at, size_t(end - at), part.data(), size_t(part.size()));
        if (!hit) {
            break;
        }
        const auto offset = quint32(static_cast<const char *>(hit) - text) + (atStart ? 1 : 0);
        // The word the match lies in: the last one that starts at or before it.
        const auto word = std::upper_bound(mStarts.begin(), mStarts.end(), offset) - mStarts.begin() - 1;
        if (ids.size() == most) {
            return false;
        }
        ids.append(mIds[size_t(word)]);
        // On from the break after the word, which is also the one before the next.
        at = text + mStarts[size_t(word)] + wordAt(word).size();
    }
    return true;
}

void MailWordList::append(QByteArrayView word, qint64 id)
{
    mStarts.push_back(quint32(mText.size()));
    mIds.push_back(id);
    mText.append(word.data(), word.size());
    mText.append('\n');
}

void MailWordList::buildSlots()
{
    size_t size = 64;
    while (size < mIds.size() * 2) {
        size *= 2;
    }
    mSlots.assign(size, 0);
    const size_t mask = size - 1;
    for (size_t index = 0; index < mIds.size(); ++index) {
        size_t at = size_t(wordHash(wordAt(qsizetype(index)))) & mask;
        while (mSlots[at] != 0) {
            at = (at + 1) & mask;
        }
        mSlots[at] = quint32(index + 1);
    }
}

std::shared_ptr<const MailWordList> MailWordList::kept(StoreSession &session)
{
    Kept &all = keptLists();
    const QString key = fileKey(session.path());
    QMutexLocker lock(&all.mutex);
    return all.lists.value(key);
}

std::shared_ptr<const MailWordList> MailWordList::current(StoreSession &session, StoreOutcome &out)
{
    const QString key = fileKey(session.path());
    std::shared_ptr<const MailWordList> base;
    {
        Kept &all = keptLists();
        QMutexLocker lock(&all.mutex);
        base = all.lists.value(key);
    }
    // Words are only ever added, with growing ids: a list whose last word is still the
    // table's last word is current (the common case, one step of a kept statement); one whose
    // last word is still the table's word of that id needs the words after it; any other list
    // is read anew.
    if (base) {
        SqliteStatement newest(session);
        if (!newest.prepare(u"SELECT id, word FROM mail_words ORDER BY id DESC LIMIT 1"_s, out)) {
            return nullptr;
        }
        if (newest.next(out)) {
            if (newest.int64(0) == base->mLastId && newest.bytesView(1) == QByteArrayView(base->mLastWord)) {
                return base;
            }
        } else if (!out.isOk()) {
            return nullptr;
        } else if (base->mLastId == 0) {
            return base;
        }
    }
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
    auto list = base ? std::make_shared<MailWordList>(*base) : std::make_shared<MailWordList>();
    QSqlQuery rows;
    if (!session.prepare(rows, u"SELECT id, word FROM mail_words WHERE id > ? ORDER BY id"_s, out)) {
        return nullptr;
    }
    rows.addBindValue(list->mLastId);
    if (!session.exec(rows, out)) {
        return nullptr;
    }
    while (rows.next()) {
        const qint64 id = rows.value(0).toLongLong();
        const QByteArray word = rows.value(1).toByteArray();
        if (word == QByteArrayView(LongWordMarker)) {
            list->mLongWordId = id;
        } else if (!word.isEmpty() && !word.contains('\n') && word.size() <= MaxIndexedWordBytes) {
            // (A row the store could not have written, another program's, is left out.)
            list->append(word, id);
        }
        list->mLastId = id;
        list->mLastWord = word;
    }
    rows.finish();
    list->buildSlots();
    if (!session.inTransaction()) {
        Kept &all = keptLists();
        QMutexLocker lock(&all.mutex);
        all.lists.insert(key, list);
    }
    return list;
}

QByteArray listedWords(const QList<QByteArrayView> &texts)
{
    static_assert(MaxIndexedWordBytes <= 0xff, "an entry keeps the length of its word in one byte");
    constexpr qsizetype EntryHead = qsizetype(sizeof(quint32)) + 1;
    QByteArray words;
    // The entries so far by hash (open addressing: where an entry starts plus one, 0 for a
    // free slot), kept by the thread: a bulk parse calls this for every mail.
    thread_local std::vector<quint32> slots;
    slots.assign(256, 0);
    size_t mask = slots.size() - 1;
    size_t count = 0;
    const auto hashAt = [&words](quint32 start) {
        quint32 hash;
        std::memcpy(&hash, words.constData() + start, sizeof hash);
        return hash;
    };
    const auto append = [&](QByteArrayView word) {
        const quint32 hash = wordHash(word);
        size_t at = hash & mask;
        for (; slots[at] != 0; at = (at + 1) & mask) {
            const quint32 start = slots[at] - 1;
            if (hashAt(start) == hash && quint8(words.at(start + sizeof hash)) == word.size() &&
                std::memcmp(words.constData() + start + EntryHead, word.data(), size_t(word.size())) == 0) {
                return;
            }
        }
        slots[at] = quint32(words.size()) + 1;
        words.append(reinterpret_cast<const char *>(&hash), sizeof hash);
        words.append(char(word.size()));
        words.append(word.data(), word.size());
        if (++count * 2 >= slots.size()) {
            std::vector<quint32> grown(slots.size() * 2, 0);
            mask = grown.size() - 1;
            for (const quint32 slot : slots) {
                if (slot != 0) {
                    size_t to = hashAt(slot - 1) & mask;
                    while (grown[to] != 0) {
                        to = (to + 1) & mask;
                    }
                    grown[to] = slot;
                }
            }
            slots.swap(grown);
        }
    };
    bool longWord = false;
    for (const QByteArrayView text : texts) {
        forEachWord(text, [&](qsizetype offset, qsizetype length) {
            if (length > MaxIndexedWordBytes) {
                longWord = true;
            } else {
                append(text.sliced(offset, length));
            }
        });
    }
    if (longWord) {
        append(QByteArrayView(LongWordMarker));
    }
    return words;
}

struct MailWordNumbers::Shard
{
    mutable QMutex mutex;
    // The words of the shard one after the other, where each starts (one more: the end),
    // their hashes, and an open-addressing table over them (index plus one, 0: free).
    QByteArray words;
    std::vector<quint32> starts{0};
    std::vector<quint32> hashes;
    std::vector<quint32> slots = std::vector<quint32>(256, 0);

    QByteArrayView wordAt(quint32 index) const
    {
        return QByteArrayView(words.constData() + starts[index], starts[index + 1] - starts[index]);
    }
};

MailWordNumbers::MailWordNumbers()
    : mShards(new Shard[size_t(1) << ShardBits])
{ }

MailWordNumbers::~MailWordNumbers() = default;

void MailWordNumbers::numbersOf(const QByteArray &listed, std::vector<quint32> &numbers)
{
    numbers.clear();
    forEachListedWord(listed, [&](QByteArrayView word, quint32 hash) {
        // The shard by the top bits of the hash, the slot by the low ones.
        const quint32 shardIndex = hash >> (32 - ShardBits);
        Shard &shard = mShards[shardIndex];
        QMutexLocker lock(&shard.mutex);
        size_t mask = shard.slots.size() - 1;
        size_t slot = hash & mask;
        while (shard.slots[slot] != 0 &&
               (shard.hashes[shard.slots[slot] - 1] != hash || shard.wordAt(shard.slots[slot] - 1) != word)) {
            slot = (slot + 1) & mask;
        }
        if (shard.slots[slot] == 0) {
            shard.words.append(word.data(), word.size());
            shard.starts.push_back(quint32(shard.words.size()));
            shard.hashes.push_back(hash);
            shard.slots[slot] = quint32(shard.hashes.size());
            if (shard.hashes.size() * 2 >= shard.slots.size()) {
                std::vector<quint32> grown(shard.slots.size() * 2, 0);
                mask = grown.size() - 1;
                for (quint32 index = 0; index < shard.hashes.size(); ++index) {
                    size_t to = shard.hashes[index] & mask;
                    while (grown[to] != 0) {
                        to = (to + 1) & mask;
                    }
                    grown[to] = index + 1;
                }
                shard.slots.swap(grown);
            }
            numbers.push_back(((quint32(shard.hashes.size()) - 1) << ShardBits) | shardIndex);
        } else {
            numbers.push_back(((shard.slots[slot] - 1) << ShardBits) | shardIndex);
        }
    });
}

QByteArray MailWordNumbers::wordOf(quint32 number, quint32 &hash) const
{
    const Shard &shard = mShards[number & ((1u << ShardBits) - 1)];
    const quint32 index = number >> ShardBits;
    QMutexLocker lock(&shard.mutex);
    hash = shard.hashes[index];
    return shard.wordAt(index).toByteArray();
}

QByteArrayView MailWordItems::wordAt(quint32 index) const
{
    return QByteArrayView(mWords.constData() + mStarts[index], mStarts[index + 1] - mStarts[index]);
}

void MailWordItems::grow()
{
    std::vector<std::pair<quint32, quint32>> slots(std::max<size_t>(1024, mSlots.size() * 2));
    const size_t mask = slots.size() - 1;
    for (const auto &slot : mSlots) {
        if (slot.second != 0) {
            size_t at = slot.first & mask;
            while (slots[at].second != 0) {
                at = (at + 1) & mask;
            }
            slots[at] = slot;
        }
    }
    mSlots.swap(slots);
}

quint32 MailWordItems::indexOf(QByteArrayView word, quint32 hash)
{
    if ((mStarts.size() - 1) * 2 >= mSlots.size()) {
        grow();
    }
    const size_t mask = mSlots.size() - 1;
    size_t slot = hash & mask;
    while (mSlots[slot].second != 0 && (mSlots[slot].first != hash || wordAt(mSlots[slot].second - 1) != word)) {
        slot = (slot + 1) & mask;
    }
    if (mSlots[slot].second == 0) {
        mWords.append(word.data(), word.size());
        mStarts.push_back(quint32(mWords.size()));
        mHashes.push_back(hash);
        mSlots[slot] = {hash, quint32(mStarts.size() - 1)};
    }
    return mSlots[slot].second - 1;
}

void MailWordItems::add(Item::Id item, const QByteArray &words)
{
    forEachListedWord(words,
                      [&](QByteArrayView word, quint32 hash) { mPairs.emplace_back(indexOf(word, hash), item); });
}

void MailWordItems::add(Item::Id item, const std::shared_ptr<const MailWordNumbers> &numbers,
                        const std::vector<quint32> &words)
{
    if (numbers != mNumbers) {
        mNumbers = numbers;
        mIndexOfNumber.clear();
    }
    for (const quint32 number : words) {
        if (number >= mIndexOfNumber.size()) {
            mIndexOfNumber.resize(std::max<size_t>(size_t(number) + 1, mIndexOfNumber.size() * 2), 0);
        }
        quint32 &index = mIndexOfNumber[number];
        if (index == 0) {
            quint32 hash = 0;
            const QByteArray word = numbers->wordOf(number, hash);
            index = indexOf(word, hash) + 1;
        }
        mPairs.emplace_back(index - 1, item);
    }
}

bool MailWordItems::write(StoreSession &session, StoreOutcome &out)
{
    const size_t wordCount = mStarts.size() - 1;
    if (wordCount == 0) {
        return true;
    }
    // A large write reads the whole list once; a small one asks for its few words.
    std::shared_ptr<const MailWordList> known = MailWordList::kept(session);
    if (!known && wordCount > 2000) {
        known = MailWordList::current(session, out);
        if (!known) {
            return false;
        }
    }
    // On SQLite's own interface, the rows of many words to a statement: a write of a bulk
    // import lists tens of thousands of words.
    SqliteStatement find(session);
    SqliteStatement insertWord(session);
    SqliteStatement insertItems(session);
    SqliteStatement insertManyItems(session);
    if (!find.prepare(u"SELECT id FROM mail_words WHERE word = ?"_s, out) ||
        !insertWord.prepare(u"INSERT INTO mail_words (word) VALUES (?)"_s, out) ||
        !insertItems.prepare(u"INSERT INTO mail_word_items (word_id, items) VALUES (?, ?)"_s, out) ||
        !insertManyItems.prepare(manyItemRowsSql(), out)) {
        return false;
    }
    // The mails by word, each word's in the order they came (a counting sort).
    std::vector<quint32> first(wordCount + 1, 0);
    for (const auto &pair : mPairs) {
        ++first[pair.first + 1];
    }
    for (size_t word = 0; word < wordCount; ++word) {
        first[word + 1] += first[word];
    }
    std::vector<qint64> items(mPairs.size());
    {
        std::vector<quint32> next(first.begin(), first.end() - 1);
        for (const auto &pair : mPairs) {
            items[next[pair.first]++] = pair.second;
        }
    }
    // Rows not written yet: their word ids, and where each one's bytes end in `encoded`
    // (which grows only between writes, so that the bound bytes stay put).
    QByteArray encoded;
    std::vector<std::pair<qint64, qsizetype>> pending;
    const auto writePending = [&] {
        qsizetype start = 0;
        size_t at = 0;
        const auto bind = [&](SqliteStatement &statement) {
            statement.addBindValue(pending[at].first);
            statement.addBindBytesView(QByteArrayView(encoded).sliced(start, pending[at].second - start));
            start = pending[at++].second;
        };
        for (; pending.size() - at >= size_t(ItemRowsPerStatement);) {
            for (int row = 0; row < ItemRowsPerStatement; ++row) {
                bind(insertManyItems);
            }
            if (!insertManyItems.run(out)) {
                return false;
            }
        }
        while (at < pending.size()) {
            bind(insertItems);
            if (!insertItems.run(out)) {
                return false;
            }
        }
        pending.clear();
        encoded.clear();
        return true;
    };
    for (size_t word = 0; word < wordCount; ++word) {
        const QByteArrayView view = wordAt(quint32(word));
        qint64 id = known ? known->idOf(view, mHashes[word]) : 0;
        if (id == 0) {
            find.addBindBytesView(view);
            id = find.next(out) ? find.int64(0) : 0;
            find.reset();
            if (!out.isOk()) {
                return false;
            }
        }
        if (id == 0) {
            // Rows in the order they always came, so that the file's pages are used alike.
            if (!writePending()) {
                return false;
            }
            insertWord.addBindBytesView(view);
            if (!insertWord.run(out)) {
                return false;
            }
            id = sqlite3_last_insert_rowid(session.handle());
        }
        const auto begin = items.begin() + first[word];
        const auto end = items.begin() + first[word + 1];
        // A bulk write adds mails in the order of their ids.
        if (!std::is_sorted(begin, end)) {
            std::sort(begin, end);
        }
        qint64 previous = 0;
        for (auto it = begin; it != end; ++it) {
            if (*it != previous) {
                appendNumber(encoded, quint64(*it - previous));
                previous = *it;
            }
        }
        pending.emplace_back(id, encoded.size());
        if (pending.size() == size_t(ItemRowsPerStatement) && !writePending()) {
            return false;
        }
    }
    if (!writePending()) {
        return false;
    }
    mWords.clear();
    mStarts.assign(1, 0);
    mHashes.clear();
    mSlots.clear();
    mPairs.clear();
    mIndexOfNumber.clear();
    return true;
}

bool mailsOfWords(StoreSession &session, const QList<qint64> &words, std::vector<qint64> &items, StoreOutcome &out,
                  qsizetype most, bool *complete)
{
    items.clear();
    if (complete) {
        *complete = true;
    }
    for (const qint64 word : words) {
        if (most >= 0 && qsizetype(items.size()) > most) {
            if (complete) {
                *complete = false;
            }
            break;
        }
        SqliteStatement rows(session);
        if (!rows.prepare(u"SELECT items FROM mail_word_items WHERE word_id = ?"_s, out)) {
            return false;
        }
        rows.addBindValue(word);
        const size_t before = items.size();
        while ((most < 0 || qsizetype(items.size()) <= most) && rows.next(out)) {
            const QByteArrayView bytes = rows.bytesView(0);
            qint64 item = 0;
            quint64 value = 0;
            int shift = 0;
            for (const char c : bytes) {
                value |= quint64(quint8(c) & 0x7f) << shift;
                shift += 7;
                if (!(quint8(c) & 0x80)) {
                    item += qint64(value);
                    items.push_back(item);
                    value = 0;
                    shift = 0;
                } else if (shift > 63) {
                    // Not a row the store wrote: what it holds cannot be trusted to be complete.
                    break;
                }
            }
        }
        if (!out.isOk()) {
            return false;
        }
        // Each word's rows list its mails in ascending order, mostly: one after another.
        if (!std::is_sorted(items.begin() + before, items.end())) {
            std::sort(items.begin() + before, items.end());
        }
        if (before > 0) {
            std::inplace_merge(items.begin(), items.begin() + before, items.end());
        }
    }
    if (most >= 0 && qsizetype(items.size()) > most && complete) {
        *complete = false;
    }
    items.erase(std::unique(items.begin(), items.end()), items.end());
    return true;
}
} // namespace Corvel
