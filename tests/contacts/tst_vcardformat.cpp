// The vCard formats on small hand-made cards: parameters in all their spellings, escaping
// per version, charsets, folding, broken input, limits, and what survives a change.

#include <contacts/addressee.h>
#include <contacts/email.h>
#include <contacts/phonenumber.h>
#include <contacts/vcardconverter.h>
#include <contacts/vcardproperty.h>

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTest>

using namespace Qt::StringLiterals;
using Contacts::Addressee;
using Contacts::PhoneNumber;
using Contacts::VCardConverter;
using Contacts::VCardProperty;
using Version = Contacts::VCardConverter::Version;
using PhoneType = Contacts::PhoneNumber::TypeFlag;

namespace
{
QByteArray card(const QByteArray &version, const QByteArray &lines)
{
    return "BEGIN:VCARD\r\nVERSION:" + version + "\r\n" + lines + "\r\nEND:VCARD\r\n";
}

// Insists on exactly one card and no errors. Anything else gives a warning and an empty Addressee,
// so the caller's own comparisons fail instead of judging half a result.
Addressee parseOne(const QByteArray &data)
{
    const VCardConverter::ParseResult result = VCardConverter().parse(data);
    if (result.addressees.size() != 1 || !result.errors.isEmpty()) {
        qWarning("expected one good card, got %d cards and %d errors", int(result.addressees.size()),
                 int(result.errors.size()));
        return {};
    }
    return result.addressees.first();
}

// A missing property gives a default one, because first() must not be called on an empty list. The
// checks on its content then report the failure.
VCardProperty firstProperty(const Addressee &addressee, const QString &name)
{
    const QList<VCardProperty> properties = addressee.properties(name);
    return properties.isEmpty() ? VCardProperty() : properties.first();
}
} // namespace

// Tests the converter on cards small enough to read at a glance, mostly built by card() and read
// by parseOne(). Many tests go round twice: they check what was parsed, then write it in several
// versions and check it again, so a mistake in reading is told apart from one in writing. The
// later tests look at errors and their lines, limits, encodings, nesting, edits to a card and
// randomly damaged input.
class VCardFormatTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typeParameterForms_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("number");

        // Flags are combined by OR and held as int, so the later comparison is exact: a missing
        // flag fails the row, and so does an extra one.
        const int workVoice = int(PhoneType::Work) | int(PhoneType::Voice);
        QTest::newRow("3.0 comma list") << "3.0"_ba
                                        << "TEL;TYPE=work,voice:1"_ba << workVoice << u"1"_s;
        QTest::newRow("3.0 repeated TYPE") << "3.0"_ba
                                           << "TEL;TYPE=work;TYPE=voice:1"_ba << workVoice << u"1"_s;
        // A quoted TYPE is still split at its comma, unlike the X-L parameter in parameterValues,
        // where the quoted "t,wo" stays one value.
        QTest::newRow("3.0 quoted list") << "3.0"_ba
                                         << "TEL;TYPE=\"work,voice\":1"_ba << workVoice << u"1"_s;
        QTest::newRow("2.1 bare") << "2.1"_ba
                                  << "TEL;WORK;VOICE:1"_ba << workVoice << u"1"_s;
        QTest::newRow("2.1 TYPE=") << "2.1"_ba
                                   << "TEL;TYPE=WORK;TYPE=VOICE:1"_ba << workVoice << u"1"_s;
        QTest::newRow("lower-case names") << "3.0"_ba
                                          << "tel;type=WORK;type=voice:1"_ba << workVoice << u"1"_s;
        // The word pref inside TYPE has to set the Pref flag like any other type word; the 4.0 row
        // further down gets the same flag from a parameter of its own.
        QTest::newRow("3.0 pref in TYPE")
            << "3.0"_ba
            << "TEL;TYPE=work,pref:1"_ba << (int(PhoneType::Work) | int(PhoneType::Pref)) << u"1"_s;
        QTest::newRow("3.0 separate TYPE=pref")
            << "3.0"_ba
            << "TEL;TYPE=pref;TYPE=cell:1"_ba << (int(PhoneType::Cell) | int(PhoneType::Pref)) << u"1"_s;
        QTest::newRow("2.1 bare PREF") << "2.1"_ba
                                       << "TEL;WORK;PREF:1"_ba << (int(PhoneType::Work) | int(PhoneType::Pref))
                                       << u"1"_s;
        // In "PREF=1:1" the first 1 is the preference; the colon ends the parameters and the
        // second 1 is the number.
        QTest::newRow("4.0 PREF=1") << "4.0"_ba
                                    << "TEL;TYPE=work;PREF=1:1"_ba << (int(PhoneType::Work) | int(PhoneType::Pref))
                                    << u"1"_s;
        // The first colon ends the parameters and the second belongs to the URI. The scheme is
        // taken off, which leaves +49-30-1 as the number.
        QTest::newRow("4.0 tel URI") << "4.0"_ba
                                     << "TEL;VALUE=uri;TYPE=cell:tel:+49-30-1"_ba << int(PhoneType::Cell)
                                     << u"+49-30-1"_s;
        // The group before the dot must not keep the line from being read as a phone.
        QTest::newRow("grouped") << "3.0"_ba
                                 << "item7.TEL;TYPE=HOME,FAX:2"_ba << (int(PhoneType::Home) | int(PhoneType::Fax))
                                 << u"2"_s;
    }

    void typeParameterForms()
    {
        QFETCH(QByteArray, version);
        QFETCH(QByteArray, line);
        QFETCH(int, type);
        QFETCH(QString, number);
        const Addressee addressee = parseOne(card(version, "FN:X\r\n" + line));
        const QList<PhoneNumber> phones = addressee.phoneNumbers();
        QCOMPARE(phones.size(), 1);
        QCOMPARE(int(phones.first().type()), type);
        QCOMPARE(phones.first().number(), number);
        // The same types come back from every version we write.
        for (Version out : {Version::V2_1, Version::V3_0, Version::V4_0}) {
            // The output version is independent of the input version, so the preference has to
            // change its spelling on the way: a bare PREF from 2.1 must still be the Pref flag
            // after passing through 4.0.
            const Addressee back = parseOne(VCardConverter().createVCard(addressee, out));
            QCOMPARE(back.phoneNumbers().size(), 1);
            QCOMPARE(int(back.phoneNumbers().first().type()), type);
            QCOMPARE(back.phoneNumbers().first().number(), number);
        }
    }

    void valueDecoding_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("note");

        // Backslashes are doubled for C++. The card holds a\,b\;c\nd\\e, which decodes to a,b;c, a
        // line break and then d\e.
        QTest::newRow("3.0 escapes") << "3.0"_ba
                                     << "NOTE:a\\,b\\;c\\nd\\\\e"_ba << u"a,b;c\nd\\e"_s;
        QTest::newRow("3.0 capital N") << "3.0"_ba
                                       << "NOTE:line\\Nbreak"_ba << u"line\nbreak"_s;
        // A backslash before a character that needs no escape stays in the text.
        QTest::newRow("4.0 unknown escape kept") << "4.0"_ba
                                                 << "NOTE:odd \\: escape"_ba << u"odd \\: escape"_s;
        // A 2.1 comma needs no escape and is plain text, while the escaped semicolon still loses
        // its backslash.
        QTest::newRow("2.1 comma is text") << "2.1"_ba
                                           << "NOTE:a,b\\;c"_ba << u"a,b;c"_s;
        // Neither \p nor \f is an escape, so a Windows path keeps its backslashes.
        QTest::newRow("2.1 lone backslash") << "2.1"_ba
                                            << "NOTE:C:\\path\\file"_ba << u"C:\\path\\file"_s;
        // The bytes 0D and 0A together become a single newline in the note.
        QTest::newRow("2.1 quoted-printable line break")
            << "2.1"_ba
            << "NOTE;ENCODING=QUOTED-PRINTABLE:one=0D=0Atwo"_ba << u"one\ntwo"_s;
        // The two bytes of ö, C3 and B6, stand on different lines here. The lines have to be
        // joined before the charset is decoded, or each half would be invalid on its own.
        QTest::newRow("2.1 quoted-printable soft break in a UTF-8 sequence")
            << "2.1"_ba
            << "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:K=C3=\r\n=B6ln"_ba << u"Köln"_s;
        // F6 alone is ö in ISO-8859-1 but invalid as UTF-8 here, so the charset parameter has to
        // be honoured.
        QTest::newRow("2.1 quoted-printable ISO-8859-1")
            << "2.1"_ba
            << "NOTE;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:K=F6ln"_ba << u"Köln"_s;
        QTest::newRow("2.1 lower-case hex") << "2.1"_ba
                                            << "NOTE;QUOTED-PRINTABLE:K=c3=b6ln"_ba << u"Köln"_s;
        // "zz" is no hex number, so the equals sign stays as text and nothing is lost.
        QTest::newRow("2.1 stray equals sign") << "2.1"_ba
                                               << "NOTE;QUOTED-PRINTABLE:a=zz"_ba << u"a=zz"_s;
        // The byte F6 followed by "l" cannot be UTF-8; without a charset to go by it has to be
        // read as Latin-1.
        QTest::newRow("8-bit without charset, not UTF-8") << "2.1"_ba
                                                          << "NOTE:K\xf6ln"_ba << u"Köln"_s;
        // A charset name that is not known must not lose the text: valid UTF-8 is read as such,
        // and the next row expects Latin-1 for bytes that are not.
        QTest::newRow("unknown charset, UTF-8 bytes") << "2.1"_ba
                                                      << "NOTE;CHARSET=x-unknown:K\xc3\xb6ln"_ba << u"Köln"_s;
        QTest::newRow("unknown charset, Latin-1 bytes") << "3.0"_ba
                                                        << "NOTE;CHARSET=nonsense:K\xf6ln"_ba << u"Köln"_s;
        QTest::newRow("3.0 quoted-printable") << "3.0"_ba
                                              << "NOTE;ENCODING=QUOTED-PRINTABLE:x=0Ay"_ba << u"x\ny"_s;
        // The base64 bytes are UTF-8 text, so the note has to come back decoded as text.
        QTest::newRow("base64 text") << "3.0"_ba
                                     << "NOTE;ENCODING=b:SMOkbGxv"_ba << u"Hällo"_s;
        // The line break and the one tab after it both vanish, so "ab" and "cd" join without a
        // gap.
        QTest::newRow("folded with tab") << "3.0"_ba
                                         << "NOTE:ab\r\n\tcd"_ba << u"abcd"_s;
        // A backslash at the end of the line joins the next line to it, and the join counts as a
        // line break in the text.
        QTest::newRow("2.1 backslash continuation") << "2.1"_ba
                                                    << "NOTE:first\\\r\nsecond"_ba << u"first\nsecond"_s;
    }

    void valueDecoding()
    {
        QFETCH(QByteArray, version);
        QFETCH(QByteArray, line);
        QFETCH(QString, note);
        const Addressee addressee = parseOne(card(version, "FN:X\r\n" + line));
        QCOMPARE(addressee.note(), note);
        // Written in any version, the note reads back the same.
        for (Version out : {Version::V2_1, Version::V3_0, Version::V4_0}) {
            // The note is compared as decoded text, so each version may escape or encode it in its
            // own way.
            QCOMPARE(parseOne(VCardConverter().createVCard(addressee, out)).note(), note);
        }
    }

    void structuredValues()
    {
        // Splitting has to come before unescaping: only a bare semicolon separates components. The
        // family name is Doe;Jr, the given name John, Jim, and three empty parts follow.
        const Addressee addressee = parseOne(card("3.0", "FN:X\r\nN:Doe\\;Jr;John\\, Jim;;;\r\nORG:A\\, B;Unit"));
        QCOMPARE(addressee.familyName(), u"Doe;Jr"_s);
        QCOMPARE(addressee.givenName(), u"John, Jim"_s);
        QCOMPARE(firstProperty(addressee, u"ORG"_s).components(), QStringList({u"A, B"_s, u"Unit"_s}));
        // In 2.1 the unescaped comma gives the same given name as the escaped one above.
        const Addressee old = parseOne(card("2.1", "N:Doe\\;Jr;John, Jim;;;"));
        QCOMPARE(old.familyName(), u"Doe;Jr"_s);
        QCOMPARE(old.givenName(), u"John, Jim"_s);
    }

    void parameterValues()
    {
        // Inside the quoted value ^' stands for a double quote, ^n for a line break and ^^ for a
        // caret, which gives a"b, a break and c^. X-L has two values, since the comma inside its
        // quotes does not separate.
        const Addressee addressee = parseOne(card("4.0", "FN:X\r\nX-A;X-P=\"a^'b^nc^^\";X-L=one,\"t,wo\":v"));
        const VCardProperty property = firstProperty(addressee, u"X-A"_s);
        QCOMPARE(property.parameterValues(u"X-P"_s), QStringList{u"a\"b\nc^"_s});
        QCOMPARE(property.parameterValues(u"X-L"_s), QStringList({u"one"_s, u"t,wo"_s}));
        for (Version out : {Version::V3_0, Version::V4_0}) {
            const VCardProperty back = firstProperty(parseOne(VCardConverter().createVCard(addressee, out)), u"X-A"_s);
            QCOMPARE(back.parameterValues(u"X-P"_s), property.parameterValues(u"X-P"_s));
            QCOMPARE(back.parameterValues(u"X-L"_s), property.parameterValues(u"X-L"_s));
        }
    }

    void binaryValues_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<QByteArray>("line");

        // The second line of data is not indented and still belongs to the photo: iVBO and
        // Rw0KGgo= together give the full value. The blank line after it closes the data.
        QTest::newRow("2.1 BASE64, continued unindented") << "2.1"_ba
                                                          << "PHOTO;ENCODING=BASE64;TYPE=PNG:iVBO\r\nRw0KGgo=\r\n"_ba;
        // The property line itself has no data here; it begins on the first indented line.
        QTest::newRow("2.1 bare BASE64, folded") << "2.1"_ba
                                                 << "PHOTO;PNG;BASE64:\r\n iVBORw0K\r\n Ggo=\r\n"_ba;
        QTest::newRow("3.0 ENCODING=b") << "3.0"_ba
                                        << "PHOTO;ENCODING=b;TYPE=PNG:iVBORw0KGgo="_ba;
        // The semicolon and comma of the data URI are part of the value and must not be split off;
        // the picture is binary without any ENCODING parameter.
        QTest::newRow("4.0 data URI") << "4.0"_ba
                                      << "PHOTO:data:image/png;base64,iVBORw0KGgo="_ba;
    }

    void binaryValues()
    {
        QFETCH(QByteArray, version);
        QFETCH(QByteArray, line);
        const QByteArray png = QByteArray::fromBase64("iVBORw0KGgo=");
        const Addressee addressee = parseOne(card(version, "FN:X\r\n" + line));
        const VCardProperty photo = firstProperty(addressee, u"PHOTO"_s);
        QVERIFY(photo.isBinary());
        QCOMPARE(photo.binaryValue(), png);
        QCOMPARE(addressee.formattedName(), u"X"_s);

        const VCardConverter converter;
        // Whatever the input spelling, the picture kind has to be carried over: TYPE=PNG turns
        // into image/png for 4.0 and back into TYPE for 3.0. Both lines are shorter than 75
        // octets, so a fold cannot break the text searched for.
        QVERIFY(converter.createVCard(addressee, Version::V4_0).contains("PHOTO:data:image/png;base64,iVBORw0KGgo="));
        QVERIFY(converter.createVCard(addressee, Version::V3_0).contains("PHOTO;TYPE=PNG;ENCODING=b:iVBORw0KGgo="));
        for (Version out : {Version::V2_1, Version::V3_0, Version::V4_0}) {
            QCOMPARE(firstProperty(parseOne(converter.createVCard(addressee, out)), u"PHOTO"_s).binaryValue(), png);
        }
    }

    void foldsLongUtf8Values_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Version>("version");
        // Each text is several lines long, for example 200 times ä makes 400 octets. The emoji
        // takes two UTF-16 units and does not fit into one QChar, so the rows with it fill a
        // string with x and replace each one. The mixed text adds the characters that need
        // escaping, so folds can fall near an escape as well.
        const QList<QPair<const char *, QString>> texts = {
            {"ascii", QString(300, u'x')},
            {"two-byte", QString(200, u'ä')},
            {"three-byte", QString(150, u'€')},
            {"four-byte", QString(100, u'x').replace(u'x', u"😀"_s)},
            {"mixed", QString(60, u'x').replace(u'x', u"a€😀 ,;\\"_s)},
        };
        for (const auto &[name, text] : texts) {
            QTest::addRow("%s 2.1", name) << text << Version::V2_1;
            QTest::addRow("%s 3.0", name) << text << Version::V3_0;
            QTest::addRow("%s 4.0", name) << text << Version::V4_0;
        }
    }

    // Lines stay within 75 octets (76 with the '=' of a quoted-printable soft break), no line
    // starts or ends inside a UTF-8 sequence, and the text reads back whole.
    void foldsLongUtf8Values()
    {
        QFETCH(QString, text);
        QFETCH(Version, version);
        Addressee addressee;
        addressee.setFormattedName(u"Folding"_s);
        addressee.setNote(text);
        const QByteArray written = VCardConverter().createVCard(addressee, version);
        QVERIFY(written.endsWith("\r\n"));
        QList<QByteArray> lines = written.split('\n');
        // The text ends in a line break, so split leaves an empty last piece that is no line.
        lines.removeLast();
        for (QByteArray line : lines) {
            // Splitting at the newline leaves the carriage return on each line; a line without one
            // was not ended by CRLF. It is cut off next because the length limit does not count
            // it.
            QVERIFY(line.endsWith('\r'));
            line.chop(1);
            QVERIFY2(line.size() <= (version == Version::V2_1 ? 76 : 75), line.constData());
            // A new decoder for each line keeps the bytes of one line from completing a sequence
            // begun in another. A sequence cut by a fold leaves stray bytes at the next line,
            // which count as an error.
            QStringDecoder utf8(QStringDecoder::Utf8);
            // decode() decodes when its result is turned into a string, so it has to be stored
            // before hasError() says anything.
            const QString decoded = utf8.decode(line);
            QVERIFY2(!utf8.hasError(), line.constData());
            Q_UNUSED(decoded);
        }
        if (version == Version::V2_1) {
            // Even the plain ASCII text has to be encoded here, since it is long enough to need
            // breaks.
            QVERIFY(written.contains("ENCODING=QUOTED-PRINTABLE"));
        }
        QCOMPARE(parseOne(written).note(), text);
    }

    void brokenCardsAreReportedWithTheirLine_data()
    {
        QTest::addColumn<QByteArray>("fault");
        QTest::newRow("no colon") << "this line is no property"_ba;
        QTest::newRow("space in name") << "NOTE X:1"_ba;
        QTest::newRow("empty name") << ":value"_ba;
        // There is a group and a dot but nothing between the dot and the colon, so the property
        // name is empty.
        QTest::newRow("group without name") << "item1.:x"_ba;
        // The open quote takes in the colon as well, so no separator is left between parameters
        // and value.
        QTest::newRow("unclosed quote") << "TEL;TYPE=\"work:1"_ba;
    }

    // A card with a bad line is an error naming that line; nothing of it is returned, the
    // cards around it are; a card that never ends is an error naming its first line.
    void brokenCardsAreReportedWithTheirLine()
    {
        QFETCH(QByteArray, fault);
        const QByteArray data = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Good One\r\nEND:VCARD\r\n" // 1-4
                                "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Broken\r\n" // 5-7
            + fault +
            "\r\n" // 8
            "EMAIL:broken@example.com\r\nEND:VCARD\r\n" // 9-10
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Good Two\r\nEND:VCARD\r\n" // 11-14
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Never ends\r\n"; // 15-17
        const VCardConverter::ParseResult result = VCardConverter().parse(data);
        QCOMPARE(result.addressees.size(), 2);
        QCOMPARE(result.addressees[0].formattedName(), u"Good One"_s);
        QCOMPARE(result.addressees[1].formattedName(), u"Good Two"_s);
        QCOMPARE(result.errors.size(), 2);
        // line points to the fault and cardLine to the BEGIN of its card, here 8 and 5. For the
        // card without an end both are 15, as no single line is at fault.
        QCOMPARE(result.errors[0].line, 8);
        QCOMPARE(result.errors[0].cardLine, 5);
        QVERIFY(result.errors[0].message.contains(u'8'));
        QCOMPARE(result.errors[1].line, 15);
        QCOMPARE(result.errors[1].cardLine, 15);
        QVERIFY(!result.errors[1].message.isEmpty());
    }

    void limitsMakeACardAnError()
    {
        VCardConverter converter;
        VCardConverter::Limits limits;
        limits.maxPropertiesPerCard = 3;
        limits.maxLineBytes = 100;
        converter.setLimits(limits);
        const QByteArray data = card("3.0", "FN:Small\r\nNOTE:ok") // lines 1-5
            + card("3.0", "FN:Many\r\nNOTE:1\r\nNOTE:2\r\nNOTE:3") // 6-12, fourth property at 11
            + card("3.0", "FN:Long\r\nNOTE:" + QByteArray(60, 'a') + "\r\n " + QByteArray(60, 'b')); // 13-18
        const VCardConverter::ParseResult result = converter.parse(data);
        QCOMPARE(result.addressees.size(), 1);
        QCOMPARE(result.addressees.first().formattedName(), u"Small"_s);
        QCOMPARE(result.errors.size(), 2);
        QCOMPARE(result.errors[0].line, 11);
        QCOMPARE(result.errors[1].line, 16);
    }

    void inputForms_data()
    {
        QTest::addColumn<QByteArray>("data");
        // The ë is what makes the encodings differ: a wrong guess would spoil the name even where
        // the ASCII text survives.
        const QString text = u"BEGIN:VCARD\nVERSION:3.0\nFN:Zoë\nNOTE:x\nEND:VCARD\n"_s;
        const QByteArray lf = text.toUtf8();
        QByteArray crlf = lf;
        crlf.replace("\n", "\r\n");
        QByteArray cr = lf;
        cr.replace('\n', '\r');
        // These encoders write no byte order mark by default, so the rows add one by hand where it
        // is wanted, and the row without one uses the plain bytes.
        QStringEncoder little(QStringEncoder::Utf16LE);
        QStringEncoder big(QStringEncoder::Utf16BE);
        const QByteArray utf16le = little.encode(text);
        const QByteArray utf16be = big.encode(text);
        QTest::newRow("LF") << lf;
        QTest::newRow("CRLF") << crlf;
        QTest::newRow("CR") << cr;
        QTest::newRow("UTF-8 BOM") << "\xef\xbb\xbf" + crlf;
        QTest::newRow("UTF-16LE BOM") << "\xff\xfe" + utf16le;
        QTest::newRow("UTF-16BE BOM") << "\xfe\xff" + utf16be;
        // The reader has to recognise this encoding from the bytes alone.
        QTest::newRow("UTF-16LE without BOM") << utf16le;
        // Lines outside any card are passed over without an error; parseOne would reject the
        // result otherwise.
        QTest::newRow("blank lines and comments around") << "\r\n# exported\r\n\r\n" + crlf + "\r\n\r\n";
    }

    void inputForms()
    {
        QFETCH(QByteArray, data);
        const Addressee addressee = parseOne(data);
        QCOMPARE(addressee.formattedName(), u"Zoë"_s);
        QCOMPARE(addressee.note(), u"x"_s);
    }

    void nestedCardComesAfterItsParent()
    {
        // The TEL line comes after the nested card has ended and belongs to the outer card, so the
        // reader has to return to the parent at the inner END. The outer card comes first in the
        // result although it is finished last.
        const QByteArray data = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Boss\r\nAGENT:\r\n"
                                "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Assistant\r\nEND:VCARD\r\n"
                                "TEL:1\r\nEND:VCARD\r\n";
        const VCardConverter::ParseResult result = VCardConverter().parse(data);
        QVERIFY(result.errors.isEmpty());
        QCOMPARE(result.addressees.size(), 2);
        QCOMPARE(result.addressees[0].familyName(), u"Boss"_s);
        QCOMPARE(result.addressees[0].phoneNumbers().size(), 1);
        QCOMPARE(result.addressees[1].familyName(), u"Assistant"_s);
        QVERIFY(result.addressees[1].phoneNumbers().isEmpty());
    }

    // Changing the e-mail addresses, the phones and the organisation leaves every other
    // property, parameter and group as it was.
    void readChangeWriteKeepsWhatItDoesNotTouch()
    {
        const QByteArray data = card("3.0",
                                     "FN:Ann Example\r\n"
                                     "N:Example;Ann;;;\r\n"
                                     "item1.EMAIL;TYPE=INTERNET;X-SOURCE=import:ann@example.com\r\n"
                                     "item1.X-ABLabel:private\r\n"
                                     "item2.EMAIL;TYPE=work:ann@work.example\r\n"
                                     "item2.X-ABLabel:office\r\n"
                                     "TEL;TYPE=CELL;X-CARRIER=\"Net, Inc.\":+1 555\r\n"
                                     "X-CUSTOM;X-PARAM=1:keep me\\, please\r\n"
                                     "PHOTO;ENCODING=b;TYPE=PNG:iVBORw0KGgo=\r\n"
                                     "NOTE;LANGUAGE=en:unchanged");
        const VCardConverter converter;
        Addressee addressee = parseOne(data);
        // An untouched card has to come back equal first, so any difference found further down is
        // due to the setters.
        QCOMPARE(parseOne(converter.createVCard(addressee, Version::V3_0)), addressee);

        // This address is already in the card, so its property is kept with group and parameters
        // rather than built anew. The work address is missing from the list and is removed.
        addressee.setEmails({u"ann@example.com"_s});
        addressee.setPhoneNumbers({PhoneNumber(u"+49 30 1"_s, PhoneType::Home)});
        // The card had no ORG line, so this adds a property instead of changing one.
        addressee.setOrganization(u"Example Org"_s);
        const Addressee back = parseOne(converter.createVCard(addressee, Version::V3_0));

        QCOMPARE(back.formattedName(), u"Ann Example"_s);
        QCOMPARE(back.familyName(), u"Example"_s);
        QCOMPARE(back.organization(), u"Example Org"_s);
        QCOMPARE(back.emails(), QStringList{u"ann@example.com"_s});
        const VCardProperty email = firstProperty(back, u"EMAIL"_s);
        QCOMPARE(email.group(), u"item1"_s);
        QCOMPARE(email.parameterValues(u"X-SOURCE"_s), QStringList{u"import"_s});
        // The input line carried no preference; the one remaining address comes back as the
        // preferred one.
        QCOMPARE(email.preference(), 1);
        // The label of the kept address stays; the label of the dropped one goes with it.
        const QList<VCardProperty> labels = back.properties(u"X-ABLABEL"_s);
        // The input spells the name X-ABLabel and the lookup uses capitals, so the name has to
        // match regardless of case.
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first().group(), u"item1"_s);
        QCOMPARE(labels.first().text(), u"private"_s);
        QCOMPARE(back.phoneNumbers().size(), 1);
        QCOMPARE(back.phoneNumbers().first().number(), u"+49 30 1"_s);
        QCOMPARE(back.phoneNumbers().first().type(), PhoneNumber::Type(PhoneType::Home));
        // The number was replaced by a different one, so the parameters of the old TEL must not
        // pass to the new.
        QVERIFY(!firstProperty(back, u"TEL"_s).hasParameter(u"X-CARRIER"_s));
        const VCardProperty custom = firstProperty(back, u"X-CUSTOM"_s);
        QCOMPARE(custom.text(), u"keep me, please"_s);
        QCOMPARE(custom.parameterValues(u"X-PARAM"_s), QStringList{u"1"_s});
        QCOMPARE(firstProperty(back, u"PHOTO"_s).binaryValue(), QByteArray::fromBase64("iVBORw0KGgo="));
        // Whole properties are compared, so the LANGUAGE parameter is covered along with the text.
        QCOMPARE(firstProperty(back, u"NOTE"_s), firstProperty(addressee, u"NOTE"_s));
    }

    // Mangled cards never crash the reader, and whatever it returns is a card that writes
    // and reads back cleanly.
    void mangledInputNeverYieldsHalfACard()
    {
        // The seed is full of constructs that span lines or switch the way a value is read: soft
        // breaks, folded base64, a backslash continuation, a quoted parameter and a data URI. A
        // single changed byte can therefore end one of them early or carry it into the next line.
        const QByteArray seed = card("2.1",
                                     "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;Jo=\r\nhn;;;\r\n"
                                     "item1.EMAIL;PREF;INTERNET:jm@example.com\r\n"
                                     "TEL;TYPE=\"work,voice\":+1\r\n"
                                     "PHOTO;ENCODING=BASE64;TYPE=PNG:\r\n iVBORw0KGgo=\r\n\r\n"
                                     "ADR;HOME:;;Street\\\r\nmore;City;;1;Land\r\n"
                                     "NOTE:a\\,b\\nc") +
            card("4.0", "FN:Second\r\nPHOTO:data:image/png;base64,iVBORw0KGgo=\r\nBDAY:19850415");
        // Mostly the characters that give a card its structure. C3 opens a two-byte UTF-8 sequence
        // and FF never occurs in UTF-8. The casts are needed because these values do not fit a
        // signed char in a braced list.
        const char specials[] = {'\0', '\r', '\n', ':', ';', '=', '"', '\\', ',', ' ', '.', char(0xc3), char(0xff)};
        // The fixed seed gives the same edits on every run, so a failing round can be repeated.
        QRandomGenerator random(20240611);
        const VCardConverter converter;
        for (int round = 0; round < 3000; ++round) {
            QByteArray data = seed;
            const int edits = 1 + int(random.bounded(6));
            // A removal or truncation can leave nothing, and then there is no position left to
            // pick, so the loop stops early.
            for (int edit = 0; edit < edits && !data.isEmpty(); ++edit) {
                const qsizetype at = random.bounded(int(data.size()));
                switch (random.bounded(4)) {
                case 0:
                    data[at] = specials[random.bounded(int(sizeof specials))];
                    break;
                case 1:
                    data.insert(at, specials[random.bounded(int(sizeof specials))]);
                    break;
                case 2:
                    // Removes one to eight bytes; remove() stops at the end of the data if fewer
                    // are left.
                    data.remove(at, 1 + random.bounded(8));
                    break;
                case 3:
                    data.truncate(at);
                    break;
                }
            }
            // Errors are not checked here: a round in which each card is refused is a good result
            // too. What counts is the cards that are returned.
            const VCardConverter::ParseResult result = converter.parse(data);
            for (const Addressee &addressee : result.addressees) {
                for (Version out : {Version::V2_1, Version::V3_0, Version::V4_0}) {
                    const QByteArray written = converter.createVCard(addressee, out);
                    const VCardConverter::ParseResult again = converter.parse(written);
                    // One card was written, so exactly one has to come back without errors. Its
                    // content is not compared, because damaged input has no expected value.
                    QVERIFY2(again.errors.isEmpty() && again.addressees.size() == 1, written.constData());
                }
            }
        }
    }
};

QTEST_GUILESS_MAIN(VCardFormatTest)
#include "tst_vcardformat.moc"
