#pragma once

#include "vcardproperty.h"

#include <QLatin1StringView>
#include <QStringList>

#include <span>

// TYPE parameters of properties that model them as flags (addresses, phone numbers):
// known values become flags, unknown ones are kept as written, and the preference travels
// both as the "pref" type of older versions and as PREF.
namespace Contacts::VCardTypes
{
template<typename Flag> struct TypeName
{
    Flag flag;
    QLatin1StringView name;
};

template<typename Flag, typename Flags>
void read(const VCardProperty &property, std::span<const TypeName<Flag>> names, Flag pref, Flags *type,
          QStringList *customTypes)
{
    for (const QString &value : property.types()) {
        bool known = false;
        for (const TypeName<Flag> &entry : names) {
            if (value == entry.name) {
                *type |= entry.flag;
                known = true;
                break;
            }
        }
        if (value == u"pref") {
            *type |= pref;
        } else if (!known) {
            customTypes->append(value);
        }
    }
    if (property.preference() > 0) {
        *type |= pref;
    }
}

// Writes the flags back; the TYPE list is rewritten only when it changed, so that a card
// read and written again keeps its parameters as they were.
template<typename Flag, typename Flags>
void write(VCardProperty &property, std::span<const TypeName<Flag>> names, Flag pref, Flags type,
           const QStringList &customTypes)
{
    QStringList types;
    for (const TypeName<Flag> &entry : names) {
        if (type.testFlag(entry.flag)) {
            types.append(entry.name);
        }
    }
    types += customTypes;
    QStringList sourceTypes = property.types();
    sourceTypes.removeAll(QStringLiteral("pref"));
    if (sourceTypes != types || property.types().contains(QStringLiteral("pref"))) {
        property.setTypes(types);
    }
    if (!type.testFlag(pref)) {
        property.setPreference(0);
    } else if (property.preference() == 0) {
        property.setPreference(1);
    }
}
} // namespace Contacts::VCardTypes
