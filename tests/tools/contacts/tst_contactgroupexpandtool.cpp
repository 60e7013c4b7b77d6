// contact_group_expand against a real store: stored and plain members, repeats, members
// that were deleted, and groups that name each other.

#include "contacttooltestutils.h"

#include <contactgroupexpandtool.h>
#include <contactgroupexpandtooljob.h>
#include <deletecontacttool.h>

#include <corvel/corvelitemmodifyjob.h>

#include <contacts/addressee.h>
#include <contacts/contactgroup.h>

using namespace Qt::StringLiterals;
using namespace ContactToolTest;
using Contacts::Addressee;
using Contacts::ContactGroup;

// initTestCase() stores the contacts and groups once, and expand() searches those groups by name.
// The tests after that only need a query that passes the argument checks, since they look at how
// the tool ends and not at what it finds.
class ContactGroupExpandToolTest : public QObject
{
    Q_OBJECT
private:
    // Picked because it takes contact groups, but the contacts are stored in it too, so it has to
    // accept both types. The id checks in initTestCase() fail if it does not.
    Corvel::Collection mBook;

    Corvel::Item::Id storeContact(const QString &name, const QString &email = QString())
    {
        Addressee contact;
        contact.setNameFromString(name);
        contact.setFormattedName(name);
        if (!email.isEmpty()) {
            contact.setEmails({email});
        }
        return storeItem(Addressee::mimeType(), contact, mBook).id();
    }

    // A group names a stored member by its item id written as decimal text, so 12 becomes "12".
    static ContactGroup::ContactReference reference(Corvel::Item::Id id)
    {
        return ContactGroup::ContactReference(QString::number(id));
    }

    Corvel::Item::Id storeGroup(const ContactGroup &group)
    {
        return storeItem(ContactGroup::mimeType(), group, mBook).id();
    }

    // Starts from the stored item and replaces only its payload, so the id that other groups refer
    // to stays the same.
    bool rewriteGroup(Corvel::Item::Id id, const ContactGroup &group)
    {
        Corvel::Item item = fetchItem(id);
        item.setPayload(group);
        return runStoreJob<Corvel::ItemModifyJob>(new Corvel::ItemModifyJob(item));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(Corvel::Store::open(&error), qPrintable(error));
        // Without this the deletion at the end of the setup would wait for an answer to a
        // notification.
        QVERIFY(setAskModify(false));
        mBook = firstCollectionFor(ContactGroup::mimeType());
        QVERIFY(mBook.isValid());

        const Corvel::Item::Id anna = storeContact(u"Anna Berg"_s, u"anna@example.org"_s);
        const Corvel::Item::Id carl = storeContact(u"Carl Ohnepost"_s);
        const Corvel::Item::Id gone = storeContact(u"Gone Person"_s, u"gone@example.org"_s);
        QVERIFY(anna > 0 && carl > 0 && gone > 0);

        ContactGroup alpha(u"Team Alpha"_s);
        alpha.append(reference(anna));
        alpha.append(reference(carl));
        alpha.append(reference(gone));
        // Anna is added a second time on purpose: the tool lists a repeated member as often as the
        // group names it.
        alpha.append(reference(anna));
        alpha.append(ContactGroup::Data(u"Zed Extern"_s, u"zed@example.org"_s));
        QVERIFY(storeGroup(alpha) > 0);
        ContactGroup beta(u"Team Beta"_s);
        // With no name given, the member's line is the bare address, without angle brackets.
        beta.append(ContactGroup::Data(QString(), u"bea@example.org"_s));
        QVERIFY(storeGroup(beta) > 0);

        // Two groups that name each other, and the first itself too.
        const Corvel::Item::Id one = storeGroup(ContactGroup(u"Loop One"_s));
        ContactGroup two(u"Loop Two"_s);
        two.append(reference(one));
        const Corvel::Item::Id twoId = storeGroup(two);
        // A reference needs the id of an item that is already stored, so the loop cannot be
        // written in one go. Loop One was stored empty, Loop Two was stored with its id, and now
        // Loop One is rewritten to name itself, Loop Two and Anna.
        ContactGroup oneWithMembers(u"Loop One"_s);
        oneWithMembers.append(reference(one));
        oneWithMembers.append(reference(twoId));
        oneWithMembers.append(reference(anna));
        QVERIFY(rewriteGroup(one, oneWithMembers));

        // Deleted while a group still names it.
        DeleteContactTool remove;
        QVERIFY(!callTool(remove, {{u"id"_s, gone}}).isError);
    }

    void expand_data()
    {
        QTest::addColumn<QJsonValue>("query");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("isError");

        // Five members were appended but four lines are expected: the deleted contact leaves no
        // line and no gap, and the others keep the order of the group.
        const QString alpha = u"Team Alpha\n"
                              "  Anna Berg <anna@example.org>\n"
                              "  Carl Ohnepost\n"
                              "  Anna Berg <anna@example.org>\n"
                              "  Zed Extern <zed@example.org>"_s;
        QTest::newRow("stored, plain, repeated and deleted members") << QJsonValue(u"alpha"_s) << alpha << false;
        // "TEAM" is matched without regard to case and as a part of the name, so it finds both
        // teams. Their blocks are joined by a single newline.
        QTest::newRow("two groups, one block each")
            << QJsonValue(u"TEAM"_s) << alpha + u"\nTeam Beta\n  bea@example.org"_s << false;
        // Loop One names itself, Loop Two and Anna, and only Anna gives a line. Loop Two names
        // nothing but Loop One, so its block is the heading alone.
        QTest::newRow("groups naming each other end")
            << QJsonValue(u"loop"_s) << u"Loop One\n  Anna Berg <anna@example.org>\nLoop Two"_s << false;
        QTest::newRow("trimmed query") << QJsonValue(u"  Beta "_s) << u"Team Beta\n  bea@example.org"_s << false;
        // Finding nothing is an ordinary answer and not an error, and the message quotes the
        // trimmed word.
        QTest::newRow("no group") << QJsonValue(u" nobody "_s) << u"No contact group found for \"nobody\""_s << false;
        QTest::newRow("blank query") << QJsonValue(u"   "_s) << u"Argument query must be a non-empty string"_s << true;
        QTest::newRow("query as a number") << QJsonValue(7) << u"Argument query must be a non-empty string"_s << true;
        // 1001 characters remain after trimming, so the blanks are not what makes this query too
        // long.
        QTest::newRow("query too long") << QJsonValue(QString(u"  "_s + u"x"_s.repeated(1001) + u" "_s))
                                        << u"Argument query must be a string of at most 1000 characters"_s << true;
    }

    void expand()
    {
        QFETCH(QJsonValue, query);
        QFETCH(QString, expected);
        QFETCH(bool, isError);
        ContactGroupExpandTool tool;
        const CallResult result = callTool(tool, {{u"query"_s, query}});
        QVERIFY(result.finished);
        QCOMPARE(result.text, expected);
        QCOMPARE(result.isError, isError);
    }

    void storeFailure()
    {
        ContactGroupExpandTool tool;
        // The broken store replaces the real one only inside the helper, so the query is valid and
        // the failure comes from the search itself.
        verifyStoreFailure(tool, {{u"query"_s, u"team"_s}}, u"Contact group search failed: "_s);
    }

    void cancel()
    {
        ContactGroupExpandTool tool;
        // The helper looks for this job class among the call's children as soon as handleCall()
        // returns, so the tool has to create its job, and the job its store job, before going back
        // to the event loop.
        verifyCancelDropsJobs<ContactGroupExpandToolJob>(tool, {{u"query"_s, u"team"_s}});
    }
};

QTEST_GUILESS_MAIN(ContactGroupExpandToolTest)
#include "tst_contactgroupexpandtool.moc"
