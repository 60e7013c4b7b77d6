#pragma once

// Internal to the store library: what the mail text index needs of SQLite beyond SQL.

#include <QString>

class QSqlDatabase;

namespace Corvel
{
// The name under which the bigram tokenizer is known to FTS5.
inline constexpr char BigramTokenizerName[] = "corvel_bigram";

// Installs, on one open connection:
// - the FTS5 tokenizer "corvel_bigram": every pair of adjacent code points of a text, each
//   distinct pair once (the index keeps no positions, so repeats would only cost time);
// - the SQL function corvel_contains(text, part): 1 when the UTF-8 bytes of part occur in
//   text, else 0 (NULL text: 0). Both sides are folded text, valid UTF-8, so a byte match
//   always starts and ends on character boundaries.
// Every connection that touches the mail index needs them before its first statement.
bool installSearchExtensions(QSqlDatabase &db, QString &error);

// The distinct bigrams of a folded text, as FTS5 query terms joined with AND (each quoted,
// so that no character of the text acts as query syntax); empty when the text has fewer
// than two code points. At most maxTerms terms, spread over the text: any subset of the
// bigrams still finds every mail that holds the text, and the caller checks each one.
QString bigramQuery(const QString &foldedText, int maxTerms = 12);
} // namespace Corvel
