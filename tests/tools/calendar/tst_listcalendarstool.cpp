// calendar_list against a real store: which collections are calendars, the kinds each one
// lists in its own order, read-only ones, and the empty and failing stores.

#include "calendartooltestutils.h"

#include <corvel/corvelcollectiondeletejob.h>
#include <listcalendarstool.h>

using namespace Qt::StringLiterals;
using namespace CalendarToolTest;
using Corvel::Collection;

// Builds a small tree of collections and compares the complete listing with a text assembled from
// the ids the store handed out. initTestCase creates the collections and fills mExpected, which
// both rows of listing then read, so it has to run first. The cases without a calendar and with a
// failing store each arrange their own conditions, and the tool's definition is checked without
// calling it.
class ListCalendarsToolTest : public QObject
{
    Q_OBJECT
private:
    // The full expected answer; it cannot be a constant because four of its ids are known only
    // after creation.
    QString mExpected;

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        QVERIFY2(Corvel::Store::open(&error), qPrintable(error));
        const QString event = QString(Calendar::EventMimeType);
        const QString todo = QString(Calendar::TodoMimeType);
        const QString journal = QString(Calendar::JournalMimeType);
        const QString resource = u"corvel_calendar"_s;
        // Items may be changed and deleted but not added, and Holidays is still expected as
        // read-only, so that mark does not promise unchangeable contents.
        const auto noNewItems = Collection::Right::CanChangeItem | Collection::Right::CanDeleteItem;

        const Collection holidays =
            createCollection(u"Holidays"_s, Collection::root(), {event}, noNewItems, false, resource);
        // Mail first: the words follow the collection's own order, and mail adds none.
        const Collection mixed = createCollection(u"Mixed"_s, Collection::root(), {u"message/rfc822"_s, event},
                                                  Collection::Right::AllRights, false, resource);
        // Journals come before to-dos here, the reverse of Personal Calendar, which shows that the
        // words follow no fixed order.
        const Collection tasks = createCollection(u"Tasks"_s, Collection::root(), {journal, todo},
                                                  Collection::Right::AllRights, false, resource);
        // Absent from the expected text although it holds events. Its rights are not the reason,
        // as Old is ReadOnly too and is listed; what sets it apart is the true passed as fifth
        // argument.
        const Collection search = createCollection(u"Found Events"_s, Collection::root(), {event},
                                                   Collection::Right::ReadOnly, true, resource);
        // Holds only collections, so it is not listed itself, yet the calendar below it must be
        // found.
        const Collection folder = createCollection(u"Archive"_s, Collection::root(), {Collection::mimeType()},
                                                   Collection::Right::AllRights, false, resource);
        // The %1 in the name must come through literally, and the collection type next to the
        // event type adds no word.
        const Collection old =
            createCollection(u"Old %1 Events"_s, folder, {event, Collection::mimeType()}, Collection::Right::ReadOnly);
        for (const Collection &created : {holidays, mixed, tasks, search, folder, old}) {
            QVERIFY(created.isValid());
        }
        mExpected = u"Personal Calendar (id: 2) [events, todos, journals]\n"
                    "Holidays (id: <holidays>) [events] [read-only]\n"
                    "Mixed (id: <mixed>) [events]\n"
                    "Tasks (id: <tasks>) [journals, todos]\n"
                    "Old %1 Events (id: <old>) [events] [read-only]"_s;
        // Named marks are replaced instead of using arg(), which would fill the %1 in the name of
        // Old with an id.
        mExpected.replace(u"<holidays>"_s, QString::number(holidays.id()))
            .replace(u"<mixed>"_s, QString::number(mixed.id()))
            .replace(u"<tasks>"_s, QString::number(tasks.id()))
            .replace(u"<old>"_s, QString::number(old.id()));
    }

    void listing_data()
    {
        QTest::addColumn<QJsonObject>("arguments");
        QTest::newRow("no arguments") << QJsonObject();
        // A calendar_id of 2 must not narrow the list to Personal Calendar.
        QTest::newRow("unexpected arguments are ignored") << QJsonObject{{u"calendar_id"_s, 2}, {u"x"_s, u"y"_s}};
    }
    void listing()
    {
        QFETCH(QJsonObject, arguments);
        ListCalendarsTool tool;
        verifyAnswer(tool, arguments, mExpected);
    }

    void noCalendar()
    {
        const ScratchStore empty;
        // Collection 2 is the Personal Calendar of the listing; it has to be deleted before the
        // store counts as having no calendar.
        QVERIFY(runStoreJob<Corvel::CollectionDeleteJob>(new Corvel::CollectionDeleteJob(Collection(2))));
        ListCalendarsTool tool;
        verifyAnswer(tool, {}, u"No calendar found"_s);
    }

    void fetchFailure()
    {
        ListCalendarsTool tool;
        verifyStoreFailure(tool, {}, u"Calendar fetch failed: "_s);
    }

    void definition()
    {
        const McpProtocolTool tool = ListCalendarsTool().definition();
        QCOMPARE(tool.name(), u"calendar_list"_s);
        QCOMPARE(tool.title(), std::optional<QString>(u"List Calendars"_s));
        QCOMPARE(tool.annotations()->readOnlyHint(), std::optional<bool>(true));
        // A schema lacking the properties key would pass too, since a missing value converts to an
        // empty object.
        QVERIFY(tool.inputSchema().value(u"properties"_s).toObject().isEmpty());
        QCOMPARE(tool.meta().value(u"category"_s).toObject().value(u"id"_s).toString(), u"calendar"_s);
    }
};

CALENDAR_TOOL_TEST_MAIN(ListCalendarsToolTest)
#include "tst_listcalendarstool.moc"
