#pragma once

#include <QStringList>

namespace CorvelCtl
{
// Exit statuses of corvelctl.
enum ExitStatus {
    Success = 0,
    // The command ran and failed: a wrong id, a wrong kind of collection, a store error,
    // an import that left broken records out.
    Failure = 1,
    // The command line itself is wrong.
    UsageError = 2,
};

// Runs the command line (arguments as QCoreApplication::arguments() gives them) and
// returns the exit status.
int run(const QStringList &arguments);
} // namespace CorvelCtl
