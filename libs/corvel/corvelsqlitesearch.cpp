#include "corvelsqlitesearch_p.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

#include <cstring>
#include <vector>

using namespace Qt::StringLiterals;

namespace Corvel
{
namespace
{
// The pairs seen in the text of one tokenizer call. Open addressing over a table that
// belongs to the thread and is reused call after call. A slot holds the pair (two keys of
// 21 bits) and, above it, the number of the call that wrote it, so that nothing needs
// clearing between calls and a probe reads one word.
class PairSet
{
public:
    static constexpr int KeyBits = 42;
    static constexpr quint64 KeyMask = (quint64(1) << KeyBits) - 1;
    static constexpr quint64 LastGeneration = (quint64(1) << (64 - KeyBits)) - 1;

    void reset(qsizetype textBytes)
    {
        // At most one pair per byte; a table at most half full keeps probes short.
        const qsizetype wanted = std::min<qsizetype>(qsizetype(1) << 21, std::max<qsizetype>(64, textBytes * 2));
        // Grown for a large text, the table shrinks again for small ones, so that a thread
        // does not keep megabytes for a mail it indexed once.
        const bool tooLarge = qsizetype(mSlots.size()) > std::max<qsizetype>(wanted * 16, 1 << 16);
        if (qsizetype(mSlots.size()) < wanted || tooLarge) {
            qsizetype size = 64;
            while (size < wanted) {
                size *= 2;
            }
            std::vector<quint64>(size_t(size), 0).swap(mSlots);
            mGeneration = 0;
            mMask = size_t(size - 1);
            mShift = 64 - std::countr_zero(quint64(size));
        }
        if (++mGeneration > LastGeneration) {
            std::fill(mSlots.begin(), mSlots.end(), 0);
            mGeneration = 1;
        }
        mTag = mGeneration << KeyBits;
        mCount = 0;
    }

    // True when the pair is new in this call. Once the table is more than half full every
    // pair counts as new: a repeated pair costs the index a little time, never a wrong answer.
    bool insert(quint64 key)
    {
        if (mCount * 2 > qsizetype(mSlots.size())) {
            return true;
        }
        const quint64 slot = mTag | key;
        size_t at = size_t((key * 0x9e3779b97f4a7c15ull) >> mShift);
        while ((mSlots[at] & ~KeyMask) == mTag) {
            if (mSlots[at] == slot) {
                return false;
            }
            at = (at + 1) & mMask;
        }
        mSlots[at] = slot;
        ++mCount;
        return true;
    }

private:
    std::vector<quint64> mSlots;
    quint64 mGeneration = 0;
    quint64 mTag = 0;
    qsizetype mCount = 0;
    size_t mMask = 0;
    int mShift = 64;
};

// Calls token(start, stop) for each distinct pair of adjacent code points of the text, in
// the order they first occur: the tokens the bigram tokenizer gives FTS5.
template<typename Token> int forEachBigram(const char *text, int textBytes, Token &&token)
{
    if (!text || textBytes < 2) {
        return SQLITE_OK;
    }
    thread_local PairSet seen;
    seen.reset(textBytes);
    const auto *begin = reinterpret_cast<const unsigned char *>(text);
    const auto *end = begin + textBytes;
    const unsigned char *previous = begin;
    CodePoint first = nextCodePoint(previous, end);
    for (const unsigned char *at = previous + first.length; at < end;) {
        const CodePoint second = nextCodePoint(at, end);
        if (seen.insert((quint64(first.key) << 21) | second.key)) {
            if (const int rc = token(int(previous - begin), int(at - begin) + second.length); rc != SQLITE_OK) {
                return rc;
            }
        }
        previous = at;
        first = second;
        at += second.length;
    }
    return SQLITE_OK;
}

// The tokens worked out ahead that the tokenizer may hand over on this thread now.
thread_local const BigramTokens *tReplay = nullptr;

int createTokenizer(void *, const char **, int, Fts5Tokenizer **tokenizer)
{
    // The tokenizer has no state of its own; FTS5 wants a non-null handle.
    static char sHandle;
    *tokenizer = reinterpret_cast<Fts5Tokenizer *>(&sHandle);
    return SQLITE_OK;
}

void deleteTokenizer(Fts5Tokenizer *) { }

int tokenize(Fts5Tokenizer *, void *context, int, const char *text, int textBytes,
             int (*token)(void *, int, const char *, int, int, int))
{
    if (!text || textBytes < 2) {
        return SQLITE_OK;
    }
    const auto hand = [&](int start, int stop) { return token(context, 0, text + start, stop - start, start, stop); };
    // Only for the very bytes they were worked out from: whatever FTS5 asks, in whatever
    // order, it gets what tokenizing would give.
    if (int rc = SQLITE_OK; tReplay && tReplay->replay(QByteArrayView(text, textBytes), rc, hand)) {
        return rc;
    }
    return forEachBigram(text, textBytes, hand);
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
    fts5_tokenizer tokenizer{createTokenizer, deleteTokenizer, tokenize};
    if (api->xCreateTokenizer(api, BigramTokenizerName, nullptr, &tokenizer, nullptr) != SQLITE_OK) {
        error = sqliteError(connection, "Cannot install the text index tokenizer");
        return false;
    }
    return true;
}

BigramTokens::BigramTokens(std::initializer_list<QByteArrayView> texts)
{
    Q_ASSERT(texts.size() <= size_t(MostTexts));
    qsizetype bytes = 0;
    for (const QByteArrayView text : texts) {
        bytes += text.size();
    }
    // Most pairs of a mail's text are distinct: about one token per byte.
    mTokens.reserve(size_t(std::min<qsizetype>(bytes, 1 << 20)));
    for (const QByteArrayView text : texts) {
        if (mCount == MostTexts) {
            break;
        }
        Text &known = mTexts[size_t(mCount++)];
        known.data = text.data();
        known.bytes = text.size();
        if (text.size() >= qsizetype(1) << (32 - LengthBits) ||
            mTokens.size() + size_t(text.size()) >= (size_t(1) << 31)) {
            known.first = quint32(-1);
            continue;
        }
        known.first = quint32(mTokens.size());
        forEachBigram(text.data(), int(text.size()), [&](int start, int stop) {
            mTokens.push_back((quint32(start) << LengthBits) | quint32(stop - start));
            return SQLITE_OK;
        });
        known.last = quint32(mTokens.size());
    }
}

BigramReplay::BigramReplay(const BigramTokens &tokens)
    : mOuter(tReplay)
{
    tReplay = &tokens;
}

BigramReplay::~BigramReplay()
{
    tReplay = mOuter;
}

QString bigramQuery(const QString &foldedText, int maxTerms)
{
    const QList<uint> points = foldedText.toUcs4();
    QStringList terms;
    QSet<quint64> keys;
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        // FTS5 reads its query up to the first NUL; a pair with one is left out (any subset of
        // the pairs is a filter that still finds every mail).
        if (points.at(i) == 0 || points.at(i + 1) == 0) {
            continue;
        }
        const quint64 key = (quint64(points.at(i)) << 32) | points.at(i + 1);
        if (keys.contains(key)) {
            continue;
        }
        keys.insert(key);
        QString pair = QString::fromUcs4(reinterpret_cast<const char32_t *>(points.constData() + i), 2);
        pair.replace(u'"', u"\"\""_s);
        terms.append(u'"' + pair + u'"');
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
