/*
 * Checks that a translation catalogue is found in the XDG data directories for the default locale,
 * and that texts are translated only then. Each row gets an empty directory tree of its own and
 * points the environment to it before anything is looked up.
 */
#include <desktop/desktoptranslation.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace
{
const char sSource[] = "Action refused by user";
}

class TranslationTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void installsForLocale_data();
    void installsForLocale();

private:
    std::unique_ptr<QTemporaryDir> mRoot;
};

void TranslationTest::init()
{
    mRoot = std::make_unique<QTemporaryDir>();
    QVERIFY(mRoot->isValid());
    qputenv("XDG_DATA_HOME", mRoot->filePath(u"home"_s).toLocal8Bit());
    // Two system directories, so that a catalogue in the later one shows that the search goes on
    // past the first.
    qputenv("XDG_DATA_DIRS", (mRoot->filePath(u"system1"_s) + u':' + mRoot->filePath(u"system2"_s)).toLocal8Bit());
}

void TranslationTest::cleanup()
{
    QLocale::setDefault(QLocale::c());
    // Leaves no translator of an earlier row behind (there is no catalogue for C).
    QVERIFY(!Desktop::installTranslationCatalogue(u"corveltest"_s));
}

void TranslationTest::installsForLocale_data()
{
    QTest::addColumn<QString>("dataDir");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("text");

    const QString german = u"Aktion vom Benutzer abgelehnt"_s;
    const QString english = QString::fromLatin1(sSource);
    QTest::newRow("user data dir") << u"home"_s << u"de_DE"_s << true << german;
    // There is only a catalogue for plain "de", so de_AT has to fall back from the country to the
    // language.
    QTest::newRow("second system dir") << u"system2"_s << u"de_AT"_s << true << german;
    QTest::newRow("other language") << u"home"_s << u"fr_FR"_s << false << english;
    QTest::newRow("no catalogue") << QString() << u"de_DE"_s << false << english;
}

void TranslationTest::installsForLocale()
{
    QFETCH(QString, dataDir);
    QFETCH(QString, locale);
    QFETCH(bool, installed);
    QFETCH(QString, text);

    if (!dataDir.isEmpty()) {
        const QString localeDir = mRoot->filePath(dataDir + u"/locale"_s);
        QVERIFY(QDir().mkpath(localeDir));
        QVERIFY(QFile::copy(QStringLiteral(CORVEL_TEST_QM_DIR) + u"/corveltest_de.qm"_s,
                            localeDir + u"/corveltest_de.qm"_s));
    }
    // Must come before the install call, which picks the catalogue by the default locale.
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(Desktop::installTranslationCatalogue(u"corveltest"_s), installed);
    // Without a matching translator translate() returns the source text, which is the English the
    // failing rows expect.
    QCOMPARE(QCoreApplication::translate("TranslationTest", sSource), text);
}

QTEST_GUILESS_MAIN(TranslationTest)
#include "tst_desktoptranslation.moc"
