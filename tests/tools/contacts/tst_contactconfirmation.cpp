// The changing contact tools behind the confirmation gate when nobody answers: after the
// time-out each call is refused, its question is closed, and the store is as it was.

#include "contacttooltestutils.h"

#include <createcontactgrouptool.h>
#include <createcontacttool.h>
#include <deletecontacttool.h>
#include <notificationpeerprocess.h>
#include <updatecontacttool.h>

#include <contacts/addressee.h>
#include <contacts/contactgroup.h>

#include <QJsonArray>

#include <memory>

using namespace Qt::StringLiterals;
using namespace ContactToolTest;
using Contacts::Addressee;
using Peer = CorvelTest::NotificationPeerProcess;

// initTestCase() prepares the store, the setting, the peer and the time-out once, and unanswered()
// then runs once for each tool on that shared state. Since a refused call must leave the store
// alone, mContact stays valid from row to row, even after the delete tool had its turn.
class ContactConfirmationTest : public QObject
{
    Q_OBJECT
private:
    Peer mPeer;
    // Set by initTestCase(), which Qt Test runs before unanswered_data() copies the id into the
    // rows.
    Corvel::Item::Id mContact = -1;

    // Every contact and group of the store as bytes, to see that nothing changed.
    static QList<QByteArray> storedPayloads()
    {
        // Contacts come first, then groups, each in id order, so two snapshots of an unchanged
        // store are equal as lists.
        QList<QByteArray> payloads;
        for (const QString &type : {Addressee::mimeType(), Contacts::ContactGroup::mimeType()}) {
            for (const Corvel::Item &item : storedItems(type)) {
                payloads.append(item.payloadData());
            }
        }
        return payloads;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(Corvel::Store::open(&error), qPrintable(error));
        QVERIFY(setAskModify(true));
        QVERIFY2(mPeer.start(Peer::Mode::None), qPrintable(mPeer.errorString()));
        Addressee anna;
        anna.setFormattedName(u"Anna Berg"_s);
        anna.setEmails({u"anna@example.org"_s});
        mContact = storeItem(Addressee::mimeType(), anna, firstCollectionFor(Addressee::mimeType())).id();
        QVERIFY(mContact > 0);
        // Far below the 60 seconds that callTool() waits, so the refusal arrives as a result and
        // not as a test that gave up.
        ToolBase::setConfirmationTimeout(std::chrono::milliseconds(300));
    }

    void unanswered_data()
    {
        // The shared pointer lets one column hold tools of different classes and deletes them with
        // the table.
        QTest::addColumn<std::shared_ptr<ToolBase>>("tool");
        QTest::addColumn<QJsonObject>("arguments");
        QTest::newRow("contact_create") << std::shared_ptr<ToolBase>(new CreateContactTool)
                                        << QJsonObject{{u"name"_s, u"New Person"_s}};
        QTest::newRow("contact_update") << std::shared_ptr<ToolBase>(new UpdateContactTool)
                                        << QJsonObject{{u"id"_s, mContact}, {u"name"_s, u"Renamed"_s}};
        QTest::newRow("contact_delete") << std::shared_ptr<ToolBase>(new DeleteContactTool)
                                        << QJsonObject{{u"id"_s, mContact}};
        QTest::newRow("contact_group_create")
            << std::shared_ptr<ToolBase>(new CreateContactGroupTool)
            << QJsonObject{{u"name"_s, u"Team"_s}, {u"contact_ids"_s, QJsonArray{mContact}}};
    }

    void unanswered()
    {
        QFETCH(std::shared_ptr<ToolBase>, tool);
        QFETCH(QJsonObject, arguments);
        // The peer outlives the rows, so notifications from earlier ones must go before this row
        // counts its own.
        QVERIFY(mPeer.clear());
        const QList<QByteArray> before = storedPayloads();

        const CallResult result = callTool(*tool, arguments);
        QCOMPARE(result.text, u"Action refused by user"_s);
        QVERIFY(result.isError);
        QList<Peer::Record> shown;
        // The notification is polled for, and the assignment inside the macro keeps the last list
        // read for the check of its body.
        QTRY_COMPARE((shown = mPeer.notifications()).size(), 1);
        QVERIFY(shown.first().body.startsWith(u"Run \"%1\"?\n"_s.arg(*tool->definition().title())));
        // The closing may be recorded later than the result, so the list is read afresh on each
        // try. value(0) gives a default record if the list is empty, where first() would not be
        // allowed.
        QTRY_COMPARE(mPeer.notifications().value(0).closedReason, 3u);
        QVERIFY(!ToolBase::isConfirmationPending());
        QCOMPARE(storedPayloads(), before);
    }
};

QTEST_GUILESS_MAIN(ContactConfirmationTest)
#include "tst_contactconfirmation.moc"
