#pragma once

// Internal to the store library: the content types of the records the store indexes and of
// its default collections.

#include <QString>

namespace Corvel::MimeTypes
{
QString contact();
QString contactGroup();
QString event();
QString todo();
QString journal();
QString message();

bool isIncidence(const QString &mimeType);
} // namespace Corvel::MimeTypes
