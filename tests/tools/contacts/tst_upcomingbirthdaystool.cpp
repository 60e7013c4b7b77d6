// contact_upcoming_birthdays against a real store, on days the test chooses: the window,
// 29 February, the turn of the year, the texts for an empty window in both languages.

#include "contacttooltestutils.h"

#include <toolclock.h>
#include <upcomingbirthdaystool.h>
#include <upcomingbirthdaystooljob.h>

#include <contacts/addressee.h>
#include <contacts/contactgroup.h>
#include <contacts/phonenumber.h>

#include <QTranslator>

using namespace Qt::StringLiterals;
using namespace ContactToolTest;
using Contacts::Addressee;

namespace
{
// An empty name sets neither the name parts nor the formatted name, which is how the contacts
// without a name are made. Otherwise both are set from the same string.
Addressee bornOn(const QString &name, const QDate &birthday)
{
    Addressee contact;
    if (!name.isEmpty()) {
        contact.setNameFromString(name);
        contact.setFormattedName(name);
    }
    contact.setBirthday(birthday);
    return contact;
}
} // namespace

// The contacts are stored once and shared by the tests, while each test picks its own day. A
// contact added to initTestCase() turns up in each window that covers its birthday, so the
// expected texts in window_data() have to be worked out again with it.
class UpcomingBirthdaysToolTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(Corvel::Store::open(&error), qPrintable(error));
        const Corvel::Collection book = firstCollectionFor(Addressee::mimeType());
        QVERIFY(book.isValid());
        // A failing QVERIFY returns from this lambda, not from initTestCase(): the contacts after
        // it are still stored, and the failure is recorded all the same.
        const auto store = [&](const Addressee &contact) {
            QVERIFY(storeItem(Addressee::mimeType(), contact, book).isValid());
        };
        store(bornOn(u"Lea Schaltjahr"_s, QDate(2000, 2, 29)));
        store(bornOn(u"Nils Neujahr"_s, QDate(1990, 1, 1)));
        store(bornOn(u"Sylvia Silvester"_s, QDate(1985, 12, 31)));
        // Named by its address alone, and by nothing at all.
        Addressee mailOnly = bornOn(QString(), QDate(1975, 8, 20));
        mailOnly.setEmails({u"august@example.org"_s});
        store(mailOnly);
        Addressee nameless = bornOn(QString(), QDate(1970, 6, 15));
        // The phone number gives the card some content besides the birthday, yet it is not used as
        // a name: the line expected for 15 June has nothing between the colon and the age.
        nameless.setPhoneNumbers({Contacts::PhoneNumber(u"555 0101"_s, Contacts::PhoneNumber::TypeFlag::Home)});
        store(nameless);
        // Never listed: no birthday, and a group (which is no contact).
        Addressee noBirthday;
        noBirthday.setFormattedName(u"Otto Ohnetag"_s);
        store(noBirthday);
        QVERIFY(storeItem(Contacts::ContactGroup::mimeType(), Contacts::ContactGroup(u"Family"_s), book).isValid());
    }

    // Qt Test calls this after each test function and each data row, also after a failed one, so a
    // day set by one test does not stay set for the next.
    void cleanup() { ToolClock::setToday(QDate()); }

    void window_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QString>("expected");

        // The window runs from today to today plus days, both included. From 27 February two days
        // reach 1 March in 2023 but 29 February in 2024, so both rows below cover the day on which
        // the birthday is kept.
        const QJsonObject twoDays{{u"days"_s, 2}};
        QTest::newRow("29 February in a common year is kept on the 28th")
            << QDate(2023, 2, 27) << twoDays << u"2023-02-28: Lea Schaltjahr (turns 23)"_s;
        QTest::newRow("29 February in a leap year")
            << QDate(2024, 2, 27) << twoDays << u"2024-02-29: Lea Schaltjahr (turns 24)"_s;
        // The age is the year of the listed date minus the year of birth, not the current year:
        // 2023 - 1985 = 38 for the first line, 2024 - 1990 = 34 for the second.
        QTest::newRow("31 December, one day ahead: today and next year's first day")
            << QDate(2023, 12, 31) << QJsonObject{{u"days"_s, 1}}
            << u"2023-12-31: Sylvia Silvester (turns 38)\n2024-01-01: Nils Neujahr (turns 34)"_s;
        // 30 December plus one day is 31 December, which is listed; 1 January is one day further
        // and is not.
        QTest::newRow("the window's last day is in it")
            << QDate(2023, 12, 30) << QJsonObject{{u"days"_s, 1}} << u"2023-12-31: Sylvia Silvester (turns 38)"_s;
        // 2 January 2023 plus 366 days is 3 January 2024, so 1 January comes up once, at the end,
        // as a date of 2024. This is also the largest value of days that badDays_data() leaves
        // allowed.
        QTest::newRow("a whole year: yesterday's birthday comes last, with next year's date")
            << QDate(2023, 1, 2) << QJsonObject{{u"days"_s, 366}}
            << u"2023-02-28: Lea Schaltjahr (turns 23)\n"
               "2023-06-15:  (turns 53)\n"
               "2023-08-20: august@example.org (turns 48)\n"
               "2023-12-31: Sylvia Silvester (turns 38)\n"
               "2024-01-01: Nils Neujahr (turns 34)"_s;
        // 22 July plus 30 days is 21 August, so 20 August, day 29, is inside.
        QTest::newRow("default look-ahead of 30 days")
            << QDate(2023, 7, 22) << QJsonObject() << u"2023-08-20: august@example.org (turns 48)"_s;
        // 20 July plus 30 days is 19 August, one day short of the birthday on 20 August.
        QTest::newRow("30 days do not reach day 31")
            << QDate(2023, 7, 20) << QJsonObject() << u"No birthday in the next 30 days"_s;
        // 1 March lies just after the birthday kept on 28 February, and the next one stored by
        // initTestCase() is on 15 June. The singular text leaves the number out.
        QTest::newRow("nothing in one day: the singular text")
            << QDate(2023, 3, 1) << QJsonObject{{u"days"_s, 1}} << u"No birthday in the next day"_s;
        QTest::newRow("nothing in two days: the plural text")
            << QDate(2023, 3, 1) << twoDays << u"No birthday in the next 2 days"_s;
    }

    void window()
    {
        QFETCH(QDate, today);
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, expected);
        ToolClock::setToday(today);
        UpcomingBirthdaysTool tool;
        verifyAnswer(tool, arguments, expected);
    }

    void badDays_data()
    {
        QTest::addColumn<QJsonValue>("days");
        QTest::addColumn<QString>("expected");
        // Whole numbers outside 1 to 366 get the text with the range, values of another kind the
        // shorter one. A string of digits is not converted, 1.5 is not rounded and true does not
        // count as 1.
        const QString range = u"Argument days must be an integer between 1 and 366"_s;
        const QString integer = u"Argument days must be an integer"_s;
        QTest::newRow("0") << QJsonValue(0) << range;
        QTest::newRow("367") << QJsonValue(367) << range;
        QTest::newRow("negative") << QJsonValue(-5) << range;
        QTest::newRow("a string") << QJsonValue(u"30"_s) << integer;
        QTest::newRow("a fraction") << QJsonValue(1.5) << integer;
        QTest::newRow("a boolean") << QJsonValue(true) << integer;
    }

    void badDays()
    {
        QFETCH(QJsonValue, days);
        QFETCH(QString, expected);
        UpcomingBirthdaysTool tool;
        const CallResult result = callTool(tool, {{u"days"_s, days}});
        QCOMPARE(result.text, expected);
        QVERIFY(result.isError);
    }

    // Both forms of the German catalogue, so that a count chooses a form there too.
    void germanPluralForms()
    {
        // CORVEL_BUILD_DIR has to name a build tree that holds the compiled catalogue. The path is
        // printed when loading fails, which shows at once whether the variable was empty.
        const QString catalogue = qEnvironmentVariable("CORVEL_BUILD_DIR") + u"/share/locale/corvelmcpprotocol_de.qm"_s;
        QTranslator translator;
        QVERIFY2(translator.load(catalogue), qPrintable(catalogue));
        QCoreApplication::installTranslator(&translator);
        // No birthday falls on 1 to 3 March, so both calls give the text for an empty window.
        ToolClock::setToday(QDate(2023, 3, 1));
        UpcomingBirthdaysTool tool;
        // Both calls are made while the translator is installed, and their texts are compared
        // after it is removed. A failing QCOMPARE returns at once and would otherwise skip the
        // removal.
        const CallResult one = callTool(tool, {{u"days"_s, 1}});
        const CallResult two = callTool(tool, {{u"days"_s, 2}});
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(one.text, u"Kein Geburtstag am nächsten Tag"_s);
        QCOMPARE(two.text, u"Kein Geburtstag in den nächsten 2 Tagen"_s);
    }

    void storeFailure()
    {
        UpcomingBirthdaysTool tool;
        // No arguments are needed to reach the store, since days has a default.
        verifyStoreFailure(tool, {}, u"Contact fetch failed: "_s);
    }

    void cancel()
    {
        UpcomingBirthdaysTool tool;
        verifyCancelDropsJobs<UpcomingBirthdaysToolJob>(tool, {});
    }

    // Last, as it adds contacts: those of one day come in the order they were stored, not by
    // name or age, after those of the day before.
    void oneDayInStoreOrder()
    {
        // Stored as Zora, Anna, Mia, Berta. Mia moves to the front because 9 April comes before 10
        // April; the other three keep their order. Sorting by name would put Anna before Zora, and
        // oldest first would put Berta before both.
        const Corvel::Collection book = firstCollectionFor(Addressee::mimeType());
        QVERIFY(storeItem(Addressee::mimeType(), bornOn(u"Zora Zwilling"_s, QDate(1960, 4, 10)), book).isValid());
        QVERIFY(storeItem(Addressee::mimeType(), bornOn(u"Anna Zwilling"_s, QDate(1960, 4, 10)), book).isValid());
        QVERIFY(storeItem(Addressee::mimeType(), bornOn(u"Mia Vortag"_s, QDate(1961, 4, 9)), book).isValid());
        QVERIFY(storeItem(Addressee::mimeType(), bornOn(u"Berta Zwilling"_s, QDate(1959, 4, 10)), book).isValid());
        ToolClock::setToday(QDate(2023, 4, 9));
        UpcomingBirthdaysTool tool;
        verifyAnswer(tool, {{u"days"_s, 1}},
                     u"2023-04-09: Mia Vortag (turns 62)\n"
                     "2023-04-10: Zora Zwilling (turns 63)\n"
                     "2023-04-10: Anna Zwilling (turns 63)\n"
                     "2023-04-10: Berta Zwilling (turns 64)"_s);
    }
};

// No window system is needed, as the application object is a QCoreApplication.
QTEST_GUILESS_MAIN(UpcomingBirthdaysToolTest)
#include "tst_upcomingbirthdaystool.moc"
