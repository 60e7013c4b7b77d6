#pragma once

#include <QString>

// Texts whose wording follows a count. The tool marks the English plural with %n for the
// translation system, tr("... %n days", nullptr, count), so that every catalogue gives the
// plural forms of its own language. Without a catalogue (English) Qt hands back the source,
// which only knows the plural: countedText() then picks English's singular form.
//
//     CountedText::choose(tr("No birthday in the next %n days", nullptr, days),
//                         "No birthday in the next %n days", "No birthday in the next day", days);
namespace CountedText
{
// translated: what tr() gave for pluralSource and count. pluralSource and singularSource are
// the English forms (%n stands for the count in either).
QString choose(const QString &translated, const char *pluralSource, const char *singularSource, int count);
} // namespace CountedText
