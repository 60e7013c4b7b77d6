#pragma once

// Internal to the store library: the distinct words of the mail text index.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace Corvel
{
class StoreSession;
struct StoreOutcome;

// Every word (forEachWord) of at most MaxIndexedWordBytes bytes that a stored mail's folded
// text holds or held: the table mail_words, read into memory. It may hold words of mails
// that went, never lack a word of a stored one, so that a text that no listed word holds is
// in no mail but those with a word too long to list. A list is never changed once built.
class MailWordList
{
public:
    bool contains(QByteArrayView word) const;
    // The listed words that hold `part`, in the order of the list; false when more than
    // `most` do (then `found` is incomplete).
    bool wordsContaining(QByteArrayView part, qsizetype most, QList<QByteArrayView> &found) const;
    qsizetype size() const { return mCount; }

    // The list brought up to date with the table, sharing nothing with the one it replaces
    // (null when reading fails, with out set). Outside a write transaction the process keeps
    // the new list for the next caller on the same file; inside one it may have read words
    // that a roll-back takes away again, so it is the caller's alone.
    static std::shared_ptr<const MailWordList> current(StoreSession &session, StoreOutcome &out);
    // The list the process keeps for the session's file without asking the table: maybe
    // behind it, maybe null.
    static std::shared_ptr<const MailWordList> kept(StoreSession &session);

private:
    void append(QByteArrayView word);
    void buildSlots();

    // "\nword\nword\n": one search over all of it finds every word that holds a part.
    QByteArray mText = QByteArray(1, '\n');
    // Open addressing over the words: the offset of each word in mText, 0 for a free slot.
    std::vector<quint32> mSlots;
    qsizetype mCount = 0;
    qint64 mLastId = 0;
    QByteArray mLastWord;
};

// The distinct words of a mail's folded texts that the word list must hold, each followed
// by '\n'.
QByteArray listedWords(const QList<QByteArrayView> &texts);
} // namespace Corvel
