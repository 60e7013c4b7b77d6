// The contact model: names, e-mail addresses, phones, addresses, birthdays and the keys a
// search index takes from a contact.

#include <contacts/address.h>
#include <contacts/addressee.h>
#include <contacts/email.h>
#include <contacts/emailaddress.h>
#include <contacts/phonenumber.h>
#include <contacts/vcardconverter.h>
#include <contacts/vcardproperty.h>

#include <QTest>

using namespace Qt::StringLiterals;
using Contacts::Address;
using Contacts::Addressee;
using Contacts::EmailAddress;
using Contacts::PhoneNumber;
using Contacts::VCardConverter;
using Contacts::VCardProperty;
using Version = Contacts::VCardConverter::Version;
using PhoneType = Contacts::PhoneNumber::TypeFlag;
using AddressType = Contacts::Address::TypeFlag;
using Style = Contacts::Address::FormatStyle;

namespace
{
// Wraps property lines in a complete card of the given version. The helper adds the line break
// after the last property itself, so callers join several lines with \r\n and leave the end bare.
// Empty lines leave one blank line between VERSION and END:VCARD.
Addressee parse(const QByteArray &version, const QByteArray &lines)
{
    return VCardConverter().parseVCard("BEGIN:VCARD\r\nVERSION:" + version + "\r\n" + lines + "\r\nEND:VCARD\r\n");
}
} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot of the same name, which then runs once per row and reads the columns by name with
// QFETCH. Every test builds its own contact, so no state passes from one to the next.
class AddresseeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nameFromString_data()
    {
        QTest::addColumn<QString>("input");
        // The list must follow the order in which nameFromString() collects the getters, since the
        // two lists are compared whole. All five entries are needed, with an empty string for a
        // part that is absent.
        QTest::addColumn<QStringList>("parts"); // family, given, additional, prefix, suffix
        QTest::addColumn<QString>("assembled");

        QTest::newRow("given family") << u"John Doe"_s << QStringList{u"Doe"_s, u"John"_s, {}, {}, {}} << u"John Doe"_s;
        // A comma does not by itself mean that the family name comes first. Here the text after it
        // is the suffix III, so Public before the comma stays the family name. The assembled name
        // puts a blank where the comma was.
        QTest::newRow("everything") << u"Dr. John Q. Public, III"_s
                                    << QStringList{u"Public"_s, u"John"_s, u"Q."_s, u"Dr."_s, u"III"_s}
                                    << u"Dr. John Q. Public III"_s;
        // Here the comma does mark the family name. The first word after it becomes the given name
        // and the second the additional name, and assembling puts them back in given, additional,
        // family order.
        QTest::newRow("family first") << u"Public, John Quinlan"_s
                                      << QStringList{u"Public"_s, u"John"_s, u"Quinlan"_s, {}, {}}
                                      << u"John Quinlan Public"_s;
        // The particle belongs to the family name. Splitting off the last word alone would make
        // "van" an additional name.
        QTest::newRow("particle") << u"Ludwig van Beethoven"_s
                                  << QStringList{u"van Beethoven"_s, u"Ludwig"_s, {}, {}, {}}
                                  << u"Ludwig van Beethoven"_s;
        // A single word is taken as the given name, and the family name stays empty.
        QTest::newRow("one word") << u"Madonna"_s << QStringList{{}, u"Madonna"_s, {}, {}, {}} << u"Madonna"_s;
        QTest::newRow("two prefixes") << u"Prof. Dr. Hans Meier"_s
                                      << QStringList{u"Meier"_s, u"Hans"_s, {}, u"Prof. Dr."_s, {}}
                                      << u"Prof. Dr. Hans Meier"_s;
        // Jr. has to be recognised without a comma before it, or it would be taken as the family
        // name and King as an additional name.
        QTest::newRow("suffix without comma")
            << u"Martin Luther King Jr."_s << QStringList{u"King"_s, u"Martin"_s, u"Luther"_s, {}, u"Jr."_s}
            << u"Martin Luther King Jr."_s;
        QTest::newRow("extra blanks") << u"  John   Doe "_s << QStringList{u"Doe"_s, u"John"_s, {}, {}, {}}
                                      << u"John Doe"_s;
        // Empty input clears all five parts, which the starting contact has filled.
        QTest::newRow("empty") << QString() << QStringList{{}, {}, {}, {}, {}} << QString();
    }

    void nameFromString()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, parts);
        QFETCH(QString, assembled);
        // Start from a contact with another name, so that every part must be replaced.
        Addressee addressee = parse("3.0", "FN:Old\r\nN:Oldfamily;Oldgiven;Oldmiddle;Mx.;Sr.");
        addressee.setNameFromString(input);
        QCOMPARE(QStringList({addressee.familyName(), addressee.givenName(), addressee.additionalName(),
                              addressee.prefix(), addressee.suffix()}),
                 parts);
        QCOMPARE(addressee.assembledName(), assembled);
        // Setting the name parts leaves FN alone, and realName() prefers FN while there is one.
        // Only after FN is cleared below does realName() fall back to the assembled parts.
        QCOMPARE(addressee.formattedName(), u"Old"_s);
        QCOMPARE(addressee.realName(), u"Old"_s);
        addressee.setFormattedName(QString());
        QCOMPARE(addressee.realName(), assembled);
    }

    void namePartsKeepTheRest()
    {
        // Additional names and suffixes hold comma-separated lists here, and SORT-AS is a
        // parameter of the whole property. The setter may therefore change only the second
        // component.
        Addressee addressee = parse("4.0", "FN:J\r\nN;SORT-AS=\"Stevenson\":Stevenson;John;Philip,Paul;Dr.;Jr.,M.D.");
        addressee.setGivenName(u"Jon"_s);
        // value() is compared with its separators in place. Had the lists been flattened to plain
        // text and written back, their commas would come out escaped, as in Philip\,Paul.
        const VCardProperty n = addressee.properties(u"N"_s).first();
        // The lists in the other components stay lists; the parameters stay.
        QCOMPARE(n.value(), u"Stevenson;Jon;Philip,Paul;Dr.;Jr.,M.D."_s);
        QCOMPARE(n.parameterValues(u"SORT-AS"_s), QStringList{u"Stevenson"_s});
    }

    void emailAddressParsing_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");

        QTest::newRow("name and address") << u"John Doe <john@example.com>"_s << u"John Doe"_s << u"john@example.com"_s;
        QTest::newRow("quoted name") << u"\"Doe, John\" <john@example.com>"_s << u"Doe, John"_s
                                     << u"john@example.com"_s;
        QTest::newRow("bare") << u"  john@example.com "_s << QString() << u"john@example.com"_s;
        QTest::newRow("brackets only") << u"<john@example.com>"_s << QString() << u"john@example.com"_s;
        QTest::newRow("name only") << u"John Doe"_s << u"John Doe"_s << QString();
        QTest::newRow("empty brackets") << u"John <>"_s << u"John <>"_s.left(4) << QString();
        // Text after the closing bracket makes the whole input invalid; the address inside the
        // brackets is not salvaged.
        QTest::newRow("text after bracket") << u"John <j@example.com> x"_s << u"John <j@example.com> x"_s << QString();
        QTest::newRow("no local part") << u"@example.com"_s << u"@example.com"_s << QString();
        // A bare address may have blanks around it, as in the "bare" row, but not inside it.
        QTest::newRow("two words with at") << u"john @example.com"_s << u"john @example.com"_s << QString();
        QTest::newRow("empty") << QString() << QString() << QString();
    }

    void emailAddressParsing()
    {
        QFETCH(QString, input);
        QFETCH(QString, name);
        QFETCH(QString, address);
        const EmailAddress parsed = EmailAddress::parse(input);
        QCOMPARE(parsed.address, address);
        // An input without a usable address must give an empty address and not a partial one, so
        // validity follows directly from the address column. The name is compared only for valid
        // results.
        QCOMPARE(parsed.isValid(), !address.isEmpty());
        if (parsed.isValid()) {
            QCOMPARE(parsed.name, name);
            // What we write reads back as what we read.
            QCOMPARE(EmailAddress::parse(parsed.toString()), parsed);
        }
    }

    void fullEmail_data()
    {
        QTest::addColumn<QString>("formattedName");
        QTest::addColumn<QStringList>("emails");
        QTest::addColumn<QString>("expected");

        QTest::newRow("plain") << u"John Doe"_s << QStringList{u"j@example.com"_s} << u"John Doe <j@example.com>"_s;
        // A comma separates addresses in a mail header, so a name that contains one has to be
        // quoted, or it would read as two entries.
        QTest::newRow("comma quoted") << u"Doe, John"_s << QStringList{u"j@example.com"_s}
                                      << u"\"Doe, John\" <j@example.com>"_s;
        // Quotes inside the name are escaped with a backslash and the whole name is quoted. The
        // text expected is "John \"JJ\" Doe" followed by the address in brackets.
        QTest::newRow("quote escaped") << u"John \"JJ\" Doe"_s << QStringList{u"j@example.com"_s}
                                       << u"\"John \\\"JJ\\\" Doe\" <j@example.com>"_s;
        QTest::newRow("no name") << QString() << QStringList{u"j@example.com"_s} << u"j@example.com"_s;
        QTest::newRow("first is preferred")
            << u"A"_s << QStringList{u"a@example.com"_s, u"b@example.com"_s} << u"A <a@example.com>"_s;
        // Without an address the result is empty, even though the contact has a name.
        QTest::newRow("no address") << u"John Doe"_s << QStringList() << QString();
    }

    void fullEmail()
    {
        QFETCH(QString, formattedName);
        QFETCH(QStringList, emails);
        QFETCH(QString, expected);
        Addressee addressee;
        addressee.setFormattedName(formattedName);
        addressee.setEmails(emails);
        QCOMPARE(addressee.fullEmail(), expected);
    }

    void emailPreference()
    {
        // The card lists a, b, c, but the preferences 2 and 1 put c first and b second, and a
        // without PREF comes last. X-KEEP marks the property of a, so that a later check can tell
        // whether that property was kept or rebuilt.
        Addressee addressee = parse("4.0",
                                    "FN:P\r\nEMAIL;X-KEEP=1:a@example.com\r\nEMAIL;PREF=2:b@example.com\r\n"
                                    "EMAIL;PREF=1:c@example.com");
        QCOMPARE(addressee.emails(), QStringList({u"c@example.com"_s, u"b@example.com"_s, u"a@example.com"_s}));
        QCOMPARE(addressee.preferredEmail(), u"c@example.com"_s);

        addressee.insertEmail(u"A@example.com"_s, true);
        QCOMPARE(addressee.preferredEmail(), u"a@example.com"_s);
        QCOMPARE(addressee.emails().size(), 3);

        addressee.setEmails({u"new@example.com"_s, u"a@example.com"_s});
        QCOMPARE(addressee.emails(), QStringList({u"new@example.com"_s, u"a@example.com"_s}));
        const QList<VCardProperty> properties = addressee.properties(u"EMAIL"_s);
        QCOMPARE(properties.size(), 2);
        QCOMPARE(properties[0].preference(), 1);
        QCOMPARE(properties[1].preference(), 0);
        // An address that was already there keeps its property along with parameters the model
        // does not know.
        QCOMPARE(properties[1].parameterValues(u"X-KEEP"_s), QStringList{u"1"_s});

        // Removal ignores case as well.
        addressee.removeEmail(u"NEW@example.com"_s);
        QCOMPARE(addressee.emails(), QStringList{u"a@example.com"_s});
        addressee.setEmails({});
        QVERIFY(addressee.emails().isEmpty());
        // An empty list removes the properties themselves and does not leave an EMAIL with an
        // empty value.
        QVERIFY(addressee.properties(u"EMAIL"_s).isEmpty());
    }

    void phoneLabels_data()
    {
        // The flags travel as a plain int, so that they can be combined with | in a row, and
        // become a PhoneNumber::Type again in phoneLabels().
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("label");
        QTest::newRow("home") << int(PhoneType::Home) << u"Home"_s;
        // Voice adds nothing next to a place such as Home and is left out. It is named only when
        // it stands alone, as in the "voice alone" row.
        QTest::newRow("home voice") << (int(PhoneType::Home) | int(PhoneType::Voice)) << u"Home"_s;
        QTest::newRow("work fax") << (int(PhoneType::Work) | int(PhoneType::Fax)) << u"Work Fax"_s;
        QTest::newRow("cell") << int(PhoneType::Cell) << u"Mobile"_s;
        // Pref is a ranking and not a kind of phone, so it does not show in the label.
        QTest::newRow("preferred cell") << (int(PhoneType::Cell) | int(PhoneType::Pref)) << u"Mobile"_s;
        QTest::newRow("voice alone") << int(PhoneType::Voice) << u"Voice"_s;
        QTest::newRow("pager") << int(PhoneType::Pager) << u"Pager"_s;
        // Two places are joined with a comma, whereas a place and a device, as in "Work Fax", form
        // one phrase.
        QTest::newRow("home and work") << (int(PhoneType::Home) | int(PhoneType::Work)) << u"Home, Work"_s;
        QTest::newRow("none") << 0 << u"Other"_s;
    }

    void phoneLabels()
    {
        QFETCH(int, type);
        QFETCH(QString, label);
        QCOMPARE(PhoneNumber(u"1"_s, PhoneNumber::Type(type)).typeLabel(), label);
    }

    void phoneNumbersReplaceAllTypes()
    {
        // The old numbers have types that the new list does not use. A setter that replaced only
        // numbers of matching type would leave 1 and 2 behind.
        Addressee addressee = parse("3.0", "FN:P\r\nTEL;TYPE=work:1\r\nTEL;TYPE=cell,pref:2\r\nX-OTHER:x");
        // Two numbers of the same type must both survive, so the type cannot serve as the key of
        // an entry.
        addressee.setPhoneNumbers({PhoneNumber(u"3"_s, PhoneType::Home), PhoneNumber(u"4"_s, PhoneType::Home)});
        const QList<PhoneNumber> phones = addressee.phoneNumbers();
        QCOMPARE(phones.size(), 2);
        QCOMPARE(phones[0].number(), u"3"_s);
        QCOMPARE(phones[1].number(), u"4"_s);
        for (const PhoneNumber &phone : phones) {
            QCOMPARE(phone.type(), PhoneNumber::Type(PhoneType::Home));
        }
        QCOMPARE(addressee.customText(u"X-OTHER"_s), u"x"_s);

        // The number is the key. Inserting 3 again changes the type of the existing entry from
        // Home to Cell, and the entry keeps its place in the list.
        addressee.insertPhoneNumber(PhoneNumber(u"3"_s, PhoneType::Cell));
        QCOMPARE(addressee.phoneNumbers().size(), 2);
        QCOMPARE(addressee.phoneNumbers()[0].type(), PhoneNumber::Type(PhoneType::Cell));
        addressee.removePhoneNumber(u"4"_s);
        QCOMPARE(addressee.phoneNumbers().size(), 1);
        addressee.setPhoneNumbers({});
        QVERIFY(addressee.phoneNumbers().isEmpty());
    }

    void addressFormatting_data()
    {
        QTest::addColumn<QStringList>("components"); // box, extended, street, locality, region, code, country
        QTest::addColumn<Style>("style");
        QTest::addColumn<QString>("expected");

        // No region is given, and the postal code goes before the city: "51147 Köln". The American
        // address has one and is laid out as "Any Town, CA 91921".
        const QStringList german{{}, {}, u"Heidestraße 17"_s, u"Köln"_s, {}, u"51147"_s, u"Germany"_s};
        const QStringList american{u"PO Box 1"_s, {},      u"123 Main Street"_s, u"Any Town"_s, u"CA"_s,
                                   u"91921"_s,    u"USA"_s};
        QTest::newRow("single line international")
            << german << Style::SingleLineInternational << u"Heidestraße 17, 51147 Köln, Germany"_s;
        // The domestic style differs from the international one in that it leaves out the country.
        QTest::newRow("single line domestic") << german << Style::SingleLineDomestic << u"Heidestraße 17, 51147 Köln"_s;
        QTest::newRow("multi-line international")
            << american << Style::MultiLineInternational << u"PO Box 1\n123 Main Street\nAny Town, CA 91921\nUSA"_s;
        // The postal style writes the country in capitals on the last line.
        QTest::newRow("postal") << german << Style::Postal << u"Heidestraße 17\n51147 Köln\nGERMANY"_s;
        // Empty components must not leave stray commas or blanks, so a lone city comes out as
        // nothing but its name.
        QTest::newRow("only a city") << QStringList{{}, {}, {}, u"Paris"_s, {}, {}, {}}
                                     << Style::SingleLineInternational << u"Paris"_s;
    }

    void addressFormatting()
    {
        QFETCH(QStringList, components);
        QFETCH(Style, style);
        QFETCH(QString, expected);
        // The address is built from components directly, so these rows test the layout without
        // depending on the parser.
        VCardProperty property(u"ADR"_s);
        property.setComponents(components);
        QCOMPARE(Address::fromProperty(property).formatted(style), expected);
    }

    void addressKeepsUnknownComponentsAndTypes()
    {
        // The value has an eighth component, one more than ADR defines, and it contains an escaped
        // comma. The type x-summer has no flag, and LABEL is a parameter. All three have to
        // survive a change of the street.
        Addressee addressee =
            parse("4.0", "FN:A\r\nADR;TYPE=home,x-summer;LABEL=\"Zu Hause\":;;Alt 1;Stadt;;1;DE;extra\\,one");
        QList<Address> addresses = addressee.addresses();
        QCOMPARE(addresses.size(), 1);
        QCOMPARE(addresses[0].type(), Address::Type(AddressType::Home));
        // Types without a flag are kept apart as text. They do not affect the label, which is
        // still Home.
        QCOMPARE(addresses[0].customTypes(), QStringList{u"x-summer"_s});
        QCOMPARE(addresses[0].typeLabel(), u"Home"_s);
        addresses[0].setStreet(u"Neu 2"_s);
        addressee.setAddresses(addresses);
        const VCardProperty adr = addressee.properties(u"ADR"_s).first();
        // Only the third component changes. The extra one keeps its backslash; without it the
        // comma would split the text into two list values.
        QCOMPARE(adr.value(), u";;Neu 2;Stadt;;1;DE;extra\\,one"_s);
        QCOMPARE(adr.parameterValues(u"LABEL"_s), QStringList{u"Zu Hause"_s});
        QCOMPARE(adr.types(), QStringList({u"home"_s, u"x-summer"_s}));
    }

    void birthdays_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("hasTime");
        QTest::newRow("basic") << "19850415"_ba << QDate(1985, 4, 15) << false;
        QTest::newRow("extended") << "1985-04-15"_ba << QDate(1985, 4, 15) << false;
        QTest::newRow("2.1 VALUE=DATE") << "20081203"_ba << QDate(2008, 12, 3) << false;
        // The date is the one written in the card. Moving this time to a zone one hour ahead of
        // UTC would give 00:10 on the 16th and fail the row.
        QTest::newRow("UTC time") << "1953-10-15T23:10:00Z"_ba << QDate(1953, 10, 15) << true;
        QTest::newRow("offset, no seconds") << "20090808T1430-0500"_ba << QDate(2009, 8, 8) << true;
        QTest::newRow("fraction") << "2001-02-03T04:05:06.789+01:00"_ba << QDate(2001, 2, 3) << true;
        QTest::newRow("local time") << "19850415T1020"_ba << QDate(1985, 4, 15) << true;
        // An offset of 15 hours is rejected together with the whole value; the valid date in front
        // of it is not kept.
        QTest::newRow("offset out of range") << "19850415T1020+1500"_ba << QDate() << false;
        // QDate cannot hold a day without a year, so such a birthday reads as invalid.
        QTest::newRow("no year") << "--0203"_ba << QDate() << false;
        QTest::newRow("year zero") << "0000"_ba << QDate() << false;
        QTest::newRow("text") << "circa 1800"_ba << QDate() << false;
        QTest::newRow("no such day") << "19850230"_ba << QDate() << false;
        // Hour 25 and minute 61 make the whole value invalid. The reader does not fall back to the
        // date alone.
        QTest::newRow("bad time") << "19850415T2561"_ba << QDate() << false;
    }

    void birthdays()
    {
        QFETCH(QByteArray, value);
        QFETCH(QDate, date);
        QFETCH(bool, hasTime);
        const Addressee addressee = parse("3.0", "FN:B\r\nBDAY:" + value);
        QCOMPARE(addressee.birthday().isValid(), date.isValid());
        QCOMPARE(addressee.birthday().date(), date);
        QCOMPARE(addressee.birthdayDate(), date);
        QCOMPARE(addressee.birthdayHasTime(), hasTime);
    }

    void settingBirthday()
    {
        // There are two BDAY lines, the second without a year. Setting a birthday must leave just
        // one property, or the old value would still be written out next to the new one.
        Addressee addressee = parse("2.1", "FN:B\r\nBDAY;VALUE=DATE:20081203\r\nBDAY:--0203");
        addressee.setBirthday(QDate(1990, 2, 28));
        const QList<VCardProperty> birthdays = addressee.properties(u"BDAY"_s);
        QCOMPARE(birthdays.size(), 1);
        QCOMPARE(birthdays.first().parameterValues(u"VALUE"_s), QStringList{u"date"_s});
        QCOMPARE(addressee.birthday().date(), QDate(1990, 2, 28));
        const VCardConverter converter;
        // The same date is written with hyphens in 3.0 and without them in 4.0. The line breaks in
        // the pattern make sure that the whole line matches and not just part of a longer one.
        QVERIFY(converter.createVCard(addressee, Version::V3_0).contains("\r\nBDAY;VALUE=date:1990-02-28\r\n"));
        QVERIFY(converter.createVCard(addressee, Version::V4_0).contains("\r\nBDAY;VALUE=date:19900228\r\n"));
        // A QDateTime keeps the time of day, which a QDate does not have. Writing as 4.0 and
        // reading back must return the same moment in UTC.
        addressee.setBirthday(QDateTime(QDate(1990, 2, 28), QTime(6, 30), Qt::UTC));
        QVERIFY(addressee.birthdayHasTime());
        QCOMPARE(converter.parseVCard(converter.createVCard(addressee, Version::V4_0)).birthday(),
                 QDateTime(QDate(1990, 2, 28), QTime(6, 30), Qt::UTC));
        // An invalid date serves as the way to clear the birthday, and the property goes with it.
        addressee.setBirthday(QDate());
        QVERIFY(!addressee.birthday().isValid());
        QVERIFY(addressee.properties(u"BDAY"_s).isEmpty());
    }

    // Clearing a field means the contact has none of it, even when the card held several.
    void clearingRemovesEveryInstance_data()
    {
        QTest::addColumn<QString>("property");
        QTest::newRow("ORG") << u"ORG"_s;
        QTest::newRow("NOTE") << u"NOTE"_s;
        QTest::newRow("FN") << u"FN"_s;
        QTest::newRow("TITLE") << u"TITLE"_s;
    }

    void clearingRemovesEveryInstance()
    {
        QFETCH(QString, property);
        // The four properties under test each occur twice, so a setter that clears only the first
        // one found would leave the second. X-KEEP shows that other properties are not touched.
        Addressee addressee = parse("2.1",
                                    "FN:One\r\nFN:Two\r\nORG:A;Unit\r\nTITLE:T1\r\nORG:B\r\nTITLE:T2\r\nNOTE:n1\r\n"
                                    "NOTE:n2\r\nX-KEEP:k");
        if (property == u"ORG") {
            // The getters treat repeated properties differently: organization() returns the name
            // from the first ORG, while note() joins all notes with a line break.
            QCOMPARE(addressee.organization(), u"A"_s);
            addressee.setOrganization(QString());
            QCOMPARE(addressee.organization(), QString());
        } else if (property == u"NOTE") {
            QCOMPARE(addressee.note(), u"n1\nn2"_s);
            addressee.setNote(QString());
            QCOMPARE(addressee.note(), QString());
        } else if (property == u"FN") {
            addressee.setFormattedName(QString());
            QCOMPARE(addressee.formattedName(), QString());
        } else {
            addressee.setTitle(QString());
            QCOMPARE(addressee.title(), QString());
        }
        // An empty result from the getter would also fit a property left behind with an empty
        // value. This makes sure that none is left at all.
        QVERIFY(addressee.properties(property).isEmpty());
        QCOMPARE(addressee.customText(u"X-KEEP"_s), u"k"_s);
    }

    void organizationKeepsUnits()
    {
        // Unescaped, the components are "Old, Inc.", "Unit;A" and "Team". The setter replaces the
        // first and must keep the escaped semicolon from splitting the second in two.
        Addressee addressee = parse("3.0", "FN:O\r\nORG;X-P=1:Old\\, Inc.;Unit\\;A;Team");
        addressee.setOrganization(u"New, Ltd."_s);
        const VCardProperty org = addressee.properties(u"ORG"_s).first();
        // components() returns plain text, so the comma of the new name appears without a
        // backslash.
        QCOMPARE(org.components(), QStringList({u"New, Ltd."_s, u"Unit;A"_s, u"Team"_s}));
        QCOMPARE(org.parameterValues(u"X-P"_s), QStringList{u"1"_s});
    }

    // Every name and address as written, each once; the organisation is no name. Folding is
    // the index's: "Jue@Example.COM" and "jue@example.com" are two keys here.
    void searchKeys()
    {
        const Addressee addressee =
            parse("4.0",
                  "FN:Jürgen STRASSE\r\nFN;LANGUAGE=de:Jürgen Straße\r\nN:Straße;Jürgen;;;\r\n"
                  "NICKNAME:JJ, Jü ,JJ\r\nEMAIL:Jue@Example.COM\r\nEMAIL;PREF=1:jue@example.com\r\n"
                  "ORG:Not A Name");
        const Contacts::SearchKeys keys = addressee.searchKeys();
        // The two FN values come first. N assembles to "Jürgen Straße", which is already there, so
        // it adds nothing. The nickname list is split at its commas and trimmed, and the second JJ
        // is dropped.
        QCOMPARE(keys.names, QStringList({u"Jürgen STRASSE"_s, u"Jürgen Straße"_s, u"JJ"_s, u"Jü"_s}));
        // The addresses stay in the order of the card. PREF=1 on the second does not move it to
        // the front, as it would in emails().
        QCOMPARE(keys.emails, QStringList({u"Jue@Example.COM"_s, u"jue@example.com"_s}));
        QVERIFY(Addressee().searchKeys().names.isEmpty());
    }

    void emptiness_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<bool>("empty");
        QTest::newRow("nothing") << QByteArray() << true;
        // UID, REV and PRODID describe the card and not the person, so they do not make a contact
        // count as filled.
        QTest::newRow("bookkeeping only") << "UID:1\r\nREV:20200101T000000Z\r\nPRODID:x"_ba << true;
        // Properties that are present but have no value count as nothing.
        QTest::newRow("empty values") << "FN:\r\nNOTE:"_ba << true;
        QTest::newRow("a name") << "FN:A"_ba << false;
        QTest::newRow("only a photo") << "PHOTO;ENCODING=b:iVBORw0KGgo="_ba << false;
        // A property the model does not know still counts as content, so a contact holding only
        // that is not taken for empty.
        QTest::newRow("unknown property") << "X-THING:1"_ba << false;
    }

    void emptiness()
    {
        QFETCH(QByteArray, lines);
        QFETCH(bool, empty);
        QCOMPARE(parse("3.0", lines).isEmpty(), empty);
    }

    void newContactWritesInNaturalOrder()
    {
        // The setters are called in an order unlike the one expected, with the note first and the
        // organisation last. The properties must be sorted into place as they are added, not
        // appended.
        Addressee addressee;
        addressee.setNote(u"n"_s);
        addressee.setEmails({u"e@example.com"_s});
        addressee.setNameFromString(u"Ann Example"_s);
        addressee.setFormattedName(u"Ann Example"_s);
        addressee.setBirthday(QDate(2000, 1, 2));
        addressee.setOrganization(u"Org"_s);
        QStringList names;
        for (const VCardProperty &property : addressee.properties()) {
            names.append(property.name());
        }
        QCOMPARE(names, QStringList({u"FN"_s, u"N"_s, u"ORG"_s, u"EMAIL"_s, u"BDAY"_s, u"NOTE"_s}));
        const QByteArray written = VCardConverter().createVCard(addressee, Version::V3_0);
        // The comparison covers every byte. The preference of the only address appears as
        // TYPE=pref in 3.0, N is written with all five components, and BDAY has no VALUE parameter
        // because this contact did not come from a card that had one.
        QCOMPARE(written,
                 "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Example\r\nN:Example;Ann;;;\r\nORG:Org\r\n"
                 "EMAIL;TYPE=pref:e@example.com\r\nBDAY:2000-01-02\r\nNOTE:n\r\nEND:VCARD\r\n"_ba);
    }

    void requiredPropertiesAreWritten()
    {
        Addressee addressee;
        // The contact has neither FN nor N, so whatever the versions demand has to be supplied by
        // the writer.
        addressee.setEmails({u"only@example.com"_s});
        const VCardConverter converter;
        const QByteArray v3 = converter.createVCard(addressee, Version::V3_0);
        // Version 3.0 requires both FN and N. The address stands in for the missing name, and N is
        // written with five empty components.
        QVERIFY(v3.contains("\r\nFN:only@example.com\r\n"));
        QVERIFY(v3.contains("\r\nN:;;;;\r\n"));
        const QByteArray v4 = converter.createVCard(addressee, Version::V4_0);
        QVERIFY(v4.contains("\r\nFN:only@example.com\r\n"));
        // Version 4.0 requires only FN, so an empty N is left out.
        QVERIFY(!v4.contains("\r\nN:"));
        // Version 2.1 does not require FN, so none is made up from the address.
        QVERIFY(!converter.createVCard(addressee, Version::V2_1).contains("\r\nFN:"));
    }
};

// The model needs no window system, so a main function without a GUI application is enough. The
// moc file has to be included below because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(AddresseeTest)
#include "tst_addressee.moc"
