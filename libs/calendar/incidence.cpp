/*
 * Implements calendar items on top of a libical component tree. An incidence points at one
 * component, its main one, inside a VCALENDAR root that may also hold overrides and time zone
 * definitions, and its getters and setters work on that component's properties directly. Copies
 * share data by reference count, and overrides taken from a master share the master's tree, so
 * detach() clones the tree before a change can reach another holder. Properties set for the whole
 * series wait outside the tree until toPayload() writes them into a clone, or until the master's
 * own value of that name changes. fromPayload() and toPayload() are the way in from text and back
 * out.
 */
#include "incidence.h"

#include "componentkind_p.h"
#include "icalsupport_p.h"
#include "incidence_p.h"
#include "timecontext_p.h"
#include "timezonedefinitions_p.h"

#include <QHash>
#include <QSet>
#include <QTimeZone>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace Calendar
{
using namespace Internal;

namespace
{
constexpr char ProductId[] = "-//Corvel//Calendar 1.0//EN";

// The caller owns the returned tree. VERSION and PRODID are the two properties that RFC 5545
// requires of a VCALENDAR.
icalcomponent *newCalendar()
{
    icalcomponent *root = icalcomponent_new(ICAL_VCALENDAR_COMPONENT);
    icalcomponent_add_property(root, icalproperty_new_version("2.0"));
    icalcomponent_add_property(root, icalproperty_new_prodid(ProductId));
    return root;
}

// The match is exact and case-sensitive. setDateTime() uses it to write these zones as plain UTC
// times instead of adding a TZID and a zone definition for them.
bool isUtcZoneId(const QByteArray &id)
{
    static const QSet<QByteArray> ids = {"UTC",      "Etc/UTC",       "Etc/UCT",   "UCT",       "Etc/GMT",
                                         "GMT",      "Etc/Universal", "Universal", "Etc/Zulu",  "Zulu",
                                         "Etc/GMT0", "GMT0",          "Etc/GMT+0", "Etc/GMT-0", "Z"};
    return ids.contains(id);
}

// startOfDay() gives the first moment that exists on that day, so where a clock change skips
// midnight the result is later than 00:00. An invalid date gives an invalid QDateTime.
QDateTime localStartOfDay(const QDate &date)
{
    return date.startOfDay(QTimeZone::systemTimeZone());
}
} // namespace

QLatin1StringView mimeTypeForType(IncidenceType type)
{
    switch (type) {
    case IncidenceType::Event:
        return EventMimeType;
    case IncidenceType::Todo:
        return TodoMimeType;
    case IncidenceType::Journal:
        return JournalMimeType;
    }
    // Reached for a value without a case above. Since the switch has no default label, compilers
    // can warn when an enumerator is left out.
    return {};
}

// ---- IncidencePrivate ----

IncidenceObject::~IncidenceObject()
{
    // Frees the whole tree, so every component or property pointer into it dies here, including
    // the main pointers of siblings.
    icalcomponent_free(root);
}

// Takes ownership of root_. main_ must be a component inside that tree, because it is never freed
// on its own.
IncidencePrivate::IncidencePrivate(icalcomponent *root_, icalcomponent *main_)
    : object(root_ ? new IncidenceObject(root_) : nullptr)
    , root(root_)
    , main(main_)
{ }

// Shares the sibling's object instead of cloning it, so main_ must belong to the sibling's tree.
// This makes an override cheap to hand out; detach() does the separating once one of them is
// changed.
IncidencePrivate::IncidencePrivate(const IncidencePrivate &sibling, icalcomponent *main_)
    : object(sibling.object)
    , root(sibling.root)
    , main(main_)
{ }

// A deep copy: the clone takes along the overrides and time zones, not just the main component.
// The reference count starts again at zero, as QSharedData does not copy it.
IncidencePrivate::IncidencePrivate(const IncidencePrivate &other)
    : QSharedData(other)
{
    if (!other.root)
        return;
    // libical clones keep the order of children, so the main component is found again by its
    // position among the incidence components.
    const QList<icalcomponent *> components = incidenceComponents(other.root);
    const qsizetype index = components.indexOf(other.main);
    root = icalcomponent_new_clone(other.root);
    object = new IncidenceObject(root);
    const QList<icalcomponent *> copies = incidenceComponents(root);
    // With three incidence components and the second as main, index is 1 and the clone's second
    // becomes the new main. Time zones in between do not count, as both lists leave them out. A
    // main that was not found gives index -1 and a null main, which isNull() reports.
    main = index >= 0 && index < copies.size() ? copies.at(index) : nullptr;
}

// ---- IncidenceDataPointer ----

IncidenceDataPointer::IncidenceDataPointer() noexcept = default;

// A new IncidencePrivate starts with a count of zero, so this raises it to one and makes the
// pointer its owner.
IncidenceDataPointer::IncidenceDataPointer(IncidencePrivate *data) noexcept
    : mData(data)
{
    if (mData)
        mData->ref.ref();
}

IncidenceDataPointer::IncidenceDataPointer(const IncidenceDataPointer &other) noexcept
    : mData(other.mData)
{
    if (mData)
        mData->ref.ref();
}

// The reference moves over with the pointer, so the count stays as it is and the source is left
// null.
IncidenceDataPointer::IncidenceDataPointer(IncidenceDataPointer &&other) noexcept
    : mData(std::exchange(other.mData, nullptr))
{ }

IncidenceDataPointer &IncidenceDataPointer::operator=(const IncidenceDataPointer &other) noexcept
{
    // The copy holds its own reference before the old data is let go, so self-assignment works.
    // After the swap the local carries the old data and releases it at the end of the scope.
    IncidenceDataPointer copy(other);
    swap(copy);
    return *this;
}

IncidenceDataPointer &IncidenceDataPointer::operator=(IncidenceDataPointer &&other) noexcept
{
    IncidenceDataPointer moved(std::move(other));
    swap(moved);
    return *this;
}

IncidenceDataPointer::~IncidenceDataPointer()
{
    // deref() returns false once the count reaches zero, so the last holder deletes. The tree
    // itself lives on while a sibling still shares the object.
    if (mData && !mData->ref.deref())
        delete mData;
}

// Must run before a change to the tree. A master and an override from overrides() can each have a
// count of one and still share one object, so the count alone does not show whether a clone is
// needed. Raw libical pointers fetched before a clone still point into the old tree and must not
// be used for the change.
void IncidenceDataPointer::detach()
{
    // Alone with its data, an incidence may still point into an object that its siblings
    // read: a change must not reach them.
    if (mData && (mData->ref.loadRelaxed() != 1 || mData->sharesObject())) {
        IncidenceDataPointer copy(new IncidencePrivate(*mData));
        swap(copy);
    }
    // Whoever detaches is about to change the object: what a listing learnt of it is stale.
    if (mData && mData->object)
        mData->object->listingExtent.reset();
}

// Looks at direct children only and keeps their order, which the copy constructor relies on to
// find the main component again. libical keeps its iteration cursor inside the component, so
// callers that change the tree walk this finished list instead.
QList<icalcomponent *> IncidencePrivate::incidenceComponents(icalcomponent *root)
{
    QList<icalcomponent *> result;
    if (!root)
        return result;
    for (icalcomponent *c = icalcomponent_get_first_component(root, ICAL_ANY_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_ANY_COMPONENT)) {
        if (isIncidenceKind(icalcomponent_isa(c)))
            result.append(c);
    }
    return result;
}

// Gives the first property of the kind, so the single-value getters ignore later duplicates.
icalproperty *IncidencePrivate::property(icalproperty_kind kind) const
{
    return main ? icalcomponent_get_first_property(main, kind) : nullptr;
}

void IncidencePrivate::removeProperties(icalproperty_kind kind)
{
    if (!main)
        return;
    // Starts from the first property each round, because the one just removed cannot serve as a
    // cursor. Removing only unlinks the property, so it must be freed as well; pointers to it held
    // elsewhere are invalid from then on.
    while (icalproperty *p = icalcomponent_get_first_property(main, kind)) {
        icalcomponent_remove_property(main, p);
        icalproperty_free(p);
    }
}

QString IncidencePrivate::text(icalproperty_kind kind) const
{
    icalproperty *p = property(kind);
    if (!p)
        return {};
    icalvalue *value = icalproperty_get_value(p);
    if (!value || icalvalue_isa(value) != ICAL_TEXT_VALUE)
        return {};
    return fromIcal(icalvalue_get_text(value));
}

// An empty value removes the property instead of storing an empty one. Otherwise a new property is
// built, so parameters of the old one, such as LANGUAGE, are not carried over.
void IncidencePrivate::setText(icalproperty_kind kind, const QString &value)
{
    if (!main)
        return;
    removeProperties(kind);
    if (value.isEmpty())
        return;
    icalproperty *p = icalproperty_new(kind);
    icalproperty_set_value(p, icalvalue_new_text(value.toUtf8().constData()));
    icalcomponent_add_property(main, p);
}

// A null time stands for a missing property, a value that is no date or date-time, and an
// impossible date alike. propertyOut is set even then, so callers must test the returned time and
// not the pointer.
icaltimetype IncidencePrivate::timeValue(icalproperty_kind kind, icalproperty **propertyOut) const
{
    icalproperty *p = property(kind);
    if (propertyOut)
        *propertyOut = p;
    if (!p)
        return icaltime_null_time();
    icalvalue *value = icalproperty_get_value(p);
    if (!value)
        return icaltime_null_time();
    const icalvalue_kind valueKind = icalvalue_isa(value);
    if (valueKind != ICAL_DATETIME_VALUE && valueKind != ICAL_DATE_VALUE)
        return icaltime_null_time();
    icaltimetype t = icalvalue_get_datetime(value);
    if (!icaltime_is_valid_time(t))
        return icaltime_null_time();
    return t;
}

// The property is passed along with the value because its TZID parameter is needed to find the
// zone.
QDateTime IncidencePrivate::dateTime(icalproperty *p, const icaltimetype &value) const
{
    if (icaltime_is_null_time(value))
        return {};
    const WallTime wall = WallTime::fromIcal(value);
    if (!wall.isValid())
        return {};
    // A DATE has no time zone: it becomes the start of that day in the system zone, whatever
    // parameters the property carries.
    if (value.is_date)
        return localStartOfDay(wall.date);
    const TimeContext context(root, QTimeZone::systemTimeZone());
    const Zone zone = context.zoneOf(p, value);
    // For a zone that Qt knows, the wall time is paired with it directly and the result keeps that
    // zone. Other kinds are resolved to an instant in UTC first and then converted back.
    if (zone.kind == Zone::Kind::Qt && zone.qtZone.isValid())
        return QDateTime(wall.date, wall.time(), zone.qtZone);
    return context.toDateTime(context.toUtc(wall, zone), zone);
}

QDateTime IncidencePrivate::dateTime(icalproperty_kind kind) const
{
    icalproperty *p = nullptr;
    const icaltimetype value = timeValue(kind, &p);
    // p can be null here only together with a null time, on which the overload returns before it
    // uses p.
    return dateTime(p, value);
}

// Replaces the property; an invalid value just removes it. There are three stored forms: a DATE, a
// wall time with TZID, or UTC. For example, 14:00 in Europe/Berlin is kept as 14:00 with that TZID
// if the zone can be defined, while 14:00 at a fixed offset of +02:00 becomes 12:00 UTC.
void IncidencePrivate::setDateTime(icalproperty_kind kind, const QDateTime &value, bool asDate)
{
    if (!main)
        return;
    removeProperties(kind);
    if (!value.isValid())
        return;

    icaltimetype t;
    QByteArray tzid;
    if (asDate) {
        // The date is read in the value's own time zone without conversion: 23:30 UTC on 1 May is
        // stored as 1 May, even where the local date is already 2 May.
        t = WallTime{value.date(), 0}.toIcal(true);
    } else {
        QDateTime zoned = value;
        QByteArray zoneId;
        if (value.timeSpec() == Qt::LocalTime) {
            // Local time is tied to the named system zone here, so that it can be stored with a
            // TZID.
            zoned = value.toTimeZone(QTimeZone::systemTimeZone());
            zoneId = zoned.timeZone().id();
        } else if (value.timeSpec() == Qt::TimeZone) {
            zoneId = value.timeZone().id();
        }
        // The order matters: ensureDefined() works on the tree, so it is reached only for a named,
        // valid zone that is not UTC.
        if (!zoneId.isEmpty() && !isUtcZoneId(zoneId) && TimeContext::namedZone(zoneId).isValid() &&
            TimezoneDefinitions::instance().ensureDefined(root, zoneId)) {
            tzid = zoneId;
            // Keeping the wall time with its zone lets a recurring item stay at the same clock
            // time across daylight saving changes, which a UTC start would not.
            t = WallTime::fromDateTime(zoned).toIcal(false);
        } else {
            // UTC, fixed offsets and zones without a definition are stored as UTC: the instant
            // stays right, which a TZID that no reader can resolve would not guarantee.
            t = WallTime::fromDateTime(value.toUTC()).toIcal(false);
            // The zone mark makes libical write the trailing Z. Without it the value would read as
            // a floating time.
            t.zone = icaltimezone_get_utc_timezone();
        }
    }

    icalproperty *p = icalproperty_new(kind);
    icalproperty_set_value(p, asDate ? icalvalue_new_date(t) : icalvalue_new_datetime(t));
    if (!tzid.isEmpty())
        icalproperty_add_parameter(p, icalparameter_new_tzid(tzid.constData()));
    icalcomponent_add_property(main, p);
}

// DTSTART alone decides when it is there. Only a to-do without a start falls back to DUE; an event
// without DTSTART is not all-day even if its DTEND is a date.
bool IncidencePrivate::isAllDay() const
{
    icaltimetype start = timeValue(ICAL_DTSTART_PROPERTY);
    if (!icaltime_is_null_time(start))
        return start.is_date;
    if (main && icalcomponent_isa(main) == ICAL_VTODO_COMPONENT) {
        const icaltimetype due = timeValue(ICAL_DUE_PROPERTY);
        return !icaltime_is_null_time(due) && due.is_date;
    }
    return false;
}

// On an all-day item, 3 May 00:00 stays a DATE, while 3 May 09:00 is stored as a date-time and so
// ends the all-day state. On a timed item midnight is an ordinary time.
bool IncidencePrivate::storesAsDate(const QDateTime &value) const
{
    return isAllDay() && value.time() == QTime(0, 0);
}

// DTEND takes precedence over DURATION; with neither, the result is invalid. For an all-day event
// the result is the start of the last day covered, not the exclusive end that the file stores:
// DTSTART 1 May with DTEND 4 May gives 3 May.
QDateTime IncidencePrivate::eventEnd() const
{
    const QDateTime start = dateTime(ICAL_DTSTART_PROPERTY);
    const bool allDay = isAllDay();
    icalproperty *endProperty = nullptr;
    const icaltimetype end = timeValue(ICAL_DTEND_PROPERTY, &endProperty);
    if (!icaltime_is_null_time(end)) {
        QDateTime exclusiveEnd = dateTime(endProperty, end);
        if (!allDay)
            return exclusiveEnd;
        // An all-day event ends on its last day: the day before the exclusive DTEND.
        QDate last = exclusiveEnd.addSecs(-1).toTimeZone(QTimeZone::systemTimeZone()).date();
        // A DTEND equal to DTSTART would give the day before the start, so the event is held to at
        // least its first day.
        if (start.isValid() && last < start.date())
            last = start.date();
        return localStartOfDay(last);
    }
    if (icalproperty *durationProperty = property(ICAL_DURATION_PROPERTY)) {
        if (!start.isValid())
            return {};
        const icaldurationtype duration = icalproperty_get_duration(durationProperty);
        // Days and seconds stay apart because addDays() keeps the clock time across a daylight
        // saving change, while addSecs() counts elapsed time. A negative duration counts as zero.
        const int days = duration.is_neg ? 0 : int(duration.weeks * 7 + duration.days);
        const qint64 seconds = duration.is_neg ? 0 : duration.hours * 3600LL + duration.minutes * 60 + duration.seconds;
        if (allDay) {
            // A leftover time counts as one further day, and the first day is part of the total.
            // From 1 May, P3D ends on 3 May and P1DT12H, with a total of 2, on 2 May; a zero
            // duration ends on the start day.
            const qint64 total = days + (seconds > 0 ? 1 : 0);
            return localStartOfDay(start.date().addDays(qMax<qint64>(1, total) - 1));
        }
        return start.addDays(days).addSecs(seconds);
    }
    return {};
}

// The counterpart of eventEnd(): with asDate, end is the last day covered, and one day is added
// for the exclusive DTEND, so 3 May is stored as 4 May. An invalid end takes the other branch,
// where setDateTime() only removes DTEND.
void IncidencePrivate::setEventEnd(const QDateTime &end, bool asDate)
{
    // RFC 5545 does not allow DTEND and DURATION together. A DURATION left behind would also give
    // the event an end again after its end was cleared.
    removeProperties(ICAL_DURATION_PROPERTY);
    if (asDate && end.isValid())
        setDateTime(ICAL_DTEND_PROPERTY, end.date().addDays(1).startOfDay(), true);
    else
        setDateTime(ICAL_DTEND_PROPERTY, end, false);
}

// DUE is returned as stored, without the shift by a day that eventEnd() makes for all-day events.
QDateTime IncidencePrivate::todoDue() const
{
    const QDateTime due = dateTime(ICAL_DUE_PROPERTY);
    if (due.isValid())
        return due;
    // DUE may be given as DTSTART plus DURATION.
    if (icalproperty *durationProperty = property(ICAL_DURATION_PROPERTY)) {
        const QDateTime start = dateTime(ICAL_DTSTART_PROPERTY);
        if (!start.isValid())
            return {};
        const icaldurationtype duration = icalproperty_get_duration(durationProperty);
        // A negative duration would put the due time before the start, so the start is used
        // instead.
        if (duration.is_neg)
            return start;
        return start.addDays(duration.weeks * 7 + duration.days)
            .addSecs(duration.hours * 3600LL + duration.minutes * 60 + duration.seconds);
    }
    return {};
}

// ---- IncidenceSeriesProperties ----

const QString *IncidenceSeriesProperties::find(const QByteArray &upperName) const
{
    for (const auto &[name, value] : properties) {
        if (name == upperName)
            return &value;
    }
    return nullptr;
}

// Names are stored in upper case and occur once, since a second value replaces the first in place.
// find() and remove() compare exactly, so their callers must pass the name in upper case.
void IncidenceSeriesProperties::set(const QByteArray &name, const QString &value)
{
    const QByteArray upper = name.toUpper();
    for (auto &entry : properties) {
        if (entry.first == upper) {
            entry.second = value;
            return;
        }
    }
    properties.append({upper, value});
}

void IncidenceSeriesProperties::remove(const QByteArray &upperName)
{
    properties.removeIf([&](const std::pair<QByteArray, QString> &entry) { return entry.first == upperName; });
}

// Writes the stored values into the master and the overrides alike, replacing properties of the
// same name. An empty upperName means every stored property; otherwise only that one is written.
// The stored list stays as it is, so a caller that wants the entry gone must remove it afterwards.
void IncidenceSeriesProperties::apply(icalcomponent *root, const QByteArray &upperName) const
{
    for (icalcomponent *c : IncidencePrivate::incidenceComponents(root)) {
        for (const auto &[name, value] : properties) {
            if (!upperName.isEmpty() && name != upperName)
                continue;
            while (icalproperty *p = findXProperty(c, name)) {
                icalcomponent_remove_property(c, p);
                icalproperty_free(p);
            }
            icalproperty *p = icalproperty_new_x(value.toUtf8().constData());
            icalproperty_set_x_name(p, name.constData());
            icalcomponent_add_property(c, p);
        }
    }
}

// ---- Incidence ----

Incidence::Incidence() = default;
// Copying does not clone the component tree; that waits until detach() runs for a change.
Incidence::Incidence(const Incidence &other) = default;
Incidence::Incidence(Incidence &&other) noexcept = default;
Incidence &Incidence::operator=(const Incidence &other) = default;
Incidence &Incidence::operator=(Incidence &&other) noexcept = default;
Incidence::~Incidence() = default;

Incidence::Incidence(IncidencePrivate *dd)
    : d(dd)
{ }

// UID and DTSTAMP are set at once because RFC 5545 requires them. There is no DTSTART yet, so
// dtStart() is invalid and allDay() is false.
Incidence::Incidence(IncidenceType type)
{
    icalcomponent *root = newCalendar();
    icalcomponent *main = icalcomponent_new(componentKind(type));
    const QByteArray uid = QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1();
    icalcomponent_add_property(main, icalproperty_new_uid(uid.constData()));
    icaltimetype now = icaltime_current_time_with_zone(icaltimezone_get_utc_timezone());
    icalcomponent_add_property(main, icalproperty_new_dtstamp(now));
    // main must be in the tree before the hand-over, because IncidencePrivate frees only the root.
    icalcomponent_add_component(root, main);
    d = IncidenceDataPointer(new IncidencePrivate(root, main));
}

// Also true when data exists but no main component was found in it. Methods test this before they
// follow d.
bool Incidence::isNull() const
{
    return !d || !d->main;
}

// A null incidence reports Event too, so only isNull() can tell the two apart.
IncidenceType Incidence::type() const
{
    if (isNull())
        return IncidenceType::Event;
    return incidenceType(icalcomponent_isa(d->main)).value_or(IncidenceType::Event);
}

QLatin1StringView Incidence::mimeType() const
{
    return isNull() ? QLatin1StringView() : mimeTypeForType(type());
}

QString Incidence::uid() const
{
    icalproperty *p = isNull() ? nullptr : d->property(ICAL_UID_PROPERTY);
    return p ? fromIcal(icalproperty_get_uid(p)) : QString();
}

void Incidence::setUid(const QString &uid)
{
    if (isNull())
        return;
    // Every component of the object belongs to the same series, so all carry the new UID.
    const QByteArray value = uid.toUtf8();
    for (icalcomponent *c : IncidencePrivate::incidenceComponents(d->root)) {
        while (icalproperty *p = icalcomponent_get_first_property(c, ICAL_UID_PROPERTY)) {
            icalcomponent_remove_property(c, p);
            icalproperty_free(p);
        }
        // An empty UID leaves the components without any UID property.
        if (!value.isEmpty())
            icalcomponent_add_property(c, icalproperty_new_uid(value.constData()));
    }
}

QString Incidence::summary() const
{
    return isNull() ? QString() : d->text(ICAL_SUMMARY_PROPERTY);
}

void Incidence::setSummary(const QString &summary)
{
    if (!isNull())
        d->setText(ICAL_SUMMARY_PROPERTY, summary);
}

QString Incidence::description() const
{
    return isNull() ? QString() : d->text(ICAL_DESCRIPTION_PROPERTY);
}

void Incidence::setDescription(const QString &description)
{
    if (!isNull())
        d->setText(ICAL_DESCRIPTION_PROPERTY, description);
}

QString Incidence::location() const
{
    return isNull() ? QString() : d->text(ICAL_LOCATION_PROPERTY);
}

void Incidence::setLocation(const QString &location)
{
    if (!isNull())
        d->setText(ICAL_LOCATION_PROPERTY, location);
}

QStringList Incidence::categories() const
{
    QStringList result;
    if (isNull())
        return result;
    // libical splits a comma-separated CATEGORIES value into one property per category.
    for (icalproperty *p = icalcomponent_get_first_property(d->main, ICAL_CATEGORIES_PROPERTY); p;
         p = icalcomponent_get_next_property(d->main, ICAL_CATEGORIES_PROPERTY)) {
        const QString category = fromIcal(icalproperty_get_categories(p));
        if (!category.isEmpty())
            result.append(category);
    }
    return result;
}

// Writes one property per category, the form in which categories() reads them back. Empty names
// are skipped, and an empty list clears the property.
void Incidence::setCategories(const QStringList &categories)
{
    if (isNull())
        return;
    d->removeProperties(ICAL_CATEGORIES_PROPERTY);
    for (const QString &category : categories) {
        if (!category.isEmpty())
            icalcomponent_add_property(d->main, icalproperty_new_categories(category.toUtf8().constData()));
    }
}

QDateTime Incidence::dtStart() const
{
    return isNull() ? QDateTime() : d->dateTime(ICAL_DTSTART_PROPERTY);
}

void Incidence::setDtStart(const QDateTime &start)
{
    // storesAsDate() is evaluated before setDateTime() removes the old DTSTART, on which the
    // all-day state depends. On an item without a start, midnight is therefore stored as a
    // date-time.
    if (!isNull())
        d->setDateTime(ICAL_DTSTART_PROPERTY, start, d->storesAsDate(start));
}

bool Incidence::allDay() const
{
    return !isNull() && d->isAllDay();
}

// Converts existing values only, so an event needs its start set before this call has an effect. A
// timed event from 1 May 09:00 to 3 May 17:00 becomes DTSTART 1 May and DTEND 4 May. The times of
// day are lost: switching back gives midnight.
void Incidence::setAllDay(bool allDay)
{
    if (isNull())
        return;
    const bool isEvent = icalcomponent_isa(d->main) == ICAL_VEVENT_COMPONENT;
    const bool isTodo = icalcomponent_isa(d->main) == ICAL_VTODO_COMPONENT;

    // Read every value as the API shows it before rewriting any: the readings depend on the
    // all-day state, which the first rewrite changes.
    icaltimetype startValue = d->timeValue(ICAL_DTSTART_PROPERTY);
    icaltimetype endValue = d->timeValue(ICAL_DTEND_PROPERTY);
    icaltimetype dueValue = d->timeValue(ICAL_DUE_PROPERTY);
    const QDateTime start = d->dateTime(ICAL_DTSTART_PROPERTY);
    const QDateTime end = isEvent ? d->eventEnd() : QDateTime();
    const QDateTime due = isTodo ? d->dateTime(ICAL_DUE_PROPERTY) : QDateTime();
    const bool hasDtEnd = !icaltime_is_null_time(endValue);

    auto toMidnight = [](const QDateTime &value) { return localStartOfDay(value.date()); };
    // A value already in the wanted form is not rewritten, so it keeps its exact time and TZID.
    if (!icaltime_is_null_time(startValue) && bool(startValue.is_date) != allDay)
        d->setDateTime(ICAL_DTSTART_PROPERTY, allDay ? start : toMidnight(start), allDay);
    if (isEvent && hasDtEnd && end.isValid()) {
        const bool endIsDate = endValue.is_date;
        // end is the last day as eventEnd() reports it; setEventEnd() adds the day that makes
        // DTEND exclusive.
        if (allDay && !endIsDate)
            d->setEventEnd(end, true);
        else if (!allDay && endIsDate)
            d->setEventEnd(toMidnight(end), false);
    }
    if (isTodo && !icaltime_is_null_time(dueValue) && bool(dueValue.is_date) != allDay)
        d->setDateTime(ICAL_DUE_PROPERTY, allDay ? due : toMidnight(due), allDay);
}

QString Incidence::customProperty(const QByteArray &name) const
{
    if (isNull())
        return {};
    // The series value comes first because toPayload() will write it over whatever the component
    // holds.
    if (s) {
        if (const QString *value = s->find(name.toUpper()))
            return *value;
    }
    icalproperty *p = findXProperty(d->main, name);
    return p ? fromIcal(icalproperty_get_x(p)) : QString();
}

// A property set for the series is written into the object before the master's own value
// of that name changes, so that the overrides keep it.
void Incidence::takeSeriesProperty(const QByteArray &name)
{
    const QByteArray upper = name.toUpper();
    // constData() allows the lookup without detaching the series list when there is nothing to
    // take.
    if (!s || !s.constData()->find(upper))
        return;
    // With X-COLOR set to red for the series, a later blue for the master first writes red into
    // all components, then replaces only the master's. If the entry stayed in the list,
    // toPayload() would put red back over the blue.
    s->apply(d->root, upper);
    s->remove(upper);
}

void Incidence::setCustomProperty(const QByteArray &name, const QString &value)
{
    if (isNull())
        return;
    // The prefix is accepted in either case, and at least one character must follow it: a bare
    // "X-" is refused.
    if (!name.toUpper().startsWith("X-") || name.size() < 3) {
        qCWarning(lcCalendar) << "Refusing custom property without X- prefix:" << name;
        return;
    }
    takeSeriesProperty(name);
    removeCustomProperty(name);
    icalproperty *p = icalproperty_new_x(value.toUtf8().constData());
    icalproperty_set_x_name(p, name.constData());
    icalcomponent_add_property(d->main, p);
}

// Only notes the value beside the tree, which stays untouched and need not be cloned. It reaches
// the components through toPayload() or takeSeriesProperty().
void Incidence::setSeriesCustomProperty(const QByteArray &name, const QString &value)
{
    if (isNull())
        return;
    if (!name.toUpper().startsWith("X-") || name.size() < 3) {
        qCWarning(lcCalendar) << "Refusing custom property without X- prefix:" << name;
        return;
    }
    if (!s)
        s = new IncidenceSeriesProperties;
    s->set(name, value);
}

// Affects the main component only. A value set for the series is first written into the overrides,
// which keep it.
void Incidence::removeCustomProperty(const QByteArray &name)
{
    if (isNull())
        return;
    takeSeriesProperty(name);
    while (icalproperty *p = findXProperty(d->main, name)) {
        icalcomponent_remove_property(d->main, p);
        icalproperty_free(p);
    }
}

// Extra dates alone make an item recurring too, even without a rule.
bool Incidence::recurs() const
{
    return !isNull() && (d->property(ICAL_RRULE_PROPERTY) || d->property(ICAL_RDATE_PROPERTY));
}

QStringList Incidence::recurrenceRules() const
{
    QStringList rules;
    if (isNull())
        return rules;
    for (icalproperty *p = icalcomponent_get_first_property(d->main, ICAL_RRULE_PROPERTY); p;
         p = icalcomponent_get_next_property(d->main, ICAL_RRULE_PROPERTY)) {
        icalrecurrencetype rule = icalproperty_get_rrule(p);
        rules.append(QString::fromUtf8(takeIcalString(icalrecurrencetype_as_string_r(&rule))));
    }
    return rules;
}

// All or nothing: the rules are parsed first, and the old ones are removed only when every new one
// is valid. Pass them without the property name, such as "FREQ=WEEKLY;COUNT=5". An empty list
// clears the rules and returns true.
bool Incidence::setRecurrenceRules(const QStringList &rules)
{
    if (isNull())
        return false;
    IcalErrorGuard guard;
    QList<icalproperty *> parsed;
    for (const QString &rule : rules) {
        // Parsed as a whole property so that libical owns every part of the value.
        const QByteArray line = "RRULE:" + rule.trimmed().toUtf8();
        icalproperty *p = icalproperty_new_from_string(line.constData());
        icalvalue *value = p ? icalproperty_get_value(p) : nullptr;
        // The value kind is checked before icalproperty_get_rrule() reads it as a rule. A rule
        // without a usable FREQ is refused as well.
        if (!value || icalvalue_isa(value) != ICAL_RECUR_VALUE ||
            icalproperty_get_rrule(p).freq == ICAL_NO_RECURRENCE) {
            if (p)
                icalproperty_free(p);
            // Rules parsed so far are not in the tree yet, so nothing else would free them.
            for (icalproperty *done : std::as_const(parsed))
                icalproperty_free(done);
            return false;
        }
        parsed.append(p);
    }
    d->removeProperties(ICAL_RRULE_PROPERTY);
    for (icalproperty *p : std::as_const(parsed))
        icalcomponent_add_property(d->main, p);
    return true;
}

QList<QDateTime> Incidence::recurrenceDates() const
{
    QList<QDateTime> result;
    if (isNull())
        return result;
    for (icalproperty *p = icalcomponent_get_first_property(d->main, ICAL_RDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(d->main, ICAL_RDATE_PROPERTY)) {
        const icaldatetimeperiodtype value = icalproperty_get_rdate(p);
        // An RDATE may hold a period instead of a single time; its start is then the recurrence
        // date.
        const icaltimetype start = icalperiodtype_is_null_period(value.period) ? value.time : value.period.start;
        const QDateTime dt = d->dateTime(p, start);
        if (dt.isValid())
            result.append(dt);
    }
    return result;
}

QList<QDateTime> Incidence::exceptionDates() const
{
    QList<QDateTime> result;
    if (isNull())
        return result;
    for (icalproperty *p = icalcomponent_get_first_property(d->main, ICAL_EXDATE_PROPERTY); p;
         p = icalcomponent_get_next_property(d->main, ICAL_EXDATE_PROPERTY)) {
        const QDateTime dt = d->dateTime(p, icalproperty_get_exdate(p));
        if (dt.isValid())
            result.append(dt);
    }
    return result;
}

// Follows the form of the item: a DATE for all-day items, otherwise the instant in UTC, which
// needs no zone definition. A start at 09:00 with offset +02:00 is written as 07:00 UTC. Adding
// the same date twice writes two properties.
void Incidence::addExceptionDate(const QDateTime &start)
{
    if (isNull() || !start.isValid())
        return;
    icaltimetype t;
    if (allDay()) {
        t = WallTime{start.date(), 0}.toIcal(true);
    } else {
        t = WallTime::fromDateTime(start.toUTC()).toIcal(false);
        t.zone = icaltimezone_get_utc_timezone();
    }
    icalcomponent_add_property(d->main, icalproperty_new_exdate(t));
}

bool Incidence::hasRecurrenceId() const
{
    return !isNull() && d->property(ICAL_RECURRENCEID_PROPERTY);
}

QDateTime Incidence::recurrenceId() const
{
    return isNull() ? QDateTime() : d->dateTime(ICAL_RECURRENCEID_PROPERTY);
}

// Each result shares this incidence's tree and is split off when it is changed, so changes to a
// result do not show up here. Called on an override, this returns an empty list.
QList<Incidence> Incidence::overrides() const
{
    QList<Incidence> result;
    if (isNull() || hasRecurrenceId())
        return result;
    const QList<icalcomponent *> components = IncidencePrivate::incidenceComponents(d->root);
    for (qsizetype i = 0; i < components.size(); ++i) {
        icalcomponent *c = components.at(i);
        if (c == d->main || !icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY))
            continue;
        result.append(IncidenceAccess::createSibling(*this, c));
    }
    return result;
}

bool Incidence::isCancelled() const
{
    icalproperty *status = isNull() ? nullptr : d->property(ICAL_STATUS_PROPERTY);
    return status && icalproperty_get_status(status) == ICAL_STATUS_CANCELLED;
}

namespace
{
// The stamps are UTC date-times by RFC 5545, never dates or zoned values.
void setUtcStamp(IncidencePrivate *d, icalproperty_kind kind, const QDateTime &value)
{
    // The old stamp goes first, so an invalid value clears the property.
    d->removeProperties(kind);
    if (!value.isValid())
        return;
    icaltimetype t = WallTime::fromDateTime(value.toUTC()).toIcal(false);
    t.zone = icaltimezone_get_utc_timezone();
    icalproperty *p = icalproperty_new(kind);
    icalproperty_set_value(p, icalvalue_new_datetime(t));
    icalcomponent_add_property(d->main, p);
}
} // namespace

QDateTime Incidence::dtStamp() const
{
    return isNull() ? QDateTime() : d->dateTime(ICAL_DTSTAMP_PROPERTY);
}

void Incidence::setDtStamp(const QDateTime &stamp)
{
    if (!isNull())
        setUtcStamp(d.operator->(), ICAL_DTSTAMP_PROPERTY, stamp);
}

QDateTime Incidence::created() const
{
    return isNull() ? QDateTime() : d->dateTime(ICAL_CREATED_PROPERTY);
}

void Incidence::setCreated(const QDateTime &created)
{
    if (!isNull())
        setUtcStamp(d.operator->(), ICAL_CREATED_PROPERTY, created);
}

QDateTime Incidence::lastModified() const
{
    return isNull() ? QDateTime() : d->dateTime(ICAL_LASTMODIFIED_PROPERTY);
}

void Incidence::setLastModified(const QDateTime &lastModified)
{
    if (!isNull())
        setUtcStamp(d.operator->(), ICAL_LASTMODIFIED_PROPERTY, lastModified);
}

int Incidence::sequence() const
{
    icalproperty *p = isNull() ? nullptr : d->property(ICAL_SEQUENCE_PROPERTY);
    // A missing or negative SEQUENCE reads as 0, the default in RFC 5545.
    return p ? qMax(0, icalproperty_get_sequence(p)) : 0;
}

void Incidence::setSequence(int sequence)
{
    if (isNull())
        return;
    d->removeProperties(ICAL_SEQUENCE_PROPERTY);
    icalcomponent_add_property(d->main, icalproperty_new_sequence(qMax(0, sequence)));
}

// Returns a null incidence on failure. errorText is written only then, so its old content survives
// a successful call.
Incidence Incidence::fromPayload(const QByteArray &payload, QString *errorText)
{
    auto fail = [errorText](const QString &text) {
        if (errorText)
            *errorText = text;
        return Incidence();
    };
    IcalErrorGuard guard;
    icalcomponent *parsed = icalparser_parse_string(payload.constData());
    if (!parsed)
        return fail(u"The payload is not an iCalendar object"_s);

    icalcomponent *root = nullptr;
    const icalcomponent_kind kind = icalcomponent_isa(parsed);
    if (kind == ICAL_VCALENDAR_COMPONENT) {
        root = parsed;
    } else if (isIncidenceKind(kind)) {
        root = newCalendar();
        // A bare component is wrapped in a new calendar, which owns it from here on, so later
        // failures need to free only the root.
        icalcomponent_add_component(root, parsed);
    } else {
        // Other component kinds end here, among them the artificial root that libical returns when
        // the text holds several top-level components.
        icalcomponent_free(parsed);
        return fail(u"The payload must hold one calendar object"_s);
    }

    const QStringList problems = takeParseErrors(root);
    // Parse errors are logged but do not reject the payload, as long as an incidence component
    // remains.
    if (!problems.isEmpty())
        qCDebug(lcCalendar) << "Payload read with problems:" << problems;

    const QList<icalcomponent *> components = IncidencePrivate::incidenceComponents(root);
    if (components.isEmpty()) {
        icalcomponent_free(root);
        return fail(u"The payload holds no event, to-do or journal entry"_s);
    }
    // The master is the component without RECURRENCE-ID; a payload of overrides only (their
    // master was never seen) is read as its first override.
    icalcomponent *main = components.first();
    for (icalcomponent *c : components) {
        if (!icalcomponent_get_first_property(c, ICAL_RECURRENCEID_PROPERTY)) {
            main = c;
            break;
        }
    }
    // From here the incidence owns the tree; the failure paths above had to free it themselves.
    return Incidence(new IncidencePrivate(root, main));
}

QByteArray Incidence::toPayload() const
{
    if (isNull())
        return {};
    IcalErrorGuard guard;
    // Work on a clone, as the steps below add and remove components while this incidence must stay
    // unchanged.
    icalcomponent *root = icalcomponent_new_clone(d->root);
    if (s)
        s->apply(root);
    // VERSION and PRODID are added only where missing, so an imported calendar keeps its own.
    if (!icalcomponent_get_first_property(root, ICAL_VERSION_PROPERTY))
        icalcomponent_add_property(root, icalproperty_new_version("2.0"));
    if (!icalcomponent_get_first_property(root, ICAL_PRODID_PROPERTY))
        icalcomponent_add_property(root, icalproperty_new_prodid(ProductId));

    QSet<QByteArray> used;
    collectTzids(root, used);
    // Definitions to drop are collected first, because removing one during the walk would disturb
    // libical's cursor. One without a TZID goes too, as nothing can refer to it.
    QList<icalcomponent *> unused;
    for (icalcomponent *c = icalcomponent_get_first_component(root, ICAL_VTIMEZONE_COMPONENT); c;
         c = icalcomponent_get_next_component(root, ICAL_VTIMEZONE_COMPONENT)) {
        icalproperty *tzid = icalcomponent_get_first_property(c, ICAL_TZID_PROPERTY);
        if (!tzid || !used.contains(QByteArray(icalproperty_get_tzid(tzid))))
            unused.append(c);
    }
    for (icalcomponent *c : std::as_const(unused)) {
        icalcomponent_remove_component(root, c);
        icalcomponent_free(c);
    }
    // Every zone in use gets its definition, also where a reader dropped the generated one
    // (TimezoneDefinitions::dropGenerated): other programs need it.
    TimezoneDefinitions &definitions = TimezoneDefinitions::instance();
    for (const QByteArray &tzid : std::as_const(used)) {
        // For a TZID that cannot be generated, the payload's own VTIMEZONE, if it has one, stays
        // as it came.
        if (definitions.canGenerate(tzid))
            definitions.ensureDefined(root, tzid);
    }
    const QByteArray text = componentText(root);
    icalcomponent_free(root);
    return text;
}
} // namespace Calendar
