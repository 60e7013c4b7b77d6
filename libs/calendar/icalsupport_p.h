#pragma once

// Internal glue between libical's C API and Qt. Not installed, not part of the public API.

#include <QByteArray>
#include <QLoggingCategory>
#include <QSet>
#include <QString>

#include <libical/ical.h>

Q_DECLARE_LOGGING_CATEGORY(lcCalendar)

namespace Calendar::Internal
{
// Makes libical's errors non-fatal (once per process) and clears its error state for the
// lifetime of the guard. libical keeps one error state per thread and, in some builds, aborts
// on errors; a parse error in user data must never end the process, and a stale error from
// an earlier call must not be mistaken for a new one.
class IcalErrorGuard
{
public:
    IcalErrorGuard();
    ~IcalErrorGuard();
    Q_DISABLE_COPY_MOVE(IcalErrorGuard)
};

// Takes a string that libical allocated for the caller (the *_r functions) and frees it.
QByteArray takeIcalString(char *text);

inline QString fromIcal(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// The X- name of a property, upper-cased (libical keeps it as written).
QByteArray xPropertyName(const icalproperty *property);

// The first X- property of that name (case-insensitive), or null.
icalproperty *findXProperty(icalcomponent *component, const QByteArray &name);

// The TZID parameter of a property, or an empty array.
QByteArray tzidParameter(icalproperty *property);

// Removes every X-LIC-ERROR property that libical's parser left in the component and its
// children, and returns their texts (in document order).
QStringList takeParseErrors(icalcomponent *component);

// Every TZID that the component's values (and its children's, VTIMEZONEs aside) refer to.
void collectTzids(icalcomponent *component, QSet<QByteArray> &tzids);

// Serialises a component (CRLF line ends, folded).
QByteArray componentText(icalcomponent *component);
} // namespace Calendar::Internal
