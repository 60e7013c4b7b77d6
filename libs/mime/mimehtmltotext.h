#pragma once

#include <QString>
#include <QStringView>

namespace Mime
{
// Reduces HTML to its readable text: tags dropped, the contents of script, style, title and
// template elements dropped, comments dropped, character references decoded, white space
// collapsed as a browser does (kept inside <pre>), a line break for each block element.
//
// Made for indexing and quoting, not for rendering; it never fails and never looks back, so
// broken or hostile markup costs linear time.
QString htmlToText(QStringView html);
} // namespace Mime
