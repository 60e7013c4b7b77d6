/*
 * Pins down how mail content becomes plain text, on two levels. The first tests feed HTML to
 * htmlToText and compare the exact text with its line breaks, or, for markup that has no single
 * right repair, just the words and their order. The later ones feed whole messages to
 * searchableText, which picks the parts that count, decodes them and joins them into one line.
 * Small messages written in the code fix the rules for choosing parts, and corpus files then check
 * the same rules together with many charsets.
 */
#include "mimetestcorpus.h"
#include <mime/mimehtmltotext.h>
#include <mime/mimemessage.h>
#include <mime/mimetext.h>

#include <QTest>

using namespace Qt::StringLiterals;

class TextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Expectations are exact. Blocks such as div end a line, paragraphs are set apart by one blank
    // line, and neither leaves breaks at the start or the end of the text.
    void htmlToText_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");

        QTest::newRow("inline tags") << u"<p>Hello <b>bold</b> <a href=\"x\">world</a></p>"_s << u"Hello bold world"_s;
        // The script holds a bare '<' and a complete paragraph inside a string. None of that may
        // be read as markup; only the end tag of the script closes it.
        QTest::newRow("script and style") << u"<style>p { color: red }</style><p>A</p><script>if (a < b) "
                                             u"document.write('<p>x</p>')</script>B"_s
                                          << u"A\n\nB"_s;
        QTest::newRow("end tag in other case, with blanks") << u"<SCRIPT type=x>a</b></SCRIPT >after"_s << u"after"_s;
        // "</styles>" begins like the end tag but names another element, so the style goes on and
        // ".b{}" stays hidden. Matching on the prefix alone would let it through.
        QTest::newRow("end tag prefix is no end tag") << u"<style>.a{}</styles>.b{}</style>shown"_s << u"shown"_s;
        // Without an end tag the rest of the input belongs to the script and is dropped, rather
        // than shown as text.
        QTest::newRow("unterminated script") << u"before<script>never closed"_s << u"before"_s;
        QTest::newRow("document") << u"<!DOCTYPE html><html><head><title>Title</title><meta charset=utf-8></head>"
                                     u"<body>Body</body></html>"_s
                                  << u"Body"_s;
        QTest::newRow("comments") << u"a<!-- <p>hidden</p> -->b<!---->c"_s << u"abc"_s;
        QTest::newRow("unterminated comment") << u"x<!-- never closed <p>y</p>"_s << u"x"_s;
        // The prefix in o:p makes the element unknown to HTML, yet its content is ordinary text
        // and stays.
        QTest::newRow("processing instruction") << u"<?xml version=\"1.0\"?><o:p>word</o:p>"_s << u"word"_s;
        // CDATA sections exist only in SVG and MathML; in HTML they are bogus comments that
        // end at the first '>', and so are Office's "<![if ...]>" markers.
        QTest::newRow("CDATA in HTML content") << u"x<![CDATA[a]]>c"_s << u"xc"_s;
        QTest::newRow("Office conditional markers") << u"<p><![if !supportLists]>·<![endif]>Item</p>"_s << u"·Item"_s;
        // Names of references are case-sensitive: eacute and Eacute are two different letters.
        QTest::newRow("named references")
            << u"&lt;tag&gt; &amp; &quot;q&quot; &eacute;&Eacute; &euro; &hellip;"_s << u"<tag> & \"q\" éÉ € …"_s;
        // Both x and X introduce hex digits. The last reference lies beyond U+FFFF, so in a
        // QString it takes two code units.
        QTest::newRow("numeric references") << u"&#233;&#xE9;&#XE9;&#x1F600;"_s << u"ééé😀"_s;
        // 150 is a control code in Unicode but the en dash in windows-1252, so it has to equal
        // 8211. In the same way 147 and 148 become curly quotes.
        QTest::newRow("numeric in windows-1252 range") << u"&#150;&#8211;&#147;x&#148;"_s << u"––“x”"_s;
        QTest::newRow("C1 controls read as windows-1252") << u"\u0093quoted\u0094"_s << u"\u201Cquoted\u201D"_s;
        QTest::newRow("unknown and bare ampersands") << u"&bogus; & alone"_s << u"&bogus; & alone"_s;
        QTest::newRow("URL query stays") << u"?a=1&copy=2&amp=3&ltx"_s << u"?a=1&copy=2&amp=3&ltx"_s;
        // Runs of ordinary white space shrink to one blank and vanish at both ends. The two
        // non-breaking spaces do not collapse, so with the blank before them there are three
        // between b and c.
        QTest::newRow("white space collapsed") << u"  a \n\t b  &nbsp;&nbsp;c "_s << u"a b   c"_s;
        // The empty paragraph adds nothing; the distance between "three" and "four" is still a
        // single blank line.
        QTest::newRow("blocks and paragraphs")
            << u"<div>one</div><div>two</div><p>three</p><p></p><p>four</p>"_s << u"one\ntwo\n\nthree\n\nfour"_s;
        // One break ends the line, two leave a blank line, and four leave no more than two do.
        QTest::newRow("line breaks") << u"a<br>b<br/><br>c<br><br><br><br>d"_s << u"a\nb\n\nc\n\nd"_s;
        QTest::newRow("list items and cells")
            << u"<ul><li>x</li><li>y</li></ul><table><tr><td>1</td><td>2</td></tr></table>"_s << u"x\ny\n\n1 2"_s;
        QTest::newRow("pre keeps white space")
            << u"<p>a   b</p><pre>  x\n   y</pre>z   w"_s << u"a b\n\n  x\n   y\n\nz w"_s;
        QTest::newRow("quoted '>' in an attribute") << u"<a title=\"x>y\" alt='1>2'>link</a>"_s << u"link"_s;
        // This quote follows a blank and not an equals sign, so it opens no value and the tag ends
        // at the next '>'. In the row below the quote does open a value, which then runs to the
        // end of the input.
        QTest::newRow("stray quote outside a value") << u"<p class=a \"oops>text</p>"_s << u"text"_s;
        QTest::newRow("unterminated attribute value") << u"text<a href=\"never closed>more"_s << u"text"_s;
        // A '<' opens a tag only if a fitting character comes next; before a blank or a digit it
        // is text.
        QTest::newRow("less-than as text") << u"a < b and c > d, 1<2"_s << u"a < b and c > d, 1<2"_s;
        QTest::newRow("unterminated tag at the end") << u"text <a href="_s << u"text"_s;
        QTest::newRow("empty") << QString() << QString();
    }

    void htmlToText()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(Mime::htmlToText(html), text);
    }

    // Markup that parsers repair each in their own way: whatever the repair, the words a
    // reader sees survive in their order, and no markup shows up as text.
    void brokenMarkup_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("leak");

        QTest::newRow("invalid numeric references") << u"&#0;a|&#xD800;b|&#99999999999;c|&#x110000;d"_s
                                                    << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s} << u"&#"_s;
        // The empty leak column leaves open whether the odd characters stay visible or are
        // dropped; just the words are fixed. The next row does the same.
        QTest::newRow("references without digits")
            << u"one &#; two &#x; three"_s << QStringList{u"one"_s, u"two"_s, u"three"_s} << QString();
        QTest::newRow("legacy references without semicolon")
            << u"a &amp b &lt c"_s << QStringList{u"a"_s, u"b"_s, u"c"_s} << QString();
        QTest::newRow("bogus end tags") << u"a</ junk>b</>c"_s << QStringList{u"a"_s, u"b"_s, u"c"_s} << u"</"_s;
    }

    void brokenMarkup()
    {
        QFETCH(QString, html);
        QFETCH(QStringList, words);
        QFETCH(QString, leak);
        const QString text = Mime::htmlToText(html);
        qsizetype from = 0;
        for (const QString &word : std::as_const(words)) {
            const qsizetype at = text.indexOf(word, from);
            QVERIFY2(at >= 0, qPrintable(u"\"%1\" lacks \"%2\" in its place"_s.arg(text, word)));
            // Searching on from behind the last hit enforces the order and keeps one occurrence
            // from serving two words.
            from = at + word.size();
        }
        // Every string contains the empty string, so without this condition the rows with no leak
        // would fail.
        if (!leak.isEmpty()) {
            QVERIFY2(!text.contains(leak), qPrintable(text));
        }
    }

    // Hostile markup must not make the conversion quadratic or deep: a long run of openers,
    // and elements nested far deeper than any mail does, with text after them.
    void pathologicalMarkup()
    {
        // 500000 characters that open something and close nothing. Rescanning to the end at each
        // opener would take far too long here. No time is measured; a bad conversion shows by
        // stalling.
        const QString openers = u"<"_s.repeated(200000) + u"<!--"_s.repeated(50000) + u"&#"_s.repeated(50000);
        QVERIFY(!Mime::htmlToText(openers).contains(u"<!--"_s));
        const QString nested =
            u"<div>"_s.repeated(100000) + u"deep"_s + u"</div>"_s.repeated(100000) + u"<p>after</p>"_s;
        // Recursion with one call per element would need 100000 nested calls here. The run of
        // closing tags must also collapse into one paragraph break.
        QCOMPARE(Mime::htmlToText(nested), u"deep\n\nafter"_s);
    }

    // The rows fix which parts count as text. Raw messages are spelled out with the boundary "b",
    // and the expected text is one line with single blanks.
    void searchableTextOfStructures_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("text");

        QTest::newRow("line wraps joined") << QByteArray("Subject: s\n\nthe quarterly\n  report is\r\n\r\nready\n")
                                           << u"the quarterly report is ready"_s;
        QTest::newRow("alternative prefers plain")
            << QByteArray("Content-Type: multipart/alternative; boundary=b\n\n--b\nContent-Type: text/plain\n\nplain "
                          "words\n--b\nContent-Type: text/html\n\n<p>html words</p>\n--b--\n")
            << u"plain words"_s;
        // The plain part holds nothing but white space, so preferring it would leave the message
        // unsearchable; the HTML part takes its place.
        QTest::newRow("alternative with blank plain uses HTML")
            << QByteArray("Content-Type: multipart/alternative; boundary=b\n\n--b\nContent-Type: text/plain\n\n \n"
                          "--b\nContent-Type: text/html\n\n<p>html &amp; words</p>\n--b--\n")
            << u"html & words"_s;
        // The second part is text/plain and would count by its type; its disposition rules it out.
        // The third has no disposition and is left out for its type.
        QTest::newRow("attachments skipped")
            << QByteArray("Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\nvisible\n"
                          "--b\nContent-Type: text/plain\nContent-Disposition: attachment; filename=a.txt\n\nsecret\n"
                          "--b\nContent-Type: application/octet-stream\n\nbinary\n--b--\n")
            << u"visible"_s;
        QTest::newRow("inline text parts in order")
            << QByteArray("Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\nfirst\n"
                          "--b\nContent-Type: text/plain; charset=utf-8\nContent-Disposition: inline\n"
                          "Content-Transfer-Encoding: base64\n\nc2Vjb25kIMOk\n--b--\n")
            << u"first second ä"_s;
        // The forwarded message adds its body but not its subject, otherwise "inner" would appear
        // twice. The same type marked as an attachment adds nothing.
        QTest::newRow("forwarded inline, attached message skipped")
            << QByteArray(
                   "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\nsee below\n"
                   "--b\nContent-Type: message/rfc822\n\nSubject: inner\n\ninner text\n"
                   "--b\nContent-Type: message/rfc822\nContent-Disposition: attachment\n\nSubject: x\n\nattached\n"
                   "--b--\n")
            << u"see below inner text"_s;
        // The '=' at the line end joins "sch" and "=F6nen" into one word. It must be resolved
        // before line breaks turn into blanks, or the word would be split.
        QTest::newRow("quoted-printable soft breaks")
            << QByteArray(
                   "Content-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: quoted-printable\n\n"
                   "Gr=FC=DFe aus dem sch=\n=F6nen S=FCden\n")
            << u"Grüße aus dem schönen Süden"_s;
        // Even the readable "Version: 1" of the control part stays out, so the text is empty.
        QTest::newRow("encrypted part skipped")
            << QByteArray("Content-Type: multipart/encrypted; protocol=\"application/pgp-encrypted\"; boundary=b\n\n"
                          "--b\nContent-Type: application/pgp-encrypted\n\nVersion: 1\n--b\nContent-Type: "
                          "application/octet-stream\n\n-----BEGIN PGP MESSAGE-----\n--b--\n")
            << QString();
    }

    void searchableTextOfStructures()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QString, text);
        QCOMPARE(Mime::searchableText(raw), text);
        // The overload for a parsed message must agree with the one that takes raw bytes.
        QCOMPARE(Mime::searchableText(Mime::Message::fromBytes(raw)), text);
    }

    // The lacks column names a fragment that must stay out of the text, such as "VCALENDAR" for a
    // calendar part, "<td" for leftover markup or a piece of encoded data. Where it is empty, only
    // the wanted text is checked.
    void searchableTextOfCorpus_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("contains");
        QTest::addColumn<QString>("lacks");

        QTest::newRow("every CTE spelling")
            << u"cpython-email/msg_10.txt"_s
            << u"¡This is a Quoted Printable encoded message! This is a Base64 encoded message."_s << u"VGhpcyBpcyBh"_s;
        QTest::newRow("GIF attachment") << u"cpython-email/msg_07.txt"_s << u"This is the dingus fish."_s
                                        << u"R0lGOD"_s;
        QTest::newRow("PDF attachment") << u"ruby-mail/attachment_emails/attachment_pdf.eml"_s
                                        << u"Just attaching another PDF, here, to see what the message looks like"_s
                                        << u"JVBER"_s;
        QTest::newRow("calendar part") << u"notmuch/attachment/text-calendar.eml"_s
                                       << u"This meeting will could have been an email"_s << u"VCALENDAR"_s;
        QTest::newRow("PGP signed") << u"cpython-email/msg_45.txt"_s << u"This is the signed contents."_s
                                    << u"PGP SIGNATURE"_s;
        QTest::newRow("HTML alternative with data URI")
            << u"notmuch/html/embedded-image"_s << u"Fastigheten har genomgått ett större dräneringsarbete"_s
            << u"base64"_s;
        QTest::newRow("HTML only, invalid CTE") << u"ruby-mail/error_emails/content_transfer_encoding_with_8bits.eml"_s
                                                << u"Holiday Gift Ideas for the Computer Professional!"_s << u"<td"_s;
        QTest::newRow("Shift_JIS") << u"ruby-mail/multi_charset/japanese_shift_jis.eml"_s
                                   << u"このメールはテスト用のメールです。"_s << QString();
        QTest::newRow("ks_c_5601-1987") << u"ruby-mail/multi_charset/ks_c_5601-1987.eml"_s << u"스티해"_s << QString();
        QTest::newRow("ISO-2022-JP") << u"ruby-mail/multi_charset/japanese_iso_2022.eml"_s << u"すみません。"_s
                                     << QString();
        QTest::newRow("EUC-KR base64") << u"ruby-mail/plain_emails/raw_email.eml"_s << u"제 이름은 Jamis입니다."_s
                                       << QString();
        QTest::newRow("similar boundaries")
            << u"ruby-mail/mime_emails/email_with_similar_boundaries.eml"_s << u"Test"_s << u"_alt"_s;
        QTest::newRow("signed, nested base64 text") << u"ruby-mail/mime_emails/raw_email_with_nested_attachment.eml"_s
                                                    << u"Here is a test of an attachment via email."_s << u"iVBOR"_s;
        QTest::newRow("no headers at all")
            << u"cpython-email/msg_19.txt"_s << u"Send Ppp mailing list submissions to"_s << QString();
    }

    void searchableTextOfCorpus()
    {
        MIME_REQUIRE_CORPUS();
        QFETCH(QString, file);
        QFETCH(QString, contains);
        QFETCH(QString, lacks);

        const QByteArray raw = MimeTestCorpus::read(file);
        QVERIFY2(!raw.isEmpty(), qPrintable(file));
        const QString text = Mime::searchableText(raw);
        QVERIFY2(text.contains(contains), qPrintable(text.left(300)));
        if (!lacks.isEmpty()) {
            QVERIFY2(!text.contains(lacks), qPrintable(text.left(300)));
        }
        // Line breaks are joined to blanks in any message, which is also why the contains column
        // can hold phrases that are wrapped in the file.
        QVERIFY(!text.contains(u'\n'));
    }
};

QTEST_GUILESS_MAIN(TextTest)
#include "tst_mimetext.moc"
