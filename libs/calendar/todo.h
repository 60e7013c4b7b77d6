#pragma once

#include "incidence.h"

namespace Calendar
{
// A VTODO.
class Todo : public Incidence
{
public:
    // A new to-do with a fresh UID, no start and no due date.
    Todo();
    // The same to-do when `incidence` is one, else a null to-do.
    explicit Todo(const Incidence &incidence);

    bool hasStartDate() const;

    // The due date-time of the first occurrence (DUE, or DTSTART plus DURATION); invalid when
    // there is none. setDtDue with an invalid value removes it.
    bool hasDueDate() const;
    QDateTime dtDue() const;
    void setDtDue(const QDateTime &due);

    // 1 (highest) to 9 (lowest); 0 is undefined and removes the property.
    int priority() const;
    void setPriority(int priority);

    // Completed when STATUS is COMPLETED or a COMPLETED time is set. Completing sets both and
    // 100 percent; reopening clears them.
    bool isCompleted() const;
    void setCompleted(bool completed);
    QDateTime completed() const;

    // 0 to 100.
    int percentComplete() const;
    void setPercentComplete(int percent);

    // Not completed and due before `now`; an all-day to-do is overdue from the day after its
    // due date (in the local zone).
    bool isOverdue(const QDateTime &now = QDateTime::currentDateTime()) const;
};
} // namespace Calendar

Q_DECLARE_SHARED(Calendar::Todo)
