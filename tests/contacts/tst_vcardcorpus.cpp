// Real-world vCards from other projects' test data: every file parses without losing a card,
// every card survives being written in each version, and chosen cards read field by field.

#include <contacts/address.h>
#include <contacts/addressee.h>
#include <contacts/email.h>
#include <contacts/phonenumber.h>
#include <contacts/vcardconverter.h>
#include <contacts/vcardproperty.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;
using Contacts::Addressee;
using Contacts::VCardConverter;
using Contacts::VCardProperty;
using Version = Contacts::VCardConverter::Version;

namespace
{
// Locates the corpus relative to the directory named by CORVEL_SOURCE_DIR. An unset variable and a
// missing directory both give an empty string, which initTestCase turns into a skip and
// corpusFiles into an empty list.
QString corpusDir()
{
    const QString source = qEnvironmentVariable("CORVEL_SOURCE_DIR");
    if (source.isEmpty()) {
        return {};
    }
    // absoluteFilePath leaves the ".." in place, so cleanPath has to resolve it: /src/corvel gives
    // /src/corvel/../shared/corpora/vcf and then /src/shared/corpora/vcf.
    const QString dir = QDir(source).absoluteFilePath(u"../shared/corpora/vcf"_s);
    return QFileInfo(dir).isDir() ? QDir::cleanPath(dir) : QString();
}

QStringList corpusFiles()
{
    QStringList files;
    const QString dir = corpusDir();
    if (dir.isEmpty()) {
        return files;
    }
    QDirIterator it(dir, {u"*.vcf"_s}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        files.append(it.next());
    }
    // QDirIterator promises no order. Sorting keeps the table rows in the same sequence from run
    // to run.
    files.sort();
    return files;
}

// An unreadable file and an empty one both give an empty array, so callers have to check that they
// got data or cards before they compare anything.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// Cards the file holds: lines that are exactly BEGIN:VCARD (any case, blanks allowed).
int countBegins(const QByteArray &data)
{
    // No blank is accepted before BEGIN, so an indented continuation line with this text is not
    // counted, nor is the text in the middle of a value.
    static const QRegularExpression begin(u"^BEGIN[ \\t]*:[ \\t]*VCARD[ \\t]*$"_s,
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::MultilineOption);
    // Latin-1 maps every byte to one character, so this step cannot fail whatever charset the
    // cards use, and the ASCII marker stays readable. Afterwards each line ends in a plain
    // newline, which is what ^ and $ look for under MultilineOption.
    const QString text = QString::fromLatin1(data).replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    int count = 0;
    // The call to next() in the loop header is what moves past a match; without it the loop would
    // not end.
    for (auto it = begin.globalMatch(text); it.hasNext(); it.next()) {
        ++count;
    }
    return count;
}

// Paths below the corpus directory serve as row names and in warnings, so they do not depend on
// where the corpus lies. The chosenFields table names its files in the same form.
QString relative(const QString &path)
{
    return QDir(corpusDir()).relativeFilePath(path);
}

QString versionName(Version version)
{
    // There is no default label, so a compiler can warn when a new Version has no case here.
    switch (version) {
    case Version::V2_1:
        return u"2.1"_s;
    case Version::V3_0:
        return u"3.0"_s;
    case Version::V4_0:
        return u"4.0"_s;
    }
    return {};
}

// What must come back of a property after a write and a read: 2.1 cannot tell a list comma
// from a text comma, so there only the text is compared; 4.0 writes dates in basic form.
QString payload(const VCardProperty &property, Version version)
{
    // The decoded bytes are compared, not their spelling, because the same picture is a base64
    // value in one version and a data URI in another. The prefix keeps binary content from
    // matching a text value with the same characters.
    if (property.isBinary()) {
        return u"binary:"_s + QString::fromLatin1(property.binaryValue().toBase64());
    }
    if (version == Version::V2_1) {
        return property.text();
    }
    // Both sides lose their separators: 1985-04-15 and 19850415 become the same 19850415, and a
    // time 10:22:00 becomes 102200.
    if (version == Version::V4_0 &&
        (property.name() == u"BDAY" || property.name() == u"ANNIVERSARY" || property.name() == u"DEATHDATE")) {
        return property.value().remove(u'-').remove(u':');
    }
    return property.value();
}

QString key(const VCardProperty &property, Version version)
{
    return property.group().toLower() + u'.' + property.name() + u'=' + payload(property, version);
}

// Expected values in the chosenFields table use this same separator between list entries.
QString joined(const QStringList &list)
{
    return list.join(u" | "_s);
}

// One field of a contact as text, for the table below.
QString field(const Addressee &a, const QString &name)
{
    // The part after the first colon names the property: "param:PHOTO:ENCODING" gives PHOTO. For
    // plain names such as "note" it is empty and not used.
    const QString which = name.section(u':', 1, 1);
    if (name == u"formattedName") {
        return a.formattedName();
    }
    if (name == u"realName") {
        return a.realName();
    }
    if (name == u"familyName") {
        return a.familyName();
    }
    if (name == u"givenName") {
        return a.givenName();
    }
    if (name == u"additionalName") {
        return a.additionalName();
    }
    if (name == u"prefix") {
        return a.prefix();
    }
    if (name == u"suffix") {
        return a.suffix();
    }
    if (name == u"nickName") {
        return a.nickName();
    }
    if (name == u"organization") {
        return a.organization();
    }
    if (name == u"note") {
        return a.note();
    }
    if (name == u"uid") {
        return a.uid();
    }
    if (name == u"categories") {
        return joined(a.categories());
    }
    if (name == u"birthday") {
        // An invalid date turns into an empty string, so a row that expects an empty birthday says
        // that no valid date was read.
        return a.birthday().date().toString(Qt::ISODate);
    }
    if (name == u"emails") {
        return joined(a.emails());
    }
    if (name == u"preferredEmail") {
        return a.preferredEmail();
    }
    if (name == u"phones") {
        QStringList phones;
        for (const Contacts::PhoneNumber &phone : a.phoneNumbers()) {
            // One entry reads like "Work: (111) 555-1212", so a row checks type, number and order
            // together.
            phones.append(phone.typeLabel() + u": "_s + phone.number());
        }
        return joined(phones);
    }
    if (name == u"preferredPhones") {
        QStringList phones;
        for (const Contacts::PhoneNumber &phone : a.phoneNumbers()) {
            if (phone.isPreferred()) {
                phones.append(phone.number());
            }
        }
        return joined(phones);
    }
    // The custom types of all phones are put in one list, in phone order; the result does not tell
    // which phone a type belongs to.
    if (name == u"phoneCustomTypes") {
        QStringList types;
        for (const Contacts::PhoneNumber &phone : a.phoneNumbers()) {
            types += phone.customTypes();
        }
        return joined(types);
    }
    if (name == u"addresses") {
        QStringList addresses;
        for (const Contacts::Address &address : a.addresses()) {
            addresses.append(address.typeLabel() + u": "_s +
                             address.formatted(Contacts::Address::FormatStyle::SingleLineInternational));
        }
        return joined(addresses);
    }
    if (name == u"streets") {
        QStringList streets;
        for (const Contacts::Address &address : a.addresses()) {
            streets.append(address.street());
        }
        return joined(streets);
    }
    if (name.startsWith(u"text:")) {
        return a.customText(which);
    }
    // Only the first property of the name is looked at. Its components are joined by a bare bar
    // without blanks, so empty parts and leading blanks remain visible in the expected text.
    if (name.startsWith(u"components:")) {
        const QList<VCardProperty> properties = a.properties(which);
        return properties.isEmpty() ? QString() : properties.first().components().join(u'|');
    }
    if (name.startsWith(u"group:")) {
        const QList<VCardProperty> properties = a.properties(which);
        return properties.isEmpty() ? QString() : properties.first().group();
    }
    // A missing property and one that holds text give the same words, so a row expecting a size
    // fails in both cases. The size is that of the decoded bytes.
    if (name.startsWith(u"binarySize:")) {
        const QList<VCardProperty> properties = a.properties(which);
        return properties.isEmpty() || !properties.first().isBinary()
            ? u"not binary"_s
            : QString::number(properties.first().binaryValue().size());
    }
    // The third part of the name is the parameter: "param:ORG:SORT-AS" reads SORT-AS from the
    // first ORG. Several values are joined by commas.
    if (name.startsWith(u"param:")) {
        const QList<VCardProperty> properties = a.properties(which);
        return properties.isEmpty() ? QString()
                                    : properties.first().parameterValues(name.section(u':', 2, 2)).join(u',');
    }
    if (name == u"propertyCount") {
        return QString::number(a.properties().size());
    }
    // A mistyped field name must not come back as an empty string, or a row that expects an empty
    // value would pass without testing anything.
    return u"unknown field "_s + name;
}
} // namespace

// Reads each corpus file in three ways. The first test weighs the parser's cards and errors
// against a separate count of BEGIN lines, the second writes every parsed card in each version and
// compares its properties by key(), and the third compares single values by field(). The tables
// are built from corpusFiles() at run time, so a new .vcf file joins the first two tests by
// itself, while the third needs rows of its own.
class VCardCorpusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (corpusDir().isEmpty()) {
            // A skip in initTestCase skips every test of the class, so a checkout without the
            // corpus does not count as a failure.
            QSKIP("The vCard corpus (../shared/corpora/vcf beside CORVEL_SOURCE_DIR) is not there");
        }
        // With a directory but no files the generated tables would have no rows, and nothing would
        // be tested.
        QVERIFY(!corpusFiles().isEmpty());
    }

    void everyFileKeepsEveryCard_data()
    {
        QTest::addColumn<QString>("path");
        for (const QString &path : corpusFiles()) {
            // The file's relative path is the row name, so a single file can be run from the
            // command line.
            QTest::newRow(qPrintable(relative(path))) << path;
        }
    }

    void everyFileKeepsEveryCard()
    {
        QFETCH(QString, path);
        const QByteArray data = readFile(path);
        // Without this an unreadable file would pass: no cards, no errors and no BEGIN lines would
        // compare as 0 with 0.
        QVERIFY(!data.isEmpty());
        const VCardConverter::ParseResult result = VCardConverter().parse(data);
        // A parse error alone does not fail the test; the warning tells which card was refused and
        // why.
        for (const VCardConverter::ParseError &error : result.errors) {
            qWarning("%s:%d: %s", qPrintable(relative(path)), error.line, qPrintable(error.message));
        }
        // Each BEGIN has to end up either as a card or as an error. A file with three of them may
        // give two cards and one error, but a card dropped in silence leaves the sum short. Nested
        // cards count too, as each has its own BEGIN.
        QCOMPARE(result.addressees.size() + result.errors.size(), countBegins(data));
        for (const Addressee &addressee : result.addressees) {
            QVERIFY(!addressee.isEmpty());
        }
    }

    void everyCardSurvivesEachVersion_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Version>("version");
        for (const QString &path : corpusFiles()) {
            // Each file gets three rows, one per output version, whatever version its cards were
            // written in.
            for (Version version : {Version::V2_1, Version::V3_0, Version::V4_0}) {
                QTest::addRow("%s as %s", qPrintable(relative(path)), qPrintable(versionName(version)))
                    << path << version;
            }
        }
    }

    // Written in any version and read back, a card keeps every property with its group and
    // value; writing it again gives the same bytes.
    void everyCardSurvivesEachVersion()
    {
        QFETCH(QString, path);
        QFETCH(Version, version);
        const VCardConverter converter;
        // This call hands back just the cards, so those the parser refused take no part here; the
        // file must still hold at least one good card.
        const QList<Addressee> cards = converter.parseVCards(readFile(path));
        QVERIFY(!cards.isEmpty());
        for (const Addressee &card : cards) {
            const QByteArray written = converter.createVCard(card, version);
            const VCardConverter::ParseResult reread = converter.parse(written);
            // The written card itself is the failure message, so the text that could not be read
            // back is in the log.
            QVERIFY2(reread.errors.isEmpty(), written.constData());
            QCOMPARE(reread.addressees.size(), 1);
            const Addressee back = reread.addressees.first();

            // Both lists are built with the same output version, so the allowances made in
            // payload() apply equally to the original and to the card read back.
            QStringList expected;
            for (const VCardProperty &property : card.properties()) {
                expected.append(key(property, version));
            }
            QStringList actual;
            for (const VCardProperty &property : back.properties()) {
                // The writer adds the FN (and in 3.0 the N) that the version requires.
                if ((property.name() == u"FN" || property.name() == u"N") &&
                    card.properties(property.name()).isEmpty()) {
                    // An added property is passed over just when the original had none of that
                    // name. An FN or N that was already there is compared like the rest, so a
                    // changed or doubled one is still found.
                    continue;
                }
                actual.append(key(property, version));
            }
            // Sorting takes the order of properties out of the comparison but keeps their number:
            // two equal lines in the original must come back as two.
            expected.sort();
            actual.sort();
            QCOMPARE(actual, expected);
            // The first write may fold or encode differently from the source file. From then on
            // the text has to be stable, or a card would change with each save.
            QCOMPARE(converter.createVCard(back, version), written);
        }
    }

    void chosenFields_data()
    {
        // Each row names a file below the corpus directory, the zero-based index of a card in it,
        // a name that field() understands, and the text expected for it.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("card");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");

        // Gives each row a name like "android-vcard/v21_nest.vcf #1 familyName", so several checks
        // of one card can be told apart.
        auto row = [](const char *file, int card, const char *field, const QString &expected) {
            QTest::addRow("%s #%d %s", file, card, field)
                << QString::fromUtf8(file) << card << QString::fromUtf8(field) << expected;
        };
        // 2.1: bare parameters, quoted-printable with soft breaks, base64 photo, two NOTEs.
        const char *complicated = "android-vcard/v21_complicated.vcf";
        row(complicated, 0, "familyName", u"Gump"_s);
        row(complicated, 0, "givenName", u"Forrest"_s);
        row(complicated, 0, "additionalName", u"Hoge"_s);
        row(complicated, 0, "prefix", u"Pos"_s);
        row(complicated, 0, "suffix", u"Tao"_s);
        row(complicated, 0, "formattedName", u"Joe Due"_s);
        // Three components: the semicolon in "Sales Dept.;Manager" belongs to the text and must
        // not split it.
        row(complicated, 0, "components:ORG", u"Gump Shrimp Co.|Sales Dept.;Manager|Fish keeper"_s);
        row(complicated, 0, "phones",
            u"Work: (111) 555-1212 | Home: (404) 555-1212 | Mobile: 0311111111 | Video: 0322222222 | Voice: 0333333333"_s);
        row(complicated, 0, "emails", u"forrestgump@walladalla.com | cell@example.com"_s);
        row(complicated, 0, "text:LABEL", u"100 Waters Edge\nBaytown, LA 30314\nUnited  States of America"_s);
        row(complicated, 0, "note",
            u"The following note is the example from RFC 2045.\n"
            u"Now's the time for all folk to come to the aid of their country."_s);
        row(complicated, 0, "birthday", u"1980-01-01"_s);
        row(complicated, 0, "binarySize:PHOTO", u"3888"_s);
        row(complicated, 0, "text:X-ATTRIBUTE", u"Some String"_s);
        // 2.1 Shift_JIS, with quoted-printable split over three lines.
        row("android-vcard/v21_japanese_2.vcf", 0, "formattedName", u"安藤 ロイド 1"_s);
        row("android-vcard/v21_japanese_2.vcf", 0, "givenName", u"ロイド1"_s);
        row("android-vcard/v21_japanese_2.vcf", 0, "addresses",
            u"Home: 東京都渋谷区桜丘町26-1セルリアンタワー6階, 150-8512"_s);
        row("android-vcard/v21_japanese_2.vcf", 0, "note", u"メモ"_s);
        row("android-vcard/v21_japanese_1.vcf", 0, "familyName", u"安藤ロイド"_s);
        // 3.0 Shift_JIS whose second bytes are backslashes: decoded before unescaping.
        row("android-vcard/v30_japanese.vcf", 0, "formattedName", u"伊能 圭一 伊予"_s);
        row("android-vcard/v30_japanese.vcf", 0, "additionalName", u"伊予"_s);
        row("android-vcard/v21_invalid_comment_line.vcf", 0, "note",
            u"This is an (sharp ->#<- sharp) example. This message must NOT be ignored."_s);
        row("android-vcard/v21_invalid_comment_line.vcf", 0, "uid", u"357"_s);
        row("android-vcard/v21_adr_multiple_line.vcf", 0, "streets",
            u"Grindelberg 999 | Hermann v. Brevern\n9999999\nPackstation 999"_s);
        row("android-vcard/v21_adr_multiple_line.vcf", 0, "birthday", u"2008-12-03"_s);
        row("android-vcard/v21_backslash.vcf", 0, "formattedName", u"A;B\\C;D:E\\"_s);
        row("android-vcard/v21_pref_handling.vcf", 0, "preferredEmail", u"test@example.com"_s);
        row("android-vcard/v21_pref_handling.vcf", 0, "preferredPhones", u"2"_s);
        row("android-vcard/v21_pref_handling.vcf", 0, "organization", u"Company"_s);
        // The labels say no more than Other for the first three numbers; the custom type names are
        // checked through phoneCustomTypes in the next row.
        row("android-vcard/v21_multiple_entry.vcf", 0, "phones", u"Other: 9 | Other: 10 | Other: 11 | Home Fax: 12"_s);
        row("android-vcard/v21_multiple_entry.vcf", 0, "phoneCustomTypes",
            u"x-nec-secret | x-nec-hotel | x-nec-school"_s);
        row("android-vcard/v21_multiple_entry.vcf", 1, "phones", u"Modem: 13 | Pager: 14 | Other: 15 | Other: 16"_s);
        row("android-vcard/v21_multiple_entry.vcf", 2, "familyName", u"安藤ロイド5"_s);
        // One card with others nested in it comes out as separate cards, the outer one first. It
        // keeps its own name and its single phone instead of taking over those of the nested
        // cards.
        row("android-vcard/v21_nest.vcf", 0, "familyName", u"parent"_s);
        row("android-vcard/v21_nest.vcf", 0, "phones", u"Other: 1"_s);
        row("android-vcard/v21_nest.vcf", 1, "familyName", u"nest1"_s);
        row("android-vcard/v21_nest.vcf", 2, "familyName", u"nest2"_s);
        row("android-vcard/v21_malformed_photo.vcf", 0, "formattedName", u"fullname"_s);
        row("android-vcard/v21_malformed_photo.vcf", 0, "param:PHOTO:ENCODING", u"BASE64"_s);
        row("android-vcard/v21_base64_no_2_crlf.vcf", 0, "binarySize:PHOTO", u"3888"_s);
        // Photo data taken for properties, or a property swallowed by the photo, would change this
        // count.
        row("android-vcard/v21_base64_no_2_crlf.vcf", 0, "propertyCount", u"3"_s);
        row("android-vcard/v21_x_android_custom_after_photo.vcf", 0, "binarySize:PHOTO", u"2056"_s);
        row("android-vcard/v21_x_android_custom_after_photo.vcf", 0, "birthday", u"1975-08-20"_s);
        row("android-vcard/v21_winmo_65.vcf", 0, "text:AGENT", u"Invalid line which must be handled correctly."_s);
        // 3.0: comma-separated and repeated TYPE, quoted parameter values, Apple groups.
        row("android-vcard/v30_comma_separated.vcf", 0, "phoneCustomTypes", u"comma | separated:inside.dquote"_s);
        row("android-vcard/v30_comma_separated.vcf", 0, "preferredPhones", u"1"_s);
        row("android-vcard/v30_simple.vcf", 0, "phones", u"Voice: 0300000000"_s);
        row("android-vcard/v30_simple.vcf", 0, "preferredPhones", u"0300000000"_s);
        // The blank before "Alliance" is expected, because components are not trimmed.
        row("android-vcard/v30_simple.vcf", 0, "components:ORG", u"Open|Handset| Alliance"_s);
        row("android-vcard/v30_multibyte_param.vcf", 0, "phoneCustomTypes", u"费"_s);
        row("android-vcard/v30_ios_613_multiline.vcf", 0, "group:EMAIL", u"item1"_s);
        row("android-vcard/v30_ios_613_multiline.vcf", 0, "text:X-ABLABEL", u"_$!<HomePage>!$_"_s);
        row("android-vcard/v30_ios_613_multiline.vcf", 0, "binarySize:PHOTO", u"5165"_s);
        row("android-vcard/v30_ios_613_multiline.vcf", 0, "phones", u"Mobile: (650) 555-1212"_s);
        row("jeroendesloovere-vcard/example2.vcf", 0, "addresses", u"Home: Heidestraße 17, 51147 Köln, Germany"_s);
        row("jeroendesloovere-vcard/example2.vcf", 0, "phones", u"Work: +49 221 9999123 | Home: +49 221 1234567"_s);
        row("jeroendesloovere-vcard/example2.vcf", 0, "preferredEmail", u"john@doe.com"_s);
        row("jeroendesloovere-vcard/invalid_encoding.vcf", 0, "familyName", u"Desloovere"_s);
        row("jeroendesloovere-vcard/invalid_encoding.vcf", 0, "group:URL", u"item2"_s);
        // The same note in every encoding spelling.
        const char *encoding = "jeroendesloovere-vcard/encoding.vcf";
        // The file holds eight cards in two sets of four; the cards of a set must all decode to
        // the same note.
        for (int card = 0; card < 4; ++card) {
            row(encoding, card, "note", u"Lieblingsfarbe: Violett"_s);
        }
        for (int card = 4; card < 8; ++card) {
            row(encoding, card, "note", u"Ludwig-Götz Graßl"_s);
        }
        row(encoding, 0, "birthday", u"1908-10-25"_s);
        // 4.0.
        const char *full = "vobject/vcard40_full.vcf";
        row(full, 0, "formattedName", u"Dr. John Q. Public, III"_s);
        row(full, 0, "emails", u"johnny@personal.example.org | john.public@example.com"_s);
        row(full, 0, "phones", u"Voice: +1-555-555-5555 | Mobile: +1-555-123-4567"_s);
        row(full, 0, "addresses",
            u"Work: 123 Main Street, Any Town, CA 91921-1234, U.S.A. | Home: 456 Oak Lane, Somewhere, NY 10001, U.S.A."_s);
        row(full, 0, "note", u"This is a note about John.\nHe likes vCards."_s);
        row(full, 0, "birthday", u"1985-04-15"_s);
        row(full, 0, "categories", u"BUSINESS | NETWORKING"_s);
        // Nicknames come back as one text with a comma and a blank between them, while the
        // categories above are a list that joined() separates with bars.
        row(full, 0, "nickName", u"Johnny, JQP"_s);
        row("vobject/vcard40_org.vcf", 0, "organization", u"ABC, Inc."_s);
        row("vobject/vcard40_multilang.vcf", 0, "formattedName", u"Yamada Taro"_s);
        // A sip address is kept whole as the number, scheme included.
        row("android-vcard/v40_sip.vcf", 0, "phones", u"Home: 1 | Home: sip:example@example.com"_s);
        row("android-vcard/v40_sort_as.vcf", 0, "param:ORG:SORT-AS", u"ぐーぐる;けんさくぶもん"_s);
        // A null and an empty QString compare equal, so this asks for a birthday without a valid
        // date.
        row("libical/test.vcf", 0, "birthday", QString());
        row("libical/test.vcf", 0, "phones",
            u"Voice: +1-418-656-9254;ext=102 | Work Mobile, Video, Text: +1-418-262-6501"_s);
        row("libical/test.vcf", 0, "phoneCustomTypes", u"foo | bar"_s);
        row("libical/test.vcf", 0, "addresses", u"Work: Suite D2-630, 2875 Laurier, Quebec, QC G1V 2M2, Canada"_s);
        row("libical/test.vcf", 1, "formattedName", u"Mickey Mouse"_s);
        // A fold inside a parameter name, a blank line inside a fold.
        row("ical-rs/vcard_input.vcf", 0, "param:FBURL:MEDIATYPE", u"text/calendar"_s);
        row("ical-rs/vcard_input.vcf", 0, "text:GEO", u"geo:37.386013,-122.082932"_s);
        row("ical-rs/vcard_input.vcf", 0, "additionalName", u"Philip,Paul"_s);
        row("ical-rs/vcard_input.vcf", 0, "birthday", QString());
    }

    void chosenFields()
    {
        QFETCH(QString, file);
        QFETCH(int, card);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const QByteArray data = readFile(corpusDir() + u'/' + file);
        QVERIFY(!data.isEmpty());
        const QList<Addressee> cards = VCardConverter().parseVCards(data);
        // QVERIFY leaves the function when it fails, which keeps the index below within the list.
        QVERIFY(card < cards.size());
        // The local variable named field hides the function, so the call needs the leading colons.
        QCOMPARE(::field(cards[card], field), expected);
    }
};

QTEST_GUILESS_MAIN(VCardCorpusTest)
#include "tst_vcardcorpus.moc"
