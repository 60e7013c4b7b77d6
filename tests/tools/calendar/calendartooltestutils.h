#pragma once

// Running the calendar tools against the real store of the test's XDG_DATA_HOME.

#include <tooltestutils.h>

#include <corvel/corvelcollectionfetchjob.h>
#include <corvel/corvelitemfetchjob.h>

#include <calendar/calendartypes.h>

#include <libical/ical.h>

#include <QDir>
#include <QStandardPaths>
#include <QTimeZone>

namespace CalendarToolTest
{
using namespace ToolTest;

// Stores raw payload bytes as an item of that content type.
inline Corvel::Item storePayload(const QByteArray &payload, const Corvel::Collection &collection,
                                 QLatin1StringView mimeType = Calendar::EventMimeType)
{
    return ToolTest::storePayload(payload, collection, QString(mimeType));
}

// One VCALENDAR around components written with LF line ends.
inline QByteArray calendarObject(const QByteArray &components)
{
    QByteArray text = "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//test//EN\n" + components + "END:VCALENDAR\n";
    return text.replace("\n", "\r\n");
}

// The store's default calendar (events, to-dos and journal entries), found as a client would.
inline Corvel::Collection personalCalendar()
{
    Corvel::Collection found;
    auto *job = new Corvel::CollectionFetchJob(Corvel::Collection::root(), Corvel::CollectionFetchJob::Recursive);
    job->fetchScope().setContentMimeTypes({QString(Calendar::EventMimeType)});
    runStoreJob<Corvel::CollectionFetchJob>(job, [&](Corvel::CollectionFetchJob *done) {
        for (const Corvel::Collection &collection : done->collections()) {
            if (collection.contentMimeTypes().contains(QString(Calendar::TodoMimeType))) {
                found = collection;
                return;
            }
        }
    });
    return found;
}

// An event in a calendar of its own whose items clients may read but not change, stored
// as the store's owner would; an invalid item on failure.
inline Corvel::Item storeInReadOnlyCalendar(const QByteArray &payload)
{
    const Corvel::Collection calendar =
        createCollection(QStringLiteral("Read-only"), Corvel::Collection::root(), {QString(Calendar::EventMimeType)},
                         Corvel::Collection::Right::ReadOnly, false, QStringLiteral("corvel_calendar"));
    Corvel::Item item{QString(Calendar::EventMimeType)};
    item.setPayloadData(payload);
    Corvel::Item created;
    auto *job = new Corvel::ItemCreateJob(item, calendar);
    job->setIgnoreCollectionRights(true);
    runStoreJob<Corvel::ItemCreateJob>(job, [&](Corvel::ItemCreateJob *done) { created = done->item(); });
    return created;
}

// A stored payload as libical reads it.
class ParsedPayload
{
public:
    explicit ParsedPayload(const QByteArray &payload)
        : mRoot(icalparser_parse_string(payload.constData()))
    {
        for (icalcomponent *c = mRoot ? icalcomponent_get_first_component(mRoot, ICAL_ANY_COMPONENT) : nullptr; c;
             c = icalcomponent_get_next_component(mRoot, ICAL_ANY_COMPONENT)) {
            const icalcomponent_kind kind = icalcomponent_isa(c);
            if (kind == ICAL_VEVENT_COMPONENT || kind == ICAL_VTODO_COMPONENT || kind == ICAL_VJOURNAL_COMPONENT) {
                mMain = c;
                break;
            }
        }
    }
    ~ParsedPayload()
    {
        if (mRoot) {
            icalcomponent_free(mRoot);
        }
    }
    Q_DISABLE_COPY_MOVE(ParsedPayload)

    icalcomponent *root() const { return mRoot; }
    icalcomponent *main() const { return mMain; }
    // The component's properties of a kind, each as an unfolded line, in their order.
    QStringList lines(icalproperty_kind kind) const
    {
        QStringList result;
        for (icalproperty *p = mMain ? icalcomponent_get_first_property(mMain, kind) : nullptr; p;
             p = icalcomponent_get_next_property(mMain, kind)) {
            result.append(lineOf(p));
        }
        return result;
    }
    static QString lineOf(icalproperty *p)
    {
        char *text = icalproperty_as_ical_string_r(p);
        QString line = QString::fromUtf8(text).remove(QStringLiteral("\r\n ")).trimmed();
        icalmemory_free_buffer(text);
        return line;
    }
    icalproperty *property(icalproperty_kind kind) const
    {
        return mMain ? icalcomponent_get_first_property(mMain, kind) : nullptr;
    }
    // "DTSTART;TZID=Europe/Berlin:20311014T140000", unfolded; empty when absent.
    QString line(icalproperty_kind kind) const
    {
        icalproperty *p = property(kind);
        return p ? lineOf(p) : QString();
    }
    // The instant of a date-time property, resolved through the object's own VTIMEZONE.
    QDateTime instant(icalproperty_kind kind) const
    {
        icalproperty *p = property(kind);
        if (!p) {
            return {};
        }
        const icaltimetype value = icalvalue_get_datetime(icalproperty_get_value(p));
        icaltimezone *zone = icaltimezone_get_utc_timezone();
        if (icalparameter *tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER)) {
            zone = icalcomponent_get_timezone(mRoot, icalparameter_get_tzid(tzid));
            if (!zone) {
                return {};
            }
        }
        return QDateTime::fromSecsSinceEpoch(icaltime_as_timet_with_zone(value, zone), QTimeZone::utc());
    }
    bool isUtc(icalproperty_kind kind) const
    {
        icalproperty *p = property(kind);
        return p && icaltime_is_utc(icalvalue_get_datetime(icalproperty_get_value(p)));
    }

private:
    icalcomponent *mRoot = nullptr;
    icalcomponent *mMain = nullptr;
};

// The changing tools run at once, without asking on a notification.
inline void disableConfirmation()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QDir().mkpath(dir);
    QFile file(dir + QStringLiteral("/corvelmcpprotocolrc"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[General]\nAskModify=false\n");
}
} // namespace CalendarToolTest

// A test main that fixes the time zone before Qt first reads it: every expected text is in
// Europe/Berlin.
#define CALENDAR_TOOL_TEST_MAIN(TestClass)                                                                             \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        qputenv("TZ", "Europe/Berlin");                                                                                \
        QCoreApplication app(argc, argv);                                                                              \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
