#pragma once

#include <QList>
#include <QString>

namespace Maildir
{
// Something in a Maildir tree that was left out, and why, for the status a user reads.
struct Problem
{
    QString path;
    QString message;

    bool operator==(const Problem &other) const = default;
};
using Problems = QList<Problem>;
} // namespace Maildir
