#pragma once

#include "incidence.h"

#include <QSharedData>

#include <libical/ical.h>

namespace Calendar
{
// Owns the calendar object (a VCALENDAR) and points at the component the incidence is.
class IncidencePrivate : public QSharedData
{
public:
    IncidencePrivate() = default;
    // Takes ownership of root; main is one of its incidence components.
    IncidencePrivate(icalcomponent *root, icalcomponent *main);
    IncidencePrivate(const IncidencePrivate &other);
    ~IncidencePrivate();
    IncidencePrivate &operator=(const IncidencePrivate &) = delete;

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

    icalcomponent *root = nullptr;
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
    // A component of the same series (an override): it carries the series' properties too.
    static Incidence create(IncidencePrivate *d, const Incidence &series)
    {
        Incidence incidence(d);
        incidence.s = series.s;
        return incidence;
    }
};
} // namespace Calendar
