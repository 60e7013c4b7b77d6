// Contact groups and their stored form.

#include <contacts/contactgroup.h>
#include <contacts/contactgroupconverter.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace Qt::StringLiterals;
using Contacts::ContactGroup;
using Contacts::ContactGroupConverter;

// Sends groups through ContactGroupConverter in both directions and checks what comes back: a
// group built in code, an empty one, and stored JSON with extra keys that must outlive a change.
// The last test runs over a table of documents that read must refuse without touching the target
// group.
class ContactGroupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip()
    {
        ContactGroup group(u"Fußball-Team \"A\""_s);
        group.setId(u"g-1"_s);
        group.append(ContactGroup::ContactReference(u"42"_s));
        // The same uid goes in twice: references form a list, not a set. The counts below are
        // therefore 3 references plus 1 data entry, 4 in total; merging duplicates would give 3.
        group.append(ContactGroup::ContactReference(u"42"_s));
        ContactGroup::ContactReference withEmail(u"7"_s);
        withEmail.setPreferredEmail(u"work@example.com"_s);
        group.append(withEmail);
        group.append(ContactGroup::Data(u"Jane Roe"_s, u"jane@example.com"_s));
        QCOMPARE(group.count(), 4);
        QCOMPARE(group.contactReferenceCount(), 3);
        QCOMPARE(group.dataCount(), 1);

        const QByteArray stored = ContactGroupConverter::write(group);
        ContactGroup back;
        QString error;
        QVERIFY2(ContactGroupConverter::read(stored, &back, &error), qPrintable(error));
        // Equality covers the group as a whole. The accessor checks after it look at single
        // values, so a field that operator== left out would still be noticed there.
        QCOMPARE(back, group);
        QCOMPARE(back.contactReference(2).preferredEmail(), u"work@example.com"_s);
        QCOMPARE(back.data(0).email(), u"jane@example.com"_s);
        QCOMPARE(back.name(), u"Fußball-Team \"A\""_s);
    }

    void emptyGroup()
    {
        // The target starts under another name, so the name check proves that read replaced what
        // was there.
        ContactGroup back(u"placeholder"_s);
        QVERIFY(ContactGroupConverter::read(ContactGroupConverter::write(ContactGroup(u"Empty"_s)), &back));
        QCOMPARE(back.name(), u"Empty"_s);
        QCOMPARE(back.count(), 0);
    }

    // What a newer writer added is written back by us unchanged.
    void unknownKeysSurvive()
    {
        const QByteArray stored = R"({"format":"corvel-contactgroup","version":2,"name":"N","color":"red",
            "references":[{"uid":"1","role":"chair"}],"data":[{"name":"X","email":"x@example.com","note":"n"}]})";
        ContactGroup group;
        QVERIFY(ContactGroupConverter::read(stored, &group));
        // A change between read and write shows that the extra keys live in the group itself and
        // are not just the stored bytes handed back.
        group.setName(u"Renamed"_s);
        // The output is parsed again rather than compared as text, so key order and spacing do not
        // matter.
        const QJsonObject written = QJsonDocument::fromJson(ContactGroupConverter::write(group)).object();
        QCOMPARE(written.value(u"color"_s).toString(), u"red"_s);
        QCOMPARE(written.value(u"name"_s).toString(), u"Renamed"_s);
        QCOMPARE(written.value(u"references"_s)[0][u"role"_s].toString(), u"chair"_s);
        QCOMPARE(written.value(u"data"_s)[0][u"note"_s].toString(), u"n"_s);
        QCOMPARE(written.value(u"data"_s)[0][u"email"_s].toString(), u"x@example.com"_s);
    }

    void badDocumentsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("not JSON") << "{\"format\":"_ba;
        QTest::newRow("array") << "[]"_ba;
        QTest::newRow("other format") << R"({"format":"x","version":1,"name":"N"})"_ba;
        QTest::newRow("no version") << R"({"format":"corvel-contactgroup","name":"N"})"_ba;
        QTest::newRow("name not a string") << R"({"format":"corvel-contactgroup","version":1,"name":5})"_ba;
        QTest::newRow("references not a list")
            << R"({"format":"corvel-contactgroup","version":1,"name":"N","references":{}})"_ba;
        QTest::newRow("reference without uid")
            << R"({"format":"corvel-contactgroup","version":1,"name":"N","references":[{"email":"a@b"}]})"_ba;
        QTest::newRow("entry email a number")
            << R"({"format":"corvel-contactgroup","version":1,"name":"N","data":[{"name":"X","email":1}]})"_ba;
        // One byte over the limit is the smallest size that must be refused.
        QTest::newRow("too large") << QByteArray(ContactGroupConverter::MaxDocumentSize + 1, ' ');
    }

    void badDocumentsAreRefused()
    {
        QFETCH(QByteArray, document);
        // The preset name shows whether a refused document was partly copied into the target.
        ContactGroup group(u"untouched"_s);
        QString error;
        QVERIFY(!ContactGroupConverter::read(document, &group, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(group.name(), u"untouched"_s);
    }
};

QTEST_GUILESS_MAIN(ContactGroupTest)
#include "tst_contactgroup.moc"
