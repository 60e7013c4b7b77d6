#pragma once

// Internal to the store library: what the mail text index needs of SQLite beyond SQL.

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>

class QSqlDatabase;

namespace Corvel
{
// The names under which the tokenizers are known to FTS5: the one of the mail index (words
// and the pairs around separators), and the one of its older layouts (every pair).
inline constexpr char WordTokenizerName[] = "corvel_words";
inline constexpr char BigramTokenizerName[] = "corvel_bigram";

// One code point of UTF-8 text: its length in bytes and a key for it. Text that is not
// valid UTF-8 (the index only sees folded text, but a store file may have been written by
// anything) is taken a byte at a time and keyed apart from every real code point.
struct CodePoint
{
    int length;
    quint32 key;
};

inline CodePoint nextCodePoint(const unsigned char *at, const unsigned char *end)
{
    const unsigned char lead = at[0];
    if (lead < 0x80) {
        return {1, lead};
    }
    int length = 1;
    quint32 value = lead;
    if (lead >= 0xf0 && lead < 0xf5) {
        length = 4;
        value = lead & 0x07;
    } else if (lead >= 0xe0 && lead < 0xf0) {
        length = 3;
        value = lead & 0x0f;
    } else if (lead >= 0xc2 && lead < 0xe0) {
        length = 2;
        value = lead & 0x1f;
    } else {
        return {1, 0x110000u + lead};
    }
    if (end - at < length) {
        return {1, 0x110000u + lead};
    }
    for (int i = 1; i < length; ++i) {
        if ((at[i] & 0xc0) != 0x80) {
            return {1, 0x110000u + lead};
        }
        value = (value << 6) | (at[i] & 0x3f);
    }
    // Overlong forms and values beyond Unicode would share a key with a real code point.
    if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10ffff))) {
        return {1, 0x110000u + lead};
    }
    return {length, value};
}

// Whether a code point belongs to a word: letters, digits and marks. Everything else
// (spaces, punctuation, symbols, bytes that are no UTF-8) separates words.
inline bool isWordCodePoint(quint32 key)
{
    if (key < 0x80) {
        return (key >= 'a' && key <= 'z') || (key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z');
    }
    return key <= 0x10ffff && (QChar::isLetterOrNumber(char32_t(key)) || QChar::isMark(char32_t(key)));
}

// Calls found(offset, length) for each word of UTF-8 text: each longest run of word code
// points, in order. The index and the queries split text only here, so that a text with no
// separator in it lies within one word of every text that holds it.
template<typename Found> void forEachWord(QByteArrayView text, Found &&found)
{
    const auto *begin = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = begin + text.size();
    const unsigned char *start = nullptr;
    for (const unsigned char *at = begin; at < end;) {
        const CodePoint point = nextCodePoint(at, end);
        if (isWordCodePoint(point.key)) {
            if (!start) {
                start = at;
            }
        } else if (start) {
            found(qsizetype(start - begin), qsizetype(at - start));
            start = nullptr;
        }
        at += point.length;
    }
    if (start) {
        found(qsizetype(start - begin), qsizetype(end - start));
    }
}

// Words longer than this (in UTF-8 bytes) are not indexed one by one: a mail that holds one
// carries LongWordToken instead, which any query for a part of a word also asks for.
inline constexpr qsizetype MaxIndexedWordBytes = 64;
// The index term of a word starts with this character, which no word holds.
inline constexpr char WordTokenMark = '\x01';
// After it, a digest of the word in this many characters (of 64). Terms of the words
// themselves made the index take twice as long to build; a digest is shorter, of one length,
// and two words that share one only make each other's mails candidates (every candidate is
// checked against its text).
inline constexpr int WordDigestChars = 8;

// Writes the index term of a word into `term`.
inline void wordTerm(QByteArrayView word, QByteArray &term)
{
    // FNV-1a and a final mix: the same in every version of the program, for an index kept
    // on disk.
    quint32 hash = 2166136261u;
    for (const char c : word) {
        hash = (hash ^ quint8(c)) * 16777619u;
    }
    hash ^= hash >> 15;
    hash *= 0x2c1b3c6du;
    hash ^= hash >> 12;
    quint32 second = hash * 0x9e3779b9u;
    second ^= second >> 16;
    const quint64 both = (quint64(hash) << 32) | second;
    static constexpr char Digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_";
    term.resize(1 + WordDigestChars);
    term[0] = WordTokenMark;
    for (int i = 0; i < WordDigestChars; ++i) {
        term[1 + i] = Digits[(both >> (6 * i)) & 63];
    }
}

// The term of a mail that holds a word longer than MaxIndexedWordBytes.
inline constexpr char LongWordToken[] = "\x01\x01";

// Installs, on one open connection:
// - the FTS5 tokenizer "corvel_words": every distinct word of a text (forEachWord) as
//   its term (wordTerm()), or LongWordToken for the words too long, and every distinct
//   pair of adjacent code points of which one or both are no word code point (the index
//   keeps no positions, so repeats would only cost time); a query term is taken as it is;
// - the FTS5 tokenizer "corvel_bigram" of older layouts: every distinct pair;
// - the SQL function corvel_contains(text, part): 1 when the UTF-8 bytes of part occur in
//   text, else 0 (NULL text: 0). Both sides are folded text, valid UTF-8, so a byte match
//   always starts and ends on character boundaries.
// Every connection that touches the mail index needs them before its first statement.
bool installSearchExtensions(QSqlDatabase &db, QString &error);

// The distinct pairs of a folded text that the word tokenizer indexes (those with a separator
// in them), as FTS5 query terms joined with AND (each quoted, so that no character of the
// text acts as query syntax); empty when the text has none. At most maxTerms terms, spread
// over the text: any subset of the pairs still finds every mail that holds the text, and the
// caller checks each one.
QString separatorPairQuery(const QString &foldedText, int maxTerms = 12);
} // namespace Corvel
