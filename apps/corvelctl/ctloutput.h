#pragma once

#include <QTextStream>

namespace CorvelCtl
{
// The program's standard output and error, as UTF-8 text.
QTextStream &out();
QTextStream &err();

// Writes "corvelctl: <text>" to standard error.
void printError(const QString &text);
} // namespace CorvelCtl
