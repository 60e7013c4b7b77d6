#pragma once

#include <QString>
#include <QStringView>

namespace Mime
{
// Reduces HTML to its readable text, parsed by libxml2's HTML parser (which repairs broken
// markup and decodes character references): the head, scripts, style sheets, templates and
// comments dropped, white space collapsed as a browser does (kept inside <pre>), a line break
// for each block element, an empty line around paragraphs.
//
// Made for indexing and quoting, not for rendering; it never fails, never fetches anything,
// and broken or hostile markup (deep nesting included) costs linear time. Thread-safe.
QString htmlToText(QStringView html);
} // namespace Mime
