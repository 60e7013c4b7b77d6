#pragma once

#include "incidence.h"

#include <QSharedData>

#include <libical/ical.h>

#include <optional>

namespace Calendar
{
// What a calendar listing learnt of an object when it first expanded it, for one of its
// components and the calendar's zone (which all-day and floating times are read in): the
// listings after it skip an object whose one occurrence, or whose whole series, lies outside
// their period without reading its times again.
struct ListingExtent
{
    enum class Kind { NoOccurrence, Single, Series };
    icalcomponent *main = nullptr;
    QByteArray zoneId;
    Kind kind = Kind::Series;
    // UTC seconds, the end exclusive. Single: its occurrence. Series: bounds that no
    // occurrence starts before or ends after (with room to spare); the end only when
    // endsAt is set, since a rule without COUNT or UNTIL never ends.
    qint64 startUtc = 0;
    qint64 endUtc = 0;
    bool endsAt = false;
};

// One parsed calendar object (a VCALENDAR). The incidences of its components, the master and
// the overrides it hands out, share it: an object of thousands of overrides is held once, not
// once for each of them. Whoever changes one of them first gets a copy of its own
// (IncidenceDataPointer::detach()).
class IncidenceObject : public QSharedData
{
public:
    // Takes ownership of root.
    explicit IncidenceObject(icalcomponent *root_)
        : root(root_)
    { }
    ~IncidenceObject();
    Q_DISABLE_COPY_MOVE(IncidenceObject)

    icalcomponent *const root;
    // Read and written only by the thread the object belongs to; forgotten on any change
    // (IncidenceDataPointer::detach()).
    std::optional<ListingExtent> listingExtent;
};

// Points at the component the incidence is, in its calendar object.
class IncidencePrivate : public QSharedData
{
public:
    IncidencePrivate() = default;
    // Takes ownership of root; main is one of its incidence components.
    IncidencePrivate(icalcomponent *root, icalcomponent *main);
    // Another component (main) of the object that sibling points into, sharing the object.
    IncidencePrivate(const IncidencePrivate &sibling, icalcomponent *main);
    // A copy of the whole object, with the same component as main.
    IncidencePrivate(const IncidencePrivate &other);
    ~IncidencePrivate() = default;
    IncidencePrivate &operator=(const IncidencePrivate &) = delete;

    // Whether another incidence points into the same object.
    bool sharesObject() const { return object && object->ref.loadRelaxed() != 1; }

    // The incidence components (VEVENT, VTODO, VJOURNAL) of root, in document order.
    static QList<icalcomponent *> incidenceComponents(icalcomponent *root);

    icalproperty *property(icalproperty_kind kind) const;
    void removeProperties(icalproperty_kind kind);
    QString text(icalproperty_kind kind) const;
    void setText(icalproperty_kind kind, const QString &value);

    // The time value of a property, or a null time when it is absent.
    icaltimetype timeValue(icalproperty_kind kind, icalproperty **property = nullptr) const;
    // A property's time as the public API shows it: dates as the start of the local day.
    QDateTime dateTime(icalproperty *property, const icaltimetype &value) const;
    QDateTime dateTime(icalproperty_kind kind) const;
    // Replaces the property; an invalid value only removes it.
    void setDateTime(icalproperty_kind kind, const QDateTime &value, bool asDate);
    // How the setters store a value: as a date while all-day and at midnight.
    bool storesAsDate(const QDateTime &value) const;
    bool isAllDay() const;

    // An event's end as the API shows it (the last day of an all-day event), and its setter.
    QDateTime eventEnd() const;
    void setEventEnd(const QDateTime &end, bool asDate);
    QDateTime todoDue() const;

    QExplicitlySharedDataPointer<IncidenceObject> object;
    icalcomponent *root = nullptr; // object's, for short
    icalcomponent *main = nullptr;
};

// Series-wide non-standard properties of an incidence (setSeriesCustomProperty), kept
// beside its calendar object, which other incidences may share, instead of in it.
class IncidenceSeriesProperties : public QSharedData
{
public:
    // By upper-cased name, in the order they were set.
    QList<std::pair<QByteArray, QString>> properties;

    const QString *find(const QByteArray &upperName) const;
    void set(const QByteArray &name, const QString &value);
    void remove(const QByteArray &upperName);
    // Writes one of them (or all, for an empty name) into every incidence component of
    // root, replacing the properties of that name there.
    void apply(icalcomponent *root, const QByteArray &upperName = {}) const;
};

// The model's internal way at an incidence's private data.
struct IncidenceAccess
{
    static const IncidencePrivate *get(const Incidence &incidence) { return incidence.d.constData(); }
    static Incidence create(IncidencePrivate *d) { return Incidence(d); }
    // Another component of the series' object (an override), sharing the object: it carries
    // the series' properties too.
    static Incidence createSibling(const Incidence &series, icalcomponent *component)
    {
        Incidence incidence(new IncidencePrivate(*series.d.constData(), component));
        incidence.s = series.s;
        return incidence;
    }
};
} // namespace Calendar
