#pragma once

#include <QString>

namespace Desktop
{
// Installs the translator of a catalogue for the current locale. Catalogues are Qt
// translation files named <catalogue>_<language>.qm, looked up in the "locale" folder of
// the XDG data directories and next to the program. A missing catalogue leaves the
// source texts. Texts are marked with tr() / QCoreApplication::translate() as usual.
bool installTranslationCatalogue(const QString &catalogue);
} // namespace Desktop
