#pragma once

#include "calendartypes.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace Calendar
{
// One calendar item cut out of an .ics file: the payload holds one UID (see
// Incidence::fromPayload).
struct IcsPayload
{
    QString uid;
    IncidenceType type = IncidenceType::Event;
    QByteArray payload;
    int line = 0; // where the item's first component begins (1-based)
};

// Something wrong with a part of the file. A warning left the item usable (a broken property
// was dropped, a UID made up); an error means the part was not imported.
struct IcsProblem
{
    enum class Severity { Warning, Error };
    Severity severity = Severity::Warning;
    int line = 0; // 1-based line of the component (or line) concerned
    QString message;
};

struct IcsSplitResult
{
    QList<IcsPayload> payloads;
    QList<IcsProblem> problems;
};

// Reading and writing whole .ics files for import and export.
class IcsFile
{
public:
    // Cuts a file (one or several VCALENDARs, or bare components) into one payload per UID:
    // the master with its RECURRENCE-ID overrides, the VTIMEZONEs they use and the calendar's
    // X-WR-TIMEZONE. Every component is kept whole, unknown properties included. Payloads come
    // in the order their UIDs first appear.
    static IcsSplitResult split(const QByteArray &data);

    // Joins payloads into one VCALENDAR (each VTIMEZONE once). Payloads that do not read are
    // left out.
    static QByteArray join(const QList<QByteArray> &payloads);
};
} // namespace Calendar
