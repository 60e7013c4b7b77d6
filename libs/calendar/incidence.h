#pragma once

#include "calendartypes.h"

#include <QDateTime>
#include <QList>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>

namespace Calendar
{
class IncidencePrivate;
class IncidenceSeriesProperties;
struct IncidenceAccess;

// An event, to-do or journal entry: one iCalendar component with the calendar object it lives
// in (the VCALENDAR with its time zone definitions and, for a recurring series, the overrides
// of single occurrences). Implicitly shared: copies are cheap and detach on the first change.
// Every property the component came with survives a read-change-write, also those this class
// has no accessor for.
//
// Times come as QDateTime with a time zone (IANA zones as QTimeZone, UTC values in UTC);
// floating values are read in the server's local time zone. An all-day value is a date,
// shown as the start of that day in the local zone. The TZID rules are those of the calendar
// object: see MemoryCalendar.
//
// The setters store a date-time in the zone it carries: an IANA zone as TZID (with a
// VTIMEZONE for it in the object), UTC and fixed offsets as UTC. While the incidence is all-day
// a value at midnight is stored as a date; any other time makes it a timed value.
class Incidence
{
public:
    // A null incidence (isNull()).
    Incidence();
    Incidence(const Incidence &other);
    Incidence(Incidence &&other) noexcept;
    Incidence &operator=(const Incidence &other);
    Incidence &operator=(Incidence &&other) noexcept;
    ~Incidence();
    void swap(Incidence &other) noexcept
    {
        d.swap(other.d);
        s.swap(other.s);
    }

    bool isNull() const;
    IncidenceType type() const;
    QLatin1StringView mimeType() const;

    QString uid() const;
    void setUid(const QString &uid);
    QString summary() const;
    // An empty text removes the property; so for description and location.
    void setSummary(const QString &summary);
    QString description() const;
    void setDescription(const QString &description);
    QString location() const;
    void setLocation(const QString &location);
    QStringList categories() const;
    void setCategories(const QStringList &categories);

    // DTSTART; invalid when absent. setDtStart with an invalid value removes it.
    QDateTime dtStart() const;
    void setDtStart(const QDateTime &start);

    // Whether the incidence's dates are days rather than times (DTSTART, else DUE, is a date).
    bool allDay() const;
    // Turns the start, end and due values into dates or back into times at midnight in the
    // local zone. Each value keeps its date; an event's end keeps its last day.
    void setAllDay(bool allDay);

    // Non-standard properties, by their full name ("X-..."). An absent property reads as an
    // empty text. Names without the X- prefix are refused.
    QString customProperty(const QByteArray &name) const;
    void setCustomProperty(const QByteArray &name, const QString &value);
    void removeCustomProperty(const QByteArray &name);
    // Sets the property on every component of the object, the master and the overrides
    // stored with it, so that each occurrence of the series carries it. Copies nothing:
    // the value is kept beside a shared object until it is written (toPayload()), which
    // lets a reader tag many incidences it shares with a cache cheaply.
    void setSeriesCustomProperty(const QByteArray &name, const QString &value);

    // STATUS:CANCELLED: the incidence (or this occurrence, on an override) does not take place.
    bool isCancelled() const;

    // The bookkeeping that other calendar programs rely on to tell versions apart, all in UTC:
    // DTSTAMP, CREATED and LAST-MODIFIED (invalid when absent; an invalid value removes the
    // property), and SEQUENCE, the revision count of the scheduling data (0 when absent).
    QDateTime dtStamp() const;
    void setDtStamp(const QDateTime &stamp);
    QDateTime created() const;
    void setCreated(const QDateTime &created);
    QDateTime lastModified() const;
    void setLastModified(const QDateTime &lastModified);
    int sequence() const;
    void setSequence(int sequence);

    // Recurrence of the master: RRULE texts, RDATE and EXDATE values.
    bool recurs() const;
    QStringList recurrenceRules() const;
    // Replaces the RRULEs. Returns false (and changes nothing) when a rule does not parse.
    bool setRecurrenceRules(const QStringList &rules);
    QList<QDateTime> recurrenceDates() const;
    QList<QDateTime> exceptionDates() const;
    // Excludes the occurrence that starts at `start` (a date for an all-day series).
    void addExceptionDate(const QDateTime &start);

    // An override of one occurrence carries the start of the occurrence it replaces.
    bool hasRecurrenceId() const;
    QDateTime recurrenceId() const;
    // The overrides stored with this master, in the order of the calendar object.
    QList<Incidence> overrides() const;

    // Reads a calendar item payload: one iCalendar object holding the components of one UID
    // (the master first or anywhere, its RECURRENCE-ID overrides, the VTIMEZONEs they use), or
    // a bare VEVENT/VTODO/VJOURNAL. Returns a null incidence and sets errorText on failure.
    static Incidence fromPayload(const QByteArray &payload, QString *errorText = nullptr);
    // Writes the calendar object back (VERSION and PRODID added when missing, VTIMEZONEs that
    // no value uses any more dropped).
    QByteArray toPayload() const;

protected:
    explicit Incidence(IncidenceType type);
    explicit Incidence(IncidencePrivate *dd);

    QSharedDataPointer<IncidencePrivate> d;
    // What setSeriesCustomProperty() set (null until then).
    QSharedDataPointer<IncidenceSeriesProperties> s;

private:
    friend struct IncidenceAccess;
    void takeSeriesProperty(const QByteArray &name);
};
} // namespace Calendar

Q_DECLARE_SHARED(Calendar::Incidence)
