// contact_update against a real store: the arguments, the changes, that everything the
// changes do not name survives the write, and that a card changed meanwhile is never
// overwritten.

#include "contacttooltestutils.h"

#include <updatecontacttool.h>
#include <updatecontacttooljob.h>

#include <corvel/corvelitemfetchjob.h>

#include <contacts/address.h>
#include <contacts/addressee.h>
#include <contacts/contactgroup.h>
#include <contacts/phonenumber.h>
#include <contacts/vcardproperty.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonArray>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace Qt::StringLiterals;
using namespace ContactToolTest;
using Contacts::Addressee;

namespace
{
// A card with much that the tool has no argument for: a photo, two addresses, grouped
// properties with a label, X- properties, parameters, a UID.
const QByteArray sRichCard = "BEGIN:VCARD\r\n"
                             "VERSION:3.0\r\n"
                             "UID:urn:uuid:4fbe8971-0bc3-424c-9c26-36c3e1eff6b1\r\n"
                             "N:Berg;Anna;Maria;Dr.;\r\n"
                             "FN:Dr. Anna Maria Berg\r\n"
                             "ORG:Bergwerk AG;Research\r\n"
                             "EMAIL;TYPE=INTERNET,WORK:anna@work.example\r\n"
                             "item1.EMAIL;TYPE=INTERNET:anna@home.example\r\n"
                             "item1.X-ABLABEL:Private\r\n"
                             "TEL;TYPE=WORK,VOICE:+49 30 1234567\r\n"
                             "TEL;TYPE=CELL:+49 170 5550001\r\n"
                             "ADR;TYPE=WORK:;;Hauptstraße 5;Berlin;;10115;Germany\r\n"
                             "ADR;TYPE=HOME:;;Am See 1;Potsdam;;14467;Germany\r\n"
                             "BDAY:1985-04-12\r\n"
                             "NOTE:First met in Berlin\\, 2010\r\n"
                             "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAP//////////////////////\r\n"
                             " ////////////////////////////////////////////////////////2wBDAf//////\r\n"
                             "X-SPOUSE-NAME:Bernd\r\n"
                             "X-CUSTOM;X-PARAM=a,b:some value\r\n"
                             "CATEGORIES:Friends,Work\r\n"
                             "END:VCARD\r\n";

// One property as text, binary values by their digest, for comparing lists of them.
QString describe(const Contacts::VCardProperty &property)
{
    // The text follows the form of a vCard line: group, name, parameters, value. A property TEL
    // whose TYPE holds WORK and VOICE reads "TEL;TYPE=WORK,VOICE:+49 30 1234567". Because group
    // and parameters are in it, a lost label group or a changed TYPE shows up as a difference, not
    // just a changed value.
    QString text = property.group().isEmpty() ? property.name() : property.group() + u'.' + property.name();
    for (const Contacts::VCardParameter &parameter : property.parameters()) {
        text += u';' + parameter.name + u'=' + parameter.values.join(u',');
    }
    text += u':';
    // Size and SHA-1 stand for the bytes, so a changed photo is still noticed, but a failed
    // comparison prints one short line and not the whole image.
    text += property.isBinary()
        ? u"<%1 bytes %2>"_s.arg(property.binaryValue().size())
              .arg(QString::fromLatin1(
                  QCryptographicHash::hash(property.binaryValue(), QCryptographicHash::Sha1).toHex()))
        : property.value();
    return text;
}

// The properties of the contact except those called one of `changed`.
QStringList otherProperties(const Addressee &contact, const QStringList &changed)
{
    // The order of the card is kept, so comparing two of these lists also finds properties that
    // were moved. Names are compared without their group: "X-ABLABEL" in `changed` leaves out
    // item1.X-ABLABEL too.
    QStringList list;
    for (const Contacts::VCardProperty &property : contact.properties()) {
        if (!changed.contains(property.name())) {
            list.append(describe(property));
        }
    }
    return list;
}

QString corpusFile(const QString &name)
{
    // The corpus lies beside the source tree: with CORVEL_SOURCE_DIR set to /src/corvel the path
    // becomes /src/shared/corpora/vcf/ plus the name. The result is empty if the variable is unset
    // or the file is not there. The variable is checked by itself because a QDir made from an
    // empty string means the current directory, where some other file might be found.
    const QString source = qEnvironmentVariable("CORVEL_SOURCE_DIR");
    const QString path = QDir(source).absoluteFilePath(u"../shared/corpora/vcf/"_s + name);
    return !source.isEmpty() && QFileInfo::exists(path) ? QDir::cleanPath(path) : QString();
}
} // namespace

// Most tests store a card of their own in mBook, call the tool and then read the item back from
// the store, since an answer that reports success says nothing about what was written. refusals()
// and staleWriteFails() build the call themselves instead of using callTool(), because they look
// at the jobs below it.
class UpdateContactToolTest : public QObject
{
    Q_OBJECT
private:
    Corvel::Collection mBook;

    // The card goes in as raw bytes, not as an Addressee, so the tool has to cope with the text as
    // it was written here. ignoreRights is for storing into a read-only folder.
    Corvel::Item storeCard(const QByteArray &card, const Corvel::Collection &book, bool ignoreRights = false)
    {
        Corvel::Item item(Addressee::mimeType());
        item.setPayloadData(card);
        return storeItem(item, book, ignoreRights);
    }

    // The answer names the contact as it is after the change. The name is filled in before the id,
    // so it must not contain a place marker such as %2 itself.
    static QString updated(const QString &name, Corvel::Item::Id id)
    {
        return u"Contact \"%1\" updated (item id: %2)"_s.arg(name).arg(id);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // If a check fails here, Qt Test runs none of the test functions.
        QString error;
        QVERIFY2(Corvel::Store::open(&error), qPrintable(error));
        QVERIFY(setAskModify(false));
        mBook = firstCollectionFor(Addressee::mimeType());
        QVERIFY(mBook.isValid());
    }

    void refusals_data()
    {
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QString>("expected");
        const QJsonObject name{{u"name"_s, u"New Name"_s}};
        // The arguments are taken by value, so `name` is left as it is and can be used again for
        // the next row.
        const auto withId = [](const QJsonValue &id, QJsonObject arguments) {
            arguments.insert(u"id"_s, id);
            return arguments;
        };
        // An object with a single field, for the rows that test one argument at a time.
        const auto with = [](const QString &key, const QJsonValue &value) { return QJsonObject{{key, value}}; };
        QTest::newRow("no id") << name << u"Argument id must be an integer"_s;
        QTest::newRow("id as a string") << withId(u"5"_s, name) << u"Argument id must be an integer"_s;
        QTest::newRow("id as a fraction") << withId(2.5, name) << u"Argument id must be an integer"_s;
        QTest::newRow("id 0") << withId(0, name) << u"Argument id must be a positive integer"_s;
        QTest::newRow("negative id") << withId(-7, name) << u"Argument id must be a positive integer"_s;
        // Both the id and the emails are wrong here. The text about the id shows that it is
        // checked before the other fields.
        QTest::newRow("id first") << withId(0, with(u"emails"_s, 3)) << u"Argument id must be a positive integer"_s;
        // Id 1 is good, so the refusal is about the fields: an update has to name at least one.
        QTest::newRow("only an id") << withId(1, {}) << u"No field to update"_s;
        // A null cannot be used to clear a field. That takes an empty string, or an empty array
        // for the e-mail addresses, as changes_data() shows.
        QTest::newRow("nulls are absent") << withId(1, with(u"note"_s, QJsonValue())) << u"No field to update"_s;
        // One bad field refuses the whole call; the good note beside it is not written on its own.
        // Three blanks count as empty because the name is trimmed.
        QTest::newRow("blank name beside good fields")
            << withId(1, QJsonObject{{u"name"_s, u"   "_s}, {u"note"_s, u"fine"_s}})
            << u"Argument name must be a non-empty string"_s;
        QTest::newRow("name as a number")
            << withId(1, with(u"name"_s, 12)) << u"Argument name must be a non-empty string"_s;
        QTest::newRow("emails as an object")
            << withId(1, with(u"emails"_s, QJsonObject())) << u"Argument emails must be an array of strings"_s;
        QTest::newRow("phone numbers holding a number") << withId(1, with(u"phone_numbers"_s, QJsonArray{1}))
                                                        << u"Argument phone_numbers must be an array of strings"_s;
        QTest::newRow("organization as a number")
            << withId(1, with(u"organization"_s, 1)) << u"Argument organization must be a string"_s;
        QTest::newRow("note as an array")
            << withId(1, with(u"note"_s, QJsonArray())) << u"Argument note must be a string"_s;
        QTest::newRow("birthday as a number")
            << withId(1, with(u"birthday"_s, 19850412)) << u"Argument birthday must be a string"_s;
        // The form is right but the day does not exist, so the birthday must be a real calendar
        // date and not just match the pattern.
        QTest::newRow("30 February") << withId(1, with(u"birthday"_s, u"1985-02-30"_s))
                                     << u"Invalid birthday \"1985-02-30\", expected format is YYYY-MM-DD"_s;
        // Unlike the name, the birthday is taken as it stands, and the text repeats it with its
        // leading blank.
        QTest::newRow("birthday is not trimmed")
            << withId(1, with(u"birthday"_s, u" 1985-04-12"_s))
            << u"Invalid birthday \" 1985-04-12\", expected format is YYYY-MM-DD"_s;
    }

    // Nothing is read or written on any of these.
    void refusals()
    {
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, expected);
        UpdateContactTool tool;
        // The call is built by hand because its children are looked at afterwards. The tool
        // creates its UpdateContactToolJob below the call, where staleWriteFails() finds it, so
        // finding none here means that the refused arguments did not start any work.
        McpProtocolServerToolCall call(u"contact_update"_s, toArguments(arguments));
        QSignalSpy finished(&call, &McpProtocolServerToolCall::finished);
        tool.handleCall(&call);
        QCOMPARE(singleError(finished), expected);
        QVERIFY(!call.findChild<UpdateContactToolJob *>());
    }

    void changes_data()
    {
        // `name` is the contact's name expected in the answer. `changed` lists the properties left
        // out of the comparison of before and after, and `check` looks at what became of them. A
        // property the tool may touch has to be in `changed`, or changes() fails.
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("changed");
        // The cells must have exactly this type, as Qt Test does not convert between types. That
        // is why each lambda is wrapped in std::function.
        QTest::addColumn<std::function<void(const Addressee &)>>("check");

        // The blanks around the name are trimmed. The comma form is split into family name Berg
        // and given name Anna, while FN keeps it as written. "Dr." and "Maria" of the stored card
        // are gone afterwards: N is replaced as a whole, not merged.
        QTest::newRow("name: N and FN together")
            << QJsonObject{{u"name"_s, u"  Berg, Anna  "_s}} << u"Berg, Anna"_s << QStringList{u"N"_s, u"FN"_s}
            << std::function([](const Addressee &c) {
                   QCOMPARE(c.formattedName(), u"Berg, Anna"_s);
                   QCOMPARE(c.givenName(), u"Anna"_s);
                   QCOMPARE(c.familyName(), u"Berg"_s);
                   QCOMPARE(c.prefix(), QString());
                   QCOMPARE(c.additionalName(), QString());
               });
        // The label of a removed address goes with it; a kept address keeps its group.
        QTest::newRow("no e-mail left: EMAIL goes, the card stays")
            << QJsonObject{{u"emails"_s, QJsonArray()}} << u"Dr. Anna Maria Berg"_s
            << QStringList{u"EMAIL"_s, u"X-ABLABEL"_s} << std::function([](const Addressee &c) {
                   QVERIFY(c.properties(u"EMAIL"_s).isEmpty());
                   QVERIFY(c.properties(u"X-ABLABEL"_s).isEmpty());
                   QVERIFY(!c.isEmpty());
               });
        QTest::newRow("new e-mail list, the first preferred")
            << QJsonObject{{u"emails"_s, QJsonArray{u"new@example.org"_s, u"anna@home.example"_s}}}
            << u"Dr. Anna Maria Berg"_s << QStringList{u"EMAIL"_s} << std::function([](const Addressee &c) {
                   QCOMPARE(c.emails(), (QStringList{u"new@example.org"_s, u"anna@home.example"_s}));
                   const QList<Contacts::VCardProperty> kept = c.properties(u"EMAIL"_s);
                   QCOMPARE(kept.size(), 2);
                   QCOMPARE(kept.at(1).group(), u"item1"_s);
               });
        // The card has a work and a mobile number; both give way to the one in the list. Blanks
        // and slash are kept, so the number is not brought into another form.
        QTest::newRow("phone numbers of every type become home numbers as written")
            << QJsonObject{{u"phone_numbers"_s, QJsonArray{u"0 30/98 76"_s}}} << u"Dr. Anna Maria Berg"_s
            << QStringList{u"TEL"_s} << std::function([](const Addressee &c) {
                   const QList<Contacts::PhoneNumber> phones = c.phoneNumbers();
                   QCOMPARE(phones.size(), 1);
                   QCOMPARE(phones.first().number(), u"0 30/98 76"_s);
                   QCOMPARE(phones.first().type(), Contacts::PhoneNumber::Type(Contacts::PhoneNumber::TypeFlag::Home));
               });
        // An empty string is a change, in contrast to a null or an absent field. ORG goes with
        // both of its parts, company and department.
        QTest::newRow("empty strings clear organization, note and birthday")
            << QJsonObject{{u"organization"_s, u""_s}, {u"note"_s, u""_s}, {u"birthday"_s, u""_s}}
            << u"Dr. Anna Maria Berg"_s << QStringList{u"ORG"_s, u"NOTE"_s, u"BDAY"_s}
            << std::function([](const Addressee &c) {
                   QVERIFY(c.organization().isEmpty());
                   QVERIFY(c.note().isEmpty());
                   QVERIFY(!c.birthdayDate().isValid());
               });
        // 1984 is a leap year, so 29 February is accepted here, while 30 February is refused in
        // refusals_data().
        QTest::newRow("new organization, note and birthday")
            << QJsonObject{{u"organization"_s, u"Neu AG"_s}, {u"note"_s, u"Moved"_s}, {u"birthday"_s, u"1984-02-29"_s}}
            << u"Dr. Anna Maria Berg"_s << QStringList{u"ORG"_s, u"NOTE"_s, u"BDAY"_s}
            << std::function([](const Addressee &c) {
                   QCOMPARE(c.organization(), u"Neu AG"_s);
                   QCOMPARE(c.note(), u"Moved"_s);
                   QCOMPARE(c.birthdayDate(), QDate(1984, 2, 29));
               });
    }

    // Every property the change does not name is as it was, parameters and order included.
    void changes()
    {
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, name);
        QFETCH(QStringList, changed);
        QFETCH(std::function<void(const Addressee &)>, check);
        // Each row gets a fresh copy of the card, so the change made by one row is not the
        // starting point of the next.
        const Corvel::Item stored = storeCard(sRichCard, mBook);
        QVERIFY(stored.isValid());
        // Read back from the store and not parsed from sRichCard, so both sides of the comparison
        // have gone through the store and a difference comes from the update.
        const Addressee before = fetchItem(stored.id()).payload<Addressee>();

        // The id is known only once the card is stored, so it cannot be part of the data rows.
        arguments.insert(u"id"_s, stored.id());
        UpdateContactTool tool;
        verifyAnswer(tool, arguments, updated(name, stored.id()));

        const Corvel::Item item = fetchItem(stored.id());
        // The update must leave the item in its address book.
        QCOMPARE(item.parentCollection().id(), mBook.id());
        const Addressee after = item.payload<Addressee>();
        // Both lists leave out the same names. If a row's change touched one property more, or
        // dropped one, the lists would differ.
        QCOMPARE(otherProperties(after, changed), otherProperties(before, changed));
        // Compared with the literal value, so a UID lost before the update would be noticed too,
        // which comparing before with after cannot do.
        QCOMPARE(after.uid(), u"urn:uuid:4fbe8971-0bc3-424c-9c26-36c3e1eff6b1"_s);
        // Stands last because a failing QCOMPARE inside the lambda returns from the lambda only,
        // not from this function.
        check(after);
    }

    // A real-world 2.1 card with a photo, two addresses with labels, X- properties and
    // quoted-printable notes keeps all of them, and its version, through a change of name.
    void corpusCardSurvives()
    {
        const QString path = corpusFile(u"android-vcard/v21_complicated.vcf"_s);
        if (path.isEmpty()) {
            // A machine without the corpus skips this test instead of failing it.
            QSKIP("The vCard corpus (../shared/corpora/vcf beside CORVEL_SOURCE_DIR) is not there");
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const Corvel::Item stored = storeCard(file.readAll(), mBook);
        QVERIFY(stored.isValid());
        const Addressee before = fetchItem(stored.id()).payload<Addressee>();
        // Makes sure that the card really has the photo, the addresses and the X- property.
        // Without them the comparison further down could pass with nothing there to lose.
        QVERIFY(!before.properties(u"PHOTO"_s).isEmpty());
        QCOMPARE(before.addresses().size(), 2);
        QVERIFY(!before.properties(u"X-ATTRIBUTE"_s).isEmpty());

        UpdateContactTool tool;
        verifyAnswer(tool, {{u"id"_s, stored.id()}, {u"name"_s, u"Forrest Gump"_s}},
                     updated(u"Forrest Gump"_s, stored.id()));
        const Corvel::Item item = fetchItem(stored.id());
        // Looked up in the stored bytes: the Addressee could hold equal properties even if the
        // card had been written as another version.
        QVERIFY(item.payloadData().contains("VERSION:2.1"));
        const Addressee after = item.payload<Addressee>();
        // N and FN are the only names left out, so the comparison takes in the photo, the
        // addresses and the notes.
        QCOMPARE(otherProperties(after, {u"N"_s, u"FN"_s}), otherProperties(before, {u"N"_s, u"FN"_s}));
        QCOMPARE(after.formattedName(), u"Forrest Gump"_s);
    }

    void notAContact_data()
    {
        QTest::addColumn<bool>("group");
        QTest::newRow("a contact group") << true;
        QTest::newRow("an event") << false;
    }

    void notAContact()
    {
        QFETCH(bool, group);
        Corvel::Item item;
        // The group lies in the same address book as the contacts, so the collection does not give
        // it away. The event has another MIME type and lies in a collection of its own kind.
        if (group) {
            item = storeItem(Contacts::ContactGroup::mimeType(), Contacts::ContactGroup(u"Team"_s), mBook);
        } else {
            item = storePayload("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\nBEGIN:VEVENT\r\nUID:e1\r\n"
                                "DTSTAMP:20240101T000000Z\r\nDTSTART:20240101T100000Z\r\nSUMMARY:x\r\nEND:VEVENT\r\n"
                                "END:VCALENDAR\r\n",
                                firstCollectionFor(u"application/x-corvel-event"_s), u"application/x-corvel-event"_s);
        }
        QVERIFY(item.isValid());
        // The raw bytes can be compared for a group and for an event alike, without knowing the
        // payload type.
        const QByteArray before = fetchItem(item.id()).payloadData();
        UpdateContactTool tool;
        // The name is a valid change, so the call passes the argument checks and the refusal
        // depends on the item alone.
        const CallResult result = callTool(tool, {{u"id"_s, item.id()}, {u"name"_s, u"Renamed"_s}});
        QCOMPARE(result.text, u"Item %1 is not a contact"_s.arg(item.id()));
        QVERIFY(result.isError);
        QCOMPARE(fetchItem(item.id()).payloadData(), before);
    }

    void missing_data()
    {
        QTest::addColumn<qint64>("id");
        // This relies on the test store holding far fewer items than that.
        QTest::newRow("no such item") << qint64(999999);
        // Above 2^53 the id must not be rounded on the way.
        QTest::newRow("beyond doubles") << qint64(9007199254740993);
    }

    void missing()
    {
        QFETCH(qint64, id);
        UpdateContactTool tool;
        const CallResult result = callTool(tool, {{u"id"_s, id}, {u"note"_s, u"x"_s}});
        // The id in the text is the proof. 9007199254740993 is 2^53 + 1; had it passed through a
        // double on the way, the text would name 9007199254740992.
        QCOMPARE(result.text, u"Contact %1 not found"_s.arg(id));
        QVERIFY(result.isError);
    }

    void readOnlyAddressBook()
    {
        const Corvel::Collection shared =
            createCollection(u"Shared"_s, mBook, {Addressee::mimeType()}, Corvel::Collection::Right::ReadOnly);
        QVERIFY(shared.isValid());
        // Stored with the rights ignored, since the folder would otherwise refuse the card before
        // the tool is even called.
        const Corvel::Item stored = storeCard(sRichCard, shared, true);
        QVERIFY(stored.isValid());
        const QByteArray before = fetchItem(stored.id()).payloadData();
        UpdateContactTool tool;
        const CallResult result = callTool(tool, {{u"id"_s, stored.id()}, {u"note"_s, u"changed"_s}});
        QVERIFY(result.isError);
        // The text names the modification and not the fetch: a read-only folder can be read, and
        // the write is what fails.
        QVERIFY2(result.text.startsWith(u"Contact modification failed: "_s), qPrintable(result.text));
        // Equal bytes show that the failed write left nothing behind, not even a partly changed
        // card.
        QCOMPARE(fetchItem(stored.id()).payloadData(), before);
    }

    // Another program changes the card after the tool read it and before it writes: the
    // write fails with the store's conflict, and the other program's card stays.
    void staleWriteFails()
    {
        const Corvel::Item stored = storeCard(sRichCard, mBook);
        QVERIFY(stored.isValid());
        // The card is copied, and the text to replace has to match the NOTE line of sRichCard
        // exactly, including the one backslash that "\\," stands for. If that line is edited
        // there, it must be edited here too, or nothing is replaced and the last check fails.
        QByteArray elsewhere = sRichCard;
        elsewhere.replace("NOTE:First met in Berlin\\, 2010", "NOTE:Changed elsewhere");

        UpdateContactTool tool;
        // Built by hand, so that the test can get at the running job between the start of the call
        // and its end.
        McpProtocolServerToolCall call(u"contact_update"_s,
                                       toArguments({{u"id"_s, stored.id()}, {u"note"_s, u"mine"_s}}));
        QSignalSpy finished(&call, &McpProtocolServerToolCall::finished);
        tool.handleCall(&call);
        // The job and its fetch exist as soon as handleCall() returns. No event loop has run since
        // then, so there is still time to connect to the fetch's result.
        auto *job = call.findChild<UpdateContactToolJob *>();
        QVERIFY(job);
        auto *fetch = job->findChild<Corvel::ItemFetchJob *>();
        QVERIFY(fetch);
        bool changedBehind = false;
        // Runs right after the tool's own handler of the fetch, before its write can start.
        connect(fetch, &Desktop::Job::result, this, [&] {
            // A second connection is about to write to the same database file, so the store's own
            // work is waited for first.
            Corvel::Store::waitForIdle();
            // The connection has a name of its own; without one, addDatabase() would replace the
            // application's default connection.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"other"_s);
            db.setDatabaseName(Corvel::Store::databasePath());
            if (db.open()) {
                QSqlQuery query(db);
                // Payload and revision change in one statement. If the tool read the card at
                // revision n, the row now holds n + 1, and the tool's copy is out of date.
                query.prepare(u"UPDATE items SET payload = ?, revision = revision + 1 WHERE id = ?"_s);
                // Values are bound by position: first the payload, then the id.
                query.addBindValue(elsewhere);
                query.addBindValue(stored.id());
                // An UPDATE that matches no row succeeds as well, so the number of rows is checked
                // too.
                changedBehind = query.exec() && query.numRowsAffected() == 1;
            }
            // removeDatabase() wants no handle left on the connection. The query went out of scope
            // with the block above, and this assignment gives up the last handle.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(u"other"_s);
        });

        // The lambda above runs during this wait. It holds references to local variables, which
        // are still alive here.
        const CallResult result = waitForResult(finished);
        // Checked before the answer, so that a change that did not get through is reported as such
        // and not as a wrong answer of the tool.
        QVERIFY(changedBehind);
        QVERIFY(result.isError);
        // The start of the text would fit a read-only folder as well; "meanwhile" is what tells
        // the conflict apart.
        QVERIFY2(result.text.startsWith(u"Contact modification failed: "_s) && result.text.contains(u"meanwhile"_s),
                 qPrintable(result.text));
        // The note is neither "mine", which the tool wanted to write, nor the original text.
        QCOMPARE(fetchItem(stored.id()).payload<Addressee>().note(), u"Changed elsewhere"_s);
    }

    void storeFailure()
    {
        UpdateContactTool tool;
        // The note is needed besides the id: without a field to change the call would end with "No
        // field to update" before it reaches the store.
        verifyStoreFailure(tool, {{u"id"_s, 1}, {u"note"_s, u"x"_s}}, u"Contact fetch failed: "_s);
    }

    void cancel()
    {
        UpdateContactTool tool;
        // Both arguments are valid for the same reason: a call refused for its arguments creates
        // no job, and there would be nothing to cancel.
        verifyCancelDropsJobs<UpdateContactToolJob>(tool, {{u"id"_s, 1}, {u"note"_s, u"x"_s}});
    }
};

// The application object is a QCoreApplication, which has the event loop that the calls and jobs
// need but no windows.
QTEST_GUILESS_MAIN(UpdateContactToolTest)
#include "tst_updatecontacttool.moc"
