// calendar_todo_list against a real store: the order (due before none, earlier first, then
// priority with an undefined one last), the details of a line, the filters for completed
// to-dos and for a due window, the cap on lines, and the argument checks. Due dates are
// relative to today, since the window and "overdue" are.

#include "calendartooltestutils.h"

#include <todolisttool.h>

#include <corvel/corvelitemcreatejob.h>

#include <QRegularExpression>

using namespace Qt::StringLiterals;
using namespace CalendarToolTest;

namespace
{
// The properties go straight before END:VTODO, so each of them has to end in a newline; an empty
// string is fine too.
QByteArray vtodo(const QByteArray &uid, const QByteArray &properties)
{
    return calendarObject("BEGIN:VTODO\nUID:" + uid + "\nDTSTAMP:20310101T000000Z\n" + properties + "END:VTODO\n");
}

// The day in iCalendar form, for what is stored. A caller appends "T170000" itself when it needs a
// time, as the to-do "report" does.
QByteArray day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(u"yyyyMMdd"_s).toLatin1();
}

// The same offset as in day(), in the form the answer prints: if today is 2031-10-14, day(-1) is
// 20311013 and isoDay(-1) is 2031-10-13. A to-do and its expected line must use equal offsets.
QString isoDay(int offset)
{
    return QDate::currentDate().addDays(offset).toString(Qt::ISODate);
}
} // namespace

// The to-dos stored in initTestCase() serve the rows of listing(), which only reads them. Tests
// that need other contents open a ScratchStore first, so a to-do added to the shared set changes
// the expected lists of listing() alone.
class TodoListToolTest : public QObject
{
    Q_OBJECT
private:
    // The store hands out the ids, so they are known only after storing. store() fills this and
    // listing() reads it.
    QHash<QString, QString> mIds; // uid -> item id

    // QVERIFY returns from this helper only, not from initTestCase(), which goes on with the next
    // to-do. The failure still counts against initTestCase(), and Qt Test then runs none of the
    // test functions.
    void store(const QByteArray &uid, const QByteArray &properties)
    {
        const Corvel::Item item = storePayload(vtodo(uid, properties), personalCalendar(), Calendar::TodoMimeType);
        QVERIFY(item.isValid());
        mIds.insert(QString::fromLatin1(uid), QString::number(item.id()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(Corvel::Store::open(&error), qPrintable(error));
        // The order of storing differs from the expected one (callA comes before callB, "water"
        // last), so a list in storing order would not pass for a sorted one. This to-do was due
        // yesterday at 17:00 and is therefore the overdue one.
        store("report", "SUMMARY:Send report\nDUE;TZID=Europe/Berlin:" + day(-1) + "T170000\nPRIORITY:1\n");
        // Due today as a whole day: its expected line carries no "overdue".
        store("pay", "SUMMARY:Pay rent\nDUE;VALUE=DATE:" + day(0) + "\n");
        store("callA", "SUMMARY:Call Anna\nDUE;TZID=Europe/Berlin:" + day(1) + "T100000\n");
        // Due at the same moment as callA, so priority decides. 9 is the lowest defined priority
        // and still sorts before callA, which has none.
        store("callB", "SUMMARY:Call Ben\nDUE;TZID=Europe/Berlin:" + day(1) + "T100000\nPRIORITY:9\n");
        store("later", "SUMMARY:Renew passport\nDUE;VALUE=DATE:" + day(10) + "\n");
        // Without a due date, this one and the next two come after the dated to-dos, ordered by
        // priority alone: 2, then 5, then undefined.
        store("someday", "SUMMARY:Clean attic\nPRIORITY:2\n");
        store("read", "SUMMARY:Read book\nPERCENT-COMPLETE:50\n");
        // A start is no due date.
        store("started", "SUMMARY:Learn Rust\nDTSTART;VALUE=DATE:" + day(-3) + "\nPRIORITY:5\n");
        // Its due date has passed as well, but a completed to-do is not marked overdue, and its
        // 100 percent is not printed.
        store("done",
              "SUMMARY:Book flights\nSTATUS:COMPLETED\nCOMPLETED:20310101T100000Z\nPERCENT-COMPLETE:100\n"
              "DUE;VALUE=DATE:" +
                  day(-2) + "\n");
        // A recurring to-do is one line, due when its first occurrence is.
        store("water",
              "SUMMARY:Water plants\nDTSTART;VALUE=DATE:" + day(2) + "\nDUE;VALUE=DATE:" + day(2) +
                  "\nRRULE:FREQ=WEEKLY\n");
    }

    void listing_data()
    {
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QStringList>("expected"); // %uid% stands for the item id
        // arg() fills in only numbered markers such as %1, so %report% survives here until
        // listing() puts the item id in its place.
        const QString report = u"[ ] Send report (due %1 17:00, overdue, priority 1, id: %report%)"_s.arg(isoDay(-1));
        const QString pay = u"[ ] Pay rent (due %1, id: %pay%)"_s.arg(isoDay(0));
        const QString callB = u"[ ] Call Ben (due %1 10:00, priority 9, id: %callB%)"_s.arg(isoDay(1));
        const QString callA = u"[ ] Call Anna (due %1 10:00, id: %callA%)"_s.arg(isoDay(1));
        const QString water = u"[ ] Water plants (due %1, id: %water%)"_s.arg(isoDay(2));
        const QString later = u"[ ] Renew passport (due %1, id: %later%)"_s.arg(isoDay(10));
        const QString someday = u"[ ] Clean attic (priority 2, id: %someday%)"_s;
        const QString started = u"[ ] Learn Rust (priority 5, id: %started%)"_s;
        const QString read = u"[ ] Read book (50% done, id: %read%)"_s;
        const QString done = u"[x] Book flights (due %1, id: %done%)"_s.arg(isoDay(-2));
        QTest::newRow("no arguments") << QJsonObject()
                                      << QStringList{report, pay, callB, callA, water, later, someday, started, read};
        // Completed to-dos are sorted among the open ones by the same rules, not put at the end:
        // due two days ago, "done" comes before "report", due yesterday.
        QTest::newRow("completed too") << QJsonObject{{u"include_completed"_s, true}}
                                       << QStringList{done,  report, pay,     callB,   callA,
                                                      water, later,  someday, started, read};
        QTest::newRow("completed left out")
            << QJsonObject{{u"include_completed"_s, false}}
            << QStringList{report, pay, callB, callA, water, later, someday, started, read};
        // The window has no lower bound, so the overdue "report" stays in. Its last day counts: 1
        // covers today and tomorrow, while "water", due in two days, is out.
        QTest::newRow("due until tomorrow")
            << QJsonObject{{u"due_within_days"_s, 1}} << QStringList{report, pay, callB, callA};
        // 366 is the largest value allowed. Even then the to-dos without a due date are dropped,
        // since no window can contain them.
        QTest::newRow("due within the longest window")
            << QJsonObject{{u"due_within_days"_s, 366}, {u"include_completed"_s, true}}
            << QStringList{done, report, pay, callB, callA, water, later};
    }
    void listing()
    {
        QFETCH(QJsonObject, arguments);
        QFETCH(QStringList, expected);
        QString text = expected.join(u'\n');
        // The order of the hash does not matter, because a uid is matched together with both
        // percent signs and is replaced by digits only. The sign in "50% done" stays, as no uid
        // stands between it and the next one.
        for (auto it = mIds.cbegin(); it != mIds.cend(); ++it) {
            text.replace(u'%' + it.key() + u'%', it.value());
        }
        TodoListTool tool;
        verifyAnswer(tool, arguments, text);
    }

    void nothingLeft_data()
    {
        QTest::addColumn<bool>("storeOne");
        QTest::newRow("no to-do at all") << false;
        // The single to-do is due in 30 days and the window is 7, so the filter has to leave
        // nothing over.
        QTest::newRow("none due in the window") << true;
    }
    void nothingLeft()
    {
        QFETCH(bool, storeOne);
        // Has to come before storePayload(), so that the to-do goes into this store. The shared
        // to-dos must be out of sight here: "report" and "pay" would fall into the window of 7
        // days.
        const ScratchStore scratch;
        if (storeOne) {
            QVERIFY(storePayload(vtodo("far", "SUMMARY:Far\nDUE;VALUE=DATE:" + day(30) + "\n"), personalCalendar(),
                                 Calendar::TodoMimeType)
                        .isValid());
        }
        TodoListTool tool;
        verifyAnswer(tool, {{u"due_within_days"_s, 7}}, u"No to-do found"_s);
    }

    void cappedList_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("lastLine"); // a pattern
        // 200 to-dos are listed and a closing line counts the rest: 230 - 200 = 30.
        QTest::newRow("230") << 230 << u"^\\.\\.\\. and 30 more to-dos$"_s;
        // Exactly at the cap there is no closing line, so the last line is a to-do, one of the
        // lowest priority.
        QTest::newRow("200") << 200 << u"^\\[ \\] Task \\d+ \\(priority 9, id: \\d+\\)$"_s;
    }
    void cappedList()
    {
        QFETCH(int, count);
        QFETCH(QString, lastLine);
        const ScratchStore scratch;
        Corvel::Item::List items;
        // The product is taken before the integer division, which spreads the tasks evenly. With
        // 230 of them, i = 25 gives 1 + 225 / 230 = 1, i = 26 gives 1 + 234 / 230 = 2, and i = 229
        // gives 1 + 2061 / 230 = 9.
        for (int i = 0; i < count; ++i) {
            Corvel::Item item{QString(Calendar::TodoMimeType)};
            // Priorities from 1 to 9 in turn; the lowest-numbered ones sort first.
            item.setPayloadData(vtodo("task" + QByteArray::number(i),
                                      "SUMMARY:Task " + QByteArray::number(i) +
                                          "\nPRIORITY:" + QByteArray::number(1 + i * 9 / count) + "\n"));
            items.append(item);
        }
        // One job creates the whole list, instead of one storePayload() call for each to-do.
        QVERIFY(runStoreJob<Corvel::ItemCreateJob>(new Corvel::ItemCreateJob(items, personalCalendar())));
        TodoListTool tool;
        const CallResult result = callTool(tool);
        QVERIFY(result.finished);
        QVERIFY(!result.isError);
        const QStringList lines = result.text.split(u'\n');
        // 230 to-dos make 200 lines and the closing one; 200 make just 200.
        QCOMPARE(lines.size(), count > 200 ? 201 : count);
        // Equal priorities keep no defined order among themselves.
        QVERIFY2(
            QRegularExpression(u"^\\[ \\] Task \\d+ \\(priority 1, id: \\d+\\)$"_s).match(lines.first()).hasMatch(),
            qPrintable(lines.first()));
        QVERIFY2(QRegularExpression(lastLine).match(lines.last()).hasMatch(), qPrintable(lines.last()));
    }

    void argumentErrors_data()
    {
        QTest::addColumn<QJsonObject>("arguments");
        QTest::addColumn<QString>("expected");
        const QString range = u"Argument due_within_days must be an integer between 1 and 366"_s;
        QTest::newRow("include_completed a string")
            << QJsonObject{{u"include_completed"_s, u"true"_s}} << u"Argument include_completed must be a boolean"_s;
        // 0 and 367 lie directly outside the range, so a bound that is off by one shows.
        QTest::newRow("window 0") << QJsonObject{{u"due_within_days"_s, 0}} << range;
        QTest::newRow("window 367") << QJsonObject{{u"due_within_days"_s, 367}} << range;
        // 1.5 lies within the range but is no integer, so the message is the one about the type,
        // without the range.
        QTest::newRow("window a fraction")
            << QJsonObject{{u"due_within_days"_s, 1.5}} << u"Argument due_within_days must be an integer"_s;
        QTest::newRow("window a string") << QJsonObject{{u"due_within_days"_s, u"7"_s}}
                                         << u"Argument due_within_days must be an integer"_s;
    }
    void argumentErrors()
    {
        QFETCH(QJsonObject, arguments);
        QFETCH(QString, expected);
        TodoListTool tool;
        McpProtocolServerToolCall call(u"calendar_todo_list"_s, toArguments(arguments));
        // The spy has to listen before handleCall(), or it would miss a signal sent during that
        // call.
        QSignalSpy finished(&call, &McpProtocolServerToolCall::finished);
        tool.handleCall(&call);
        QCOMPARE(singleError(finished), expected);
        // A refused call must leave no object behind as a child of the call, such as a job still
        // at work.
        QVERIFY(call.findChildren<QObject *>().isEmpty());
    }

    void fetchFailure()
    {
        TodoListTool tool;
        // Empty arguments are valid, as the first row of listing() shows, so the failure can come
        // only from the store.
        verifyStoreFailure(tool, {}, u"Calendar fetch failed: "_s);
    }
};

CALENDAR_TOOL_TEST_MAIN(TodoListToolTest)
#include "tst_todolisttool.moc"
