#include "corvelsqlitesearch_p.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace Corvel
{
namespace
{
// One code point of UTF-8 text: its length in bytes and a key for it. Text that is not
// valid UTF-8 (the index only sees folded text, but a store file may have been written by
// anything) is taken a byte at a time and keyed apart from every real code point.
struct CodePoint
{
    int length;
    quint32 key;
};

CodePoint nextCodePoint(const unsigned char *at, const unsigned char *end)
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

// The n-grams seen in the text of one tokenizer call. Open addressing over a table that
// belongs to the thread and is reused call after call. A key holds up to three code points
// of 21 bits each (the top bit marks a pair); beside each slot the number of the call that
// wrote it, so that nothing needs clearing between calls.
class NgramSet
{
public:
    void reset(qsizetype textBytes)
    {
        // At most two n-grams per byte; a table at most half full keeps probes short.
        const qsizetype wanted = std::min<qsizetype>(qsizetype(1) << 22, std::max<qsizetype>(64, textBytes * 4));
        // Grown for a large text, the table shrinks again for small ones, so that a thread
        // does not keep megabytes for a mail it indexed once.
        const bool tooLarge = qsizetype(mKeys.size()) > std::max<qsizetype>(wanted * 16, 1 << 16);
        if (qsizetype(mKeys.size()) < wanted || tooLarge) {
            qsizetype size = 64;
            while (size < wanted) {
                size *= 2;
            }
            std::vector<quint64>(size_t(size), 0).swap(mKeys);
            std::vector<quint32>(size_t(size), 0).swap(mGenerations);
            mGeneration = 0;
            mMask = size_t(size - 1);
            mShift = 64 - std::countr_zero(quint64(size));
        }
        if (++mGeneration == 0) {
            std::fill(mGenerations.begin(), mGenerations.end(), 0);
            mGeneration = 1;
        }
        mCount = 0;
    }

    // True when the key is new in this call. Once the table is more than half full every
    // key counts as new: a repeated n-gram costs the index a little time, never a wrong answer.
    bool insert(quint64 key)
    {
        if (mCount * 2 > qsizetype(mKeys.size())) {
            return true;
        }
        size_t at = size_t((key * 0x9e3779b97f4a7c15ull) >> mShift);
        while (mGenerations[at] == mGeneration) {
            if (mKeys[at] == key) {
                return false;
            }
            at = (at + 1) & mMask;
        }
        mKeys[at] = key;
        mGenerations[at] = mGeneration;
        ++mCount;
        return true;
    }

private:
    std::vector<quint64> mKeys;
    std::vector<quint32> mGenerations;
    quint32 mGeneration = 0;
    qsizetype mCount = 0;
    size_t mMask = 0;
    int mShift = 64;
};

constexpr quint64 PairMark = quint64(1) << 63;

int createTokenizer(void *, const char **, int, Fts5Tokenizer **tokenizer)
{
    // The tokenizer has no state of its own; FTS5 wants a non-null handle.
    static char sHandle;
    *tokenizer = reinterpret_cast<Fts5Tokenizer *>(&sHandle);
    return SQLITE_OK;
}

void deleteTokenizer(Fts5Tokenizer *) { }

// Every distinct pair of adjacent code points of the text and, with Triples, every distinct
// run of three as well.
template<bool Triples>
int tokenize(Fts5Tokenizer *, void *context, int flags, const char *text, int textBytes,
             int (*token)(void *, int, const char *, int, int, int))
{
    if (!text || textBytes < 2) {
        return SQLITE_OK;
    }
    // A query term is one n-gram already (see ngramQuery); cut into its pairs it would be a
    // phrase, which an index without positions cannot look up.
    if (flags & FTS5_TOKENIZE_QUERY) {
        return token(context, 0, text, textBytes, 0, textBytes);
    }
    thread_local NgramSet seen;
    seen.reset(textBytes);
    const auto *begin = reinterpret_cast<const unsigned char *>(text);
    const auto *end = begin + textBytes;
    // The start of the code point before the previous one (null until there is one), of the
    // previous one, and their keys.
    const unsigned char *beforeStart = nullptr;
    quint32 beforeKey = 0;
    const unsigned char *previous = begin;
    CodePoint first = nextCodePoint(previous, end);
    const auto emit = [&](const unsigned char *from, const unsigned char *to) {
        const int start = int(from - begin);
        const int stop = int(to - begin);
        return token(context, 0, text + start, stop - start, start, stop);
    };
    for (const unsigned char *at = previous + first.length; at < end;) {
        const CodePoint second = nextCodePoint(at, end);
        const unsigned char *stop = at + second.length;
        if (seen.insert(PairMark | (quint64(first.key) << 21) | second.key)) {
            if (const int rc = emit(previous, stop); rc != SQLITE_OK) {
                return rc;
            }
        }
        if constexpr (Triples) {
            if (beforeStart && seen.insert((quint64(beforeKey) << 42) | (quint64(first.key) << 21) | second.key)) {
                if (const int rc = emit(beforeStart, stop); rc != SQLITE_OK) {
                    return rc;
                }
            }
        }
        beforeStart = previous;
        beforeKey = first.key;
        previous = at;
        first = second;
        at = stop;
    }
    return SQLITE_OK;
}

void containsFunction(sqlite3_context *context, int, sqlite3_value **values)
{
    // The bytes as stored: asking a blob for its text would copy it to add a terminator.
    if (sqlite3_value_type(values[0]) == SQLITE_NULL || sqlite3_value_type(values[1]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    const void *haystack = sqlite3_value_blob(values[0]);
    const void *needle = sqlite3_value_blob(values[1]);
    const int haystackBytes = sqlite3_value_bytes(values[0]);
    const int needleBytes = sqlite3_value_bytes(values[1]);
    sqlite3_result_int(context,
                       needleBytes == 0 ||
                           (haystack && memmem(haystack, size_t(haystackBytes), needle, size_t(needleBytes))));
}

QString sqliteError(sqlite3 *db, const char *what)
{
    return u"%1: %2"_s.arg(QLatin1StringView(what), QString::fromUtf8(sqlite3_errmsg(db)));
}
} // namespace

bool installSearchExtensions(QSqlDatabase &db, QString &error)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        error = u"The database driver gives no SQLite handle"_s;
        return false;
    }
    sqlite3 *connection = *static_cast<sqlite3 *const *>(handle.constData());
    if (!connection) {
        error = u"The database connection is not open"_s;
        return false;
    }
    if (sqlite3_create_function_v2(connection, "corvel_contains", 2,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, containsFunction,
                                   nullptr, nullptr, nullptr) != SQLITE_OK) {
        error = sqliteError(connection, "Cannot install the text search function");
        return false;
    }

    // The FTS5 interface is handed out through a pointer-passing query.
    fts5_api *api = nullptr;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(connection, "SELECT fts5(?1)", -1, &statement, nullptr) != SQLITE_OK) {
        error = sqliteError(connection, "The SQLite library has no FTS5");
        return false;
    }
    sqlite3_bind_pointer(statement, 1, static_cast<void *>(&api), "fts5_api_ptr", nullptr);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
    if (!api || api->iVersion < 2) {
        error = u"The SQLite library has no usable FTS5"_s;
        return false;
    }
    // Stores of an older layout are upgraded through the pairs-only index.
    fts5_tokenizer pairs{createTokenizer, deleteTokenizer, tokenize<false>};
    fts5_tokenizer ngrams{createTokenizer, deleteTokenizer, tokenize<true>};
    if (api->xCreateTokenizer(api, BigramTokenizerName, nullptr, &pairs, nullptr) != SQLITE_OK ||
        api->xCreateTokenizer(api, NgramTokenizerName, nullptr, &ngrams, nullptr) != SQLITE_OK) {
        error = sqliteError(connection, "Cannot install the text index tokenizer");
        return false;
    }
    return true;
}

QString ngramQuery(const QString &foldedText, int maxTerms)
{
    const QList<uint> points = foldedText.toUcs4();
    // A text of three code points or more is looked up by its runs of three, which are far
    // rarer than pairs; a shorter one (or one whose every run holds a NUL) by its pairs.
    QStringList terms;
    for (const qsizetype width : {3, 2}) {
        QSet<QString> seen;
        for (qsizetype i = 0; i + width <= points.size(); ++i) {
            // FTS5 reads its query up to the first NUL; an n-gram with one is left out (any
            // subset of the n-grams is a filter that still finds every mail).
            const auto from = points.cbegin() + i;
            if (std::find(from, from + width, 0u) != from + width) {
                continue;
            }
            QString gram = QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData() + i), width);
            if (seen.contains(gram)) {
                continue;
            }
            seen.insert(gram);
            gram.replace(u'"', u"\"\""_s);
            terms.append(u'"' + gram + u'"');
        }
        if (!terms.isEmpty()) {
            break;
        }
    }
    if (terms.size() > maxTerms && maxTerms > 0) {
        // Spread over the text: its start, its end and evenly between.
        QStringList spread;
        for (int n = 0; n < maxTerms; ++n) {
            spread.append(terms.at(qsizetype(n) * (terms.size() - 1) / (maxTerms - 1 > 0 ? maxTerms - 1 : 1)));
        }
        spread.removeDuplicates();
        terms = spread;
    }
    return terms.join(u" AND "_s);
}
} // namespace Corvel
