#pragma once

// Internal to the store library: what the mail text index needs of SQLite beyond SQL.

#include <QByteArrayView>
#include <QChar>
#include <QString>

#include <array>
#include <cstring>
#include <initializer_list>
#include <vector>

class QSqlDatabase;

namespace Corvel
{
// The name under which the bigram tokenizer is known to FTS5.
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

// Words longer than this (in UTF-8 bytes) are not listed one by one: a mail that holds one
// is listed under LongWordMarker instead, which any search for a part of a word also asks for.
inline constexpr qsizetype MaxIndexedWordBytes = 64;
// Where the word list keeps the mails with a word too long to list; no word is this.
inline constexpr char LongWordMarker[] = "\x01";

// Installs, on one open connection:
// - the FTS5 tokenizer "corvel_bigram": every pair of adjacent code points of a text, each
//   distinct pair once (the index keeps no positions, so repeats would only cost time);
// - the SQL function corvel_contains(text, part): 1 when the UTF-8 bytes of part occur in
//   text, else 0 (NULL text: 0). Both sides are folded text, valid UTF-8, so a byte match
//   always starts and ends on character boundaries.
// Every connection that touches the mail index needs them before its first statement.
bool installSearchExtensions(QSqlDatabase &db, QString &error);

// The tokens the bigram tokenizer gives each of a few texts, worked out ahead (on the
// threads that parse a bulk import), so that the writing thread only hands them to FTS5
// (BigramReplay). One allocation for all of them: the writer frees them, mail after mail.
class BigramTokens
{
public:
    static constexpr qsizetype MostTexts = 8;

    BigramTokens() = default;
    // At most MostTexts texts; a text too large to keep its tokens this way is left to the
    // tokenizer.
    explicit BigramTokens(std::initializer_list<QByteArrayView> texts);

    // The tokens of the texts given, byte for byte the same as one of those worked out ahead;
    // false when there are none.
    template<typename Token> bool replay(QByteArrayView text, int &rc, Token &&token) const
    {
        for (qsizetype n = 0; n < mCount; ++n) {
            const Text &known = mTexts[size_t(n)];
            if (known.first == quint32(-1) || known.bytes != text.size() ||
                std::memcmp(known.data, text.data(), size_t(text.size())) != 0) {
                continue;
            }
            rc = 0;
            for (quint32 i = known.first; i < known.last && rc == 0; ++i) {
                const int start = int(mTokens[i] >> LengthBits);
                rc = token(start, start + int(mTokens[i] & LengthMask));
            }
            return true;
        }
        return false;
    }

private:
    // A pair of code points is at most 8 bytes: its length in the low bits, its start above.
    static constexpr int LengthBits = 4;
    static constexpr quint32 LengthMask = (1u << LengthBits) - 1;
    struct Text
    {
        // The bytes worked out from (which must outlive the tokens), and their tokens in
        // mTokens; first is -1 for a text left to the tokenizer.
        const char *data = nullptr;
        qsizetype bytes = 0;
        quint32 first = 0;
        quint32 last = 0;
    };
    std::vector<quint32> mTokens;
    std::array<Text, MostTexts> mTexts{};
    qsizetype mCount = 0;
};

// While it lives, the bigram tokenizer of the calling thread hands FTS5 the tokens worked
// out ahead for any text it is given that they were worked out from, instead of working
// them out again.
class BigramReplay
{
public:
    explicit BigramReplay(const BigramTokens &tokens);
    ~BigramReplay();
    Q_DISABLE_COPY_MOVE(BigramReplay)

private:
    const BigramTokens *mOuter;
};

// The distinct bigrams of a folded text, as FTS5 query terms joined with AND (each quoted,
// so that no character of the text acts as query syntax); empty when the text has fewer
// than two code points. At most maxTerms terms, spread over the text: any subset of the
// bigrams still finds every mail that holds the text, and the caller checks each one.
QString bigramQuery(const QString &foldedText, int maxTerms = 12);
} // namespace Corvel
