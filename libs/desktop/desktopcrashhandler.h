#pragma once

namespace Desktop
{
// Installs handlers for fatal signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) that write
// one line naming the application and the signal to standard error, then let the signal
// take its default course (core dump, exit status). Uses the application name set by
// AboutData::setApplicationData(), so call it after that. Does nothing in builds with
// AddressSanitizer, whose own reports are far more useful.
void installCrashHandler();
} // namespace Desktop
