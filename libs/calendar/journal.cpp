/*
 * Makes journal entries, testing for null before reading the type of the incidence given.
 */
#include "journal.h"

namespace Calendar
{
Journal::Journal()
    : Incidence(IncidenceType::Journal)
{ }

Journal::Journal(const Incidence &incidence)
    : Incidence(!incidence.isNull() && incidence.type() == IncidenceType::Journal ? incidence : Incidence())
{ }
} // namespace Calendar
