/*
 * Splits a written name into parts by working on its words from both ends. parse() first collapses
 * white space, then parseInto() branches on the first comma and calls itself when that comma
 * merely sets off suffixes. Titles and suffixes come off before the other words are shared out.
 * Words are matched in lower case but stored as written.
 */
#include "nameparser_p.h"

#include <QSet>
#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace Contacts
{
namespace
{
// Strips trailing dots and commas only: "Ph.D." becomes "ph.d", which is why the suffix list holds
// both "phd" and "ph.d".
QString normalisedToken(const QString &token)
{
    QString lower = token.toLower();
    while (lower.endsWith(u'.') || lower.endsWith(u',')) {
        lower.chop(1);
    }
    return lower;
}

bool isPrefix(const QString &token)
{
    static const QSet<QString> prefixes = {
        u"mr"_s,  u"mrs"_s,  u"ms"_s,  u"miss"_s, u"mx"_s,   u"dr"_s,   u"prof"_s,
        u"sir"_s, u"dame"_s, u"rev"_s, u"fr"_s,   u"herr"_s, u"frau"_s,
    };
    return prefixes.contains(normalisedToken(token));
}

bool isSuffix(const QString &token)
{
    static const QSet<QString> suffixes = {
        u"jr"_s, u"sr"_s, u"ii"_s, u"iii"_s, u"iv"_s, u"phd"_s, u"ph.d"_s, u"md"_s, u"m.d"_s, u"esq"_s, u"mba"_s,
    };
    return suffixes.contains(normalisedToken(token));
}

bool isParticle(const QString &token)
{
    static const QSet<QString> particles = {
        u"van"_s, u"von"_s, u"de"_s, u"der"_s, u"den"_s, u"del"_s, u"della"_s, u"da"_s,
        u"di"_s,  u"du"_s,  u"la"_s, u"le"_s,  u"ten"_s, u"ter"_s, u"bin"_s,   u"al"_s,
    };
    return particles.contains(token.toLower());
}

// The size checks leave at least one word, so "Dr." alone stays and becomes the given name.
// Suffixes are taken from the end and prepended, which keeps "MD PhD" in its written order.
void takePrefixesAndSuffixes(QStringList &tokens, QStringList &prefixes, QStringList &suffixes)
{
    while (tokens.size() > 1 && isPrefix(tokens.first())) {
        prefixes.append(tokens.takeFirst());
    }
    while (tokens.size() > 1 && isSuffix(tokens.last())) {
        suffixes.prepend(tokens.takeLast());
    }
}
} // namespace

NameParser::Parts NameParser::parse(const QString &name)
{
    Parts parts;
    parseInto(name.simplified(), parts);
    return parts;
}

void NameParser::parseInto(const QString &text, Parts &parts)
{
    if (text.isEmpty()) {
        return;
    }
    QStringList prefixes;
    QStringList suffixes;
    const qsizetype comma = text.indexOf(u',');
    if (comma >= 0) {
        const QString before = text.left(comma).trimmed();
        const QString after = text.mid(comma + 1).trimmed();
        QStringList afterTokens = after.split(u' ', Qt::SkipEmptyParts);
        // all_of() is true for an empty range, so without the first test "Public," would count as
        // a name with suffixes instead of a family name.
        const bool onlySuffixes =
            !afterTokens.isEmpty() && std::all_of(afterTokens.cbegin(), afterTokens.cend(), isSuffix);
        if (onlySuffixes) {
            // "John Q. Public, III": the comma only sets the suffix off.
            parseInto(before, parts);
            // Joins onto what the recursive call found: "John Public Jr., MD" gives "Jr. MD".
            // trimmed() drops the leading space when it found no suffix.
            parts[Suffix] = QStringList{parts[Suffix], after}.join(u' ').trimmed();
            return;
        }
        // "Public, John Q.": family name first.
        parts[FamilyName] = before;
        // In this form titles follow the comma: "Public, Dr. John Q." gives the prefix "Dr.", the
        // given name "John" and the additional name "Q.".
        takePrefixesAndSuffixes(afterTokens, prefixes, suffixes);
        if (!afterTokens.isEmpty()) {
            parts[GivenName] = afterTokens.takeFirst();
            parts[AdditionalName] = afterTokens.join(u' ');
        }
    } else {
        QStringList tokens = text.split(u' ', Qt::SkipEmptyParts);
        takePrefixesAndSuffixes(tokens, prefixes, suffixes);
        if (tokens.size() == 1) {
            parts[GivenName] = tokens.first();
        } else {
            qsizetype familyStart = tokens.size() - 1;
            // Pulls particles into the family name. For "Ludwig van Beethoven" familyStart goes
            // from 2 to 1, giving "van Beethoven" and no additional name. Stopping at 1 keeps the
            // first word as given name.
            while (familyStart > 1 && isParticle(tokens[familyStart - 1])) {
                --familyStart;
            }
            parts[GivenName] = tokens.first();
            parts[AdditionalName] = tokens.mid(1, familyStart - 1).join(u' ');
            parts[FamilyName] = tokens.mid(familyStart).join(u' ');
        }
    }
    // These assign, not append. The suffix-only branch returns earlier, so that the parts filled
    // by its recursive call are not overwritten.
    parts[Prefix] = prefixes.join(u' ');
    parts[Suffix] = suffixes.join(u' ');
}
} // namespace Contacts
