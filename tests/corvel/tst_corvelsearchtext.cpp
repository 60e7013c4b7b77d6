// The search fold works through long text in pieces; the pieces must not change what it gives.

#include <corvel/private/corvelsearchtext_p.h>

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

class CorvelSearchTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void piecesFoldAsTheWhole_data();
    void piecesFoldAsTheWhole();
    void mixedTextFoldsAsTheWhole();
    void longRunOfMarksKeepsEveryMark();
};

namespace
{
// What folding the text in one piece gives: no piece ends before the text does.
QString foldedWhole(const QString &text)
{
    return Corvel::foldForSearch(text, text.size() + 1);
}

QString repeated(const QString &unit, int times)
{
    return unit.repeated(times);
}

// Characters and sequences where a step of the fold looks at the character before: marks
// that reorder or compose, letters that fold into a letter and a mark, conjoining jamo,
// vowel signs that compose, compatibility forms, characters outside the BMP.
const QStringList sTrickyUnits{
    u"e\u0301\u0323"_s, // marks put in canonical order, then composed
    u"\u3300"_s, // a square word: four kana, one composed with its mark
    u"\u00BD"_s, // ½
    u"\uFB01"_s, // ﬁ
    u"\u01F0\u0323"_s, // ǰ folds to j and a caron, which then reorders with the dot
    u"\u0130"_s, // İ folds to i and a dot above
    u"\u1E9E\u00DF"_s, // ẞ and ß
    u"\u0149"_s, // ŉ
    u"\u1100\u1161\u11A8"_s, // conjoining jamo composing into one syllable
    u"\uAC00\u11A8"_s, // a syllable taking a final consonant
    u"\u0B47\u0B3E"_s, // a vowel sign composing with the one before
    u"\u0DD9\u0DCF"_s, // the same in Sinhala
    u"\u304B\u3099"_s, // kana and a voicing mark
    u"\uFF76\uFF9E"_s, // half-width kana and voicing mark
    u"\u03B1\u0345\u0301"_s, // the Greek subscript iota folds to a letter
    u"\u0F73"_s, // a Tibetan vowel that is two marks
    u"\U0001D400"_s, // mathematical bold A
    u"\U00010400"_s, // a capital outside the BMP
    u"A\u030A\u0327"_s, // Å with a cedilla below
    u"\u0301"_s, // a mark on whatever came before
};
} // namespace

void CorvelSearchTextTest::piecesFoldAsTheWhole_data()
{
    QTest::addColumn<QString>("text");
    for (const QString &unit : sTrickyUnits) {
        QTest::addRow("U+%04X", unit.toUcs4().first()) << repeated(unit, 40);
    }
    QTest::newRow("marks between letters") << repeated(u"a\u0301\u0323\u0302"_s, 30);
    QTest::newRow("ASCII between") << repeated(u"Ab\u00BD\u0301 "_s, 30);
    QTest::newRow("lone surrogates") << u"a\xD800\u0301b\xDC00\u0301\u3300"_s.repeated(10);
    QTest::newRow("30 marks on a letter") << repeated(u"o"_s + repeated(u"\u0323\u0301"_s, 15), 5);
}

void CorvelSearchTextTest::piecesFoldAsTheWhole()
{
    QFETCH(QString, text);
    const QString whole = foldedWhole(text);
    QVERIFY(!whole.isEmpty());
    for (const qsizetype pieceLength : {1, 2, 3, 5, 8, 13, 64}) {
        QCOMPARE(Corvel::foldForSearch(text, pieceLength), whole);
    }
    QCOMPARE(Corvel::foldForSearch(text), whole);
}

void CorvelSearchTextTest::mixedTextFoldsAsTheWhole()
{
    // Random mixtures of the units, fixed by the seed, with ASCII and spaces in between; a
    // run of marks never grows past what a letter carries.
    QRandomGenerator random(20240501);
    for (int round = 0; round < 20; ++round) {
        QString text;
        while (text.size() < 3000) {
            const quint32 pick = random.bounded(quint32(sTrickyUnits.size() + 3));
            if (pick < quint32(sTrickyUnits.size())) {
                text += sTrickyUnits.at(pick);
            } else {
                text += pick % 2 ? u"Xy"_s : u" "_s;
            }
        }
        const QString whole = foldedWhole(text);
        for (const qsizetype pieceLength : {1, 7, 100}) {
            QCOMPARE(Corvel::foldForSearch(text, pieceLength), whole);
        }
    }
}

void CorvelSearchTextTest::longRunOfMarksKeepsEveryMark()
{
    // Beyond what any letter carries, marks are ordered in runs rather than all at once;
    // none may get lost or doubled on the way.
    const QString text = u"x"_s + repeated(u"\u0301\u0323"_s, 500) + u"Y"_s;
    QString folded = Corvel::foldForSearch(text);
    QString whole = text;
    whole.replace(u'Y', u'y');
    std::sort(folded.begin(), folded.end());
    std::sort(whole.begin(), whole.end());
    QCOMPARE(folded, whole);
}

QTEST_GUILESS_MAIN(CorvelSearchTextTest)
#include "tst_corvelsearchtext.moc"
