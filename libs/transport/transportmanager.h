#pragma once

#include "transport.h"

#include <QString>

namespace Transports
{
// The user's outgoing mail transports, kept in one file of the configuration directory
// (fileName()). Nothing is cached: every call reads the file again, so that programs that
// share it see each other's changes. Every change locks the file, re-reads it, applies
// itself and replaces the file atomically, so two writers never lose each other's work.
// Ids are never reused: the file remembers the next free one, and createTransport() takes
// it even when the transport is never added.
//
// Passwords are not kept here; see TransportPasswordJob.
class TransportManager
{
public:
    static TransportManager *self();

    // $XDG_CONFIG_HOME/corvel/transports.json
    static QString fileName();

    // In the order they were added. Empty when there are none or the file cannot be read
    // (errorString() tells which).
    Transport::List transports() const;
    // The transport with this id; when there is none and takeDefault is true, the default
    // transport; else an invalid transport.
    Transport transportById(Transport::Id id, bool takeDefault = true) const;
    // 0 when there is no default transport.
    Transport::Id defaultTransportId() const;

    // A new transport with a fresh id, not yet added; invalid when the file cannot be
    // changed.
    Transport createTransport();
    // Changes the transport's name until no added transport (other than itself) has it:
    // "Name", then "Name (2)", "Name (3)", ...
    void forceUniqueName(Transport &transport) const;
    // Adds a transport made by createTransport(), its name made unique against what the
    // file holds at that moment, and with makeDefault also makes it the default one, in
    // the same change. False when the file cannot be written or the transport is not a
    // new one of createTransport().
    bool addTransport(Transport &transport, bool makeDefault = false);
    // Writes the settings of an added transport. False when it is not added or the file
    // cannot be written.
    bool save(const Transport &transport);
    // False when there is no transport of that id or the file cannot be written.
    bool setDefaultTransport(Transport::Id id);

    // Why the last call failed; empty after one that succeeded.
    QString errorString() const;

private:
    TransportManager() = default;

    mutable QString mError;
};
} // namespace Transports
