/*
 * Builds the terms of a search and maps mail fields to the string keys that leaves carry. An
 * EmailSearchTerm keeps its field only as that key, and SearchQuery gathers its terms under one
 * root group.
 */
#include "corvelsearchterm.h"

using namespace Qt::StringLiterals;

namespace Corvel
{
SearchTerm::SearchTerm(Relation relation)
    : mRelation(relation)
{ }

// The key must not be empty: isGroup() tells a leaf from a group by that alone.
SearchTerm::SearchTerm(const QString &key, const QVariant &value, Condition condition)
    : mKey(key)
    , mValue(value)
    , mCondition(condition)
{ }

EmailSearchTerm::EmailSearchTerm(EmailSearchField field, const QVariant &value, Condition condition)
    : SearchTerm(toKey(field), value, condition)
{ }

QString EmailSearchTerm::toKey(EmailSearchField field)
{
    switch (field) {
    case Subject:
        return u"email.subject"_s;
    case HeaderFrom:
        return u"email.from"_s;
    case HeaderTo:
        return u"email.to"_s;
    case HeaderCC:
        return u"email.cc"_s;
    case Body:
        return u"email.body"_s;
    case Message:
        return u"email.message"_s;
    case Unknown:
        break;
    }
    // Not empty, so that a term of an unknown field still counts as a leaf.
    return u"email.unknown"_s;
}

EmailSearchTerm::EmailSearchField EmailSearchTerm::fromKey(const QString &key)
{
    // Searching through toKey() keeps both directions in step, but a new field must join this list
    // too.
    for (EmailSearchField field : {Subject, HeaderFrom, HeaderTo, HeaderCC, Body, Message}) {
        if (toKey(field) == key) {
            return field;
        }
    }
    return Unknown;
}

SearchQuery::SearchQuery(SearchTerm::Relation relation)
    : mRoot(relation)
{ }

void SearchQuery::addTerm(const SearchTerm &term)
{
    mRoot.addSubTerm(term);
}

void SearchQuery::addTerm(const QString &key, const QVariant &value, SearchTerm::Condition condition)
{
    mRoot.addSubTerm(SearchTerm(key, value, condition));
}
} // namespace Corvel
