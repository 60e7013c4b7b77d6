#pragma once

// Internal to the store library: the words of the mail text and the mails that hold them.

#include "corvelitem.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace Corvel
{
class StoreSession;
struct StoreOutcome;

// The hash the word tables of the store library probe with.
inline quint32 wordHash(QByteArrayView word)
{
    return quint32(qHash(word));
}

// Every word (forEachWord) of at most MaxIndexedWordBytes bytes that a stored mail's folded
// text holds or held, with its id: the table mail_words, read into memory. It may hold words
// of mails that went, never lacks a word of a stored one, so that a text that no listed word
// holds is in no mail but those with a word too long to list. A list is never changed once
// built.
class MailWordList
{
public:
    // The id of a listed word; 0 when it is not listed.
    qint64 idOf(QByteArrayView word) const { return idOf(word, wordHash(word)); }
    // The same, with the word's wordHash() worked out before.
    qint64 idOf(QByteArrayView word, quint32 hash) const;
    // The ids of the listed words that hold `part`; false when more than `most` do (then
    // `ids` is incomplete). With `atStart` only words that start with it, with `atEnd` only
    // words that end with it.
    bool wordsContaining(QByteArrayView part, qsizetype most, QList<qint64> &ids, bool atStart = false,
                         bool atEnd = false) const;
    // The id under which mails with a word too long to list are kept; 0 when there are none.
    qint64 longWordId() const { return mLongWordId; }

    // The list brought up to date with the table (null when reading fails, with out set).
    // Outside a write transaction the process keeps the new list for the next caller on the
    // same file; inside one it may have read words that a roll-back takes away again, so it
    // is the caller's alone.
    static std::shared_ptr<const MailWordList> current(StoreSession &session, StoreOutcome &out);
    // The list the process keeps for the session's file without asking the table: maybe
    // behind it, maybe null.
    static std::shared_ptr<const MailWordList> kept(StoreSession &session);

private:
    void append(QByteArrayView word, qint64 id);
    void buildSlots();
    QByteArrayView wordAt(qsizetype index) const;

    // "\nword\nword\n": one search over all of it finds every word that holds a part.
    QByteArray mText = QByteArray(1, '\n');
    // Per word, in the order of the list: where it starts in mText, and its id.
    std::vector<quint32> mStarts;
    std::vector<qint64> mIds;
    // Open addressing over the words: the index of each word plus one, 0 for a free slot.
    std::vector<quint32> mSlots;
    qint64 mLongWordId = 0;
    qint64 mLastId = 0;
    QByteArray mLastWord;
};

// The words of a mail's folded texts for the word list, for MailWordItems::add(): each
// distinct listed word once, in the order it first occurs, and LongWordMarker once when the
// texts hold a word too long to list. Each entry is the word's wordHash() (4 bytes, in the
// machine's order), its length (1 byte) and its bytes: the parsing threads hash and
// de-duplicate, so that the writing thread only looks each word up once.
QByteArray listedWords(const QList<QByteArrayView> &texts);

// The words of the mails of one bulk write, each given a number of its own by the parsing
// threads as they meet it, so that the writing thread gathers a mail's words by number, with
// one look-up in an array, rather than by hashing and comparing each of them again.
// Numbers are small and dense; safe to use from any thread.
class MailWordNumbers
{
public:
    MailWordNumbers();
    ~MailWordNumbers();
    Q_DISABLE_COPY_MOVE(MailWordNumbers)

    // The numbers of the words of listedWords() entries, in their order.
    void numbersOf(const QByteArray &listed, std::vector<quint32> &numbers);
    // The word of a number handed out, with its wordHash().
    QByteArray wordOf(quint32 number, quint32 &hash) const;

private:
    struct Shard;
    // Words go to a shard by their hash, so that threads seldom wait for one another.
    static constexpr int ShardBits = 6;
    std::unique_ptr<Shard[]> mShards;
};

// The mails of each word, gathered over a write and written as one row per word: a row
// (mail_word_items) holds the ids of the mails in order, each as its distance from the one
// before it in a variable-length number. Rows of mails that went or changed stay; ids are
// never given out again, and every candidate is checked against its text.
class MailWordItems
{
public:
    void add(Item::Id item, const QByteArray &words);
    // The same, with the words as `numbers` gave them.
    void add(Item::Id item, const std::shared_ptr<const MailWordNumbers> &numbers, const std::vector<quint32> &words);
    bool isEmpty() const { return mPairs.empty(); }
    qsizetype idCount() const { return qsizetype(mPairs.size()); }
    // Writes the rows, listing new words, and starts over.
    bool write(StoreSession &session, StoreOutcome &out);

private:
    QByteArrayView wordAt(quint32 index) const;
    void grow();
    // The index of a word in mWords, added when new.
    quint32 indexOf(QByteArrayView word, quint32 hash);

    // The distinct words so far, one after the other, and where each starts (one more: the
    // end); an open-addressing table over them (hash, index plus one); and each (word, mail)
    // in the order they came, sorted by word only when written. An import adds a few hundred
    // words per mail: this keeps each to one probe of a small table and one append.
    QByteArray mWords;
    std::vector<quint32> mStarts{0};
    std::vector<quint32> mHashes;
    std::vector<std::pair<quint32, quint32>> mSlots;
    std::vector<std::pair<quint32, qint64>> mPairs;
    // The numbers last given words by, and for each number the index of its word plus one
    // (0: not met in this write). Holding on to them keeps the numbers from being reused.
    std::shared_ptr<const MailWordNumbers> mNumbers;
    std::vector<quint32> mIndexOfNumber;
};

// The ids of the mails listed under any of the words, in ascending order. With `most` at 0 or
// above, reading stops once the rows list more than `most` ids (repeats counted), and
// `complete` says whether all were read.
bool mailsOfWords(StoreSession &session, const QList<qint64> &words, std::vector<qint64> &items, StoreOutcome &out,
                  qsizetype most = -1, bool *complete = nullptr);
} // namespace Corvel
