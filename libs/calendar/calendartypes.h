#pragma once

#include <QObject>
#include <QString>

// Enumerations and content types shared by the calendar model.
namespace Calendar
{
Q_NAMESPACE

// The kind of an incidence. The values are stable: tools and the store report them as numbers.
enum class IncidenceType {
    Event = 0,
    Todo = 1,
    Journal = 2,
};
Q_ENUM_NS(IncidenceType)

// Whether an event blocks time (TRANSP).
enum class Transparency {
    Opaque,
    Transparent,
};
Q_ENUM_NS(Transparency)

// Store content types of the three kinds of calendar items. An item of one of these types holds
// a calendar payload (see Incidence::fromPayload).
inline constexpr QLatin1StringView EventMimeType{"application/x-corvel-event"};
inline constexpr QLatin1StringView TodoMimeType{"application/x-corvel-todo"};
inline constexpr QLatin1StringView JournalMimeType{"application/x-corvel-journal"};

// The content type of a kind of incidence.
QLatin1StringView mimeTypeForType(IncidenceType type);
} // namespace Calendar
