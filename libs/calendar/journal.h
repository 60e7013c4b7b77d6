#pragma once

#include "incidence.h"

namespace Calendar
{
// A VJOURNAL: a dated entry (its date is dtStart()).
class Journal : public Incidence
{
public:
    // A new journal entry with a fresh UID.
    Journal();
    // The same entry when `incidence` is a journal entry, else a null journal.
    explicit Journal(const Incidence &incidence);
};
} // namespace Calendar

Q_DECLARE_SHARED(Calendar::Journal)
