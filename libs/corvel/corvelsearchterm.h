#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

namespace Corvel
{
// One condition of a search (a key, a value and how they compare), or a group of terms
// joined by a relation. Terms nest: a group may hold groups.
class SearchTerm
{
    Q_GADGET
public:
    enum class Relation {
        And,
        Or,
    };
    Q_ENUM(Relation)

    enum class Condition {
        // The whole field equals the value (case folded).
        Equal,
        // The field contains the value (case folded).
        Contains,
    };
    Q_ENUM(Condition)

    // An empty group.
    explicit SearchTerm(Relation relation = Relation::And);
    // A leaf.
    SearchTerm(const QString &key, const QVariant &value, Condition condition = Condition::Equal);

    bool isGroup() const { return mKey.isEmpty(); }
    QString key() const { return mKey; }
    QVariant value() const { return mValue; }
    Condition condition() const { return mCondition; }
    Relation relation() const { return mRelation; }

    void addSubTerm(const SearchTerm &term) { mSubTerms.append(term); }
    QList<SearchTerm> subTerms() const { return mSubTerms; }

private:
    QString mKey;
    QVariant mValue;
    Condition mCondition = Condition::Equal;
    Relation mRelation = Relation::And;
    QList<SearchTerm> mSubTerms;
};

// A term over the parts of a mail.
class EmailSearchTerm : public SearchTerm
{
    Q_GADGET
public:
    enum EmailSearchField {
        Unknown,
        Subject,
        HeaderFrom,
        HeaderTo,
        HeaderCC,
        // The text of the body (plain parts, HTML reduced to text).
        Body,
        // Subject, addresses and body together.
        Message,
    };
    Q_ENUM(EmailSearchField)

    EmailSearchTerm(EmailSearchField field, const QVariant &value, Condition condition = Condition::Contains);

    // The key a field has in a SearchTerm, and back (Unknown for keys of no mail field).
    static QString toKey(EmailSearchField field);
    static EmailSearchField fromKey(const QString &key);
};

// What an ItemSearchJob looks for: terms joined by one relation, and at most limit() items
// (newest first when a limit is set; < 0 for all).
class SearchQuery
{
public:
    explicit SearchQuery(SearchTerm::Relation relation = SearchTerm::Relation::And);

    void addTerm(const SearchTerm &term);
    void addTerm(const QString &key, const QVariant &value,
                 SearchTerm::Condition condition = SearchTerm::Condition::Equal);
    // The root group holding the terms.
    SearchTerm term() const { return mRoot; }
    bool isEmpty() const { return mRoot.subTerms().isEmpty(); }

    void setLimit(int limit) { mLimit = limit; }
    int limit() const { return mLimit; }

private:
    SearchTerm mRoot;
    int mLimit = -1;
};
} // namespace Corvel
