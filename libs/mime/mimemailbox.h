#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace Mime
{
// One address of an address header: a display name and an e-mail address, both decoded.
//
// The address is empty when the header held text but no readable address (a bare group such
// as "undisclosed-recipients:;"); the name then holds that text.
struct Mailbox
{
    QString name;
    QString address;

    bool isEmpty() const { return name.isEmpty() && address.isEmpty(); }

    // The name, or the address when there is no name.
    QString displayName() const;
    // "Name <address>"; the name in double quotes when it holds characters that would break an
    // address list apart; only the address without a name, only the name without an address.
    QString prettyAddress() const;

    // Parses an address list as people type it or as headers carry it ("Ann <ann@example.org>,
    // bob@example.org"); encoded words are decoded, blank entries dropped.
    static QList<Mailbox> listFromString(QStringView text);

    friend bool operator==(const Mailbox &, const Mailbox &) = default;
};

// The pretty forms of the mailboxes joined with ", ".
QString prettyAddresses(const QList<Mailbox> &mailboxes);
} // namespace Mime

Q_DECLARE_TYPEINFO(Mime::Mailbox, Q_RELOCATABLE_TYPE);
