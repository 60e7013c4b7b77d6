#include "corvelcontactsummary.h"

#include <contacts/addressee.h>

#include <QDataStream>
#include <QIODevice>

namespace Corvel
{
namespace
{
// The first byte of the stored form. A layout that changes gets a new one; a summary of
// another layout reads as none, and its contact is parsed instead.
constexpr quint8 Layout = 1;
constexpr QDataStream::Version StreamVersion = QDataStream::Qt_6_4;
} // namespace

ContactSummary ContactSummary::fromAddressee(const Contacts::Addressee &contact)
{
    ContactSummary summary;
    summary.realName = contact.realName();
    summary.organization = contact.organization();
    summary.emails = contact.emails();
    const QList<Contacts::PhoneNumber> numbers = contact.phoneNumbers();
    summary.phones.reserve(numbers.size());
    for (const Contacts::PhoneNumber &number : numbers) {
        summary.phones.append({number.number(), number.type()});
    }
    const QList<Contacts::Address> addresses = contact.addresses();
    summary.locations.reserve(addresses.size());
    for (const Contacts::Address &address : addresses) {
        summary.locations.append(
            {address.formatted(Contacts::Address::FormatStyle::SingleLineInternational), address.type()});
    }
    summary.birthday = contact.birthdayDate();
    return summary;
}

QByteArray ContactSummary::toBytes() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(StreamVersion);
    stream << Layout << realName << organization << emails << qint32(phones.size());
    for (const Phone &phone : phones) {
        stream << phone.number << qint32(phone.type.toInt());
    }
    stream << qint32(locations.size());
    for (const Location &location : locations) {
        stream << location.formatted << qint32(location.type.toInt());
    }
    // The Julian day: a null date stays null.
    stream << qint64(birthday.toJulianDay());
    return bytes;
}

std::optional<ContactSummary> ContactSummary::fromBytes(const QByteArray &bytes)
{
    QDataStream stream(bytes);
    stream.setVersion(StreamVersion);
    quint8 layout = 0;
    stream >> layout;
    if (layout != Layout) {
        return std::nullopt;
    }
    ContactSummary summary;
    qint32 count = 0;
    stream >> summary.realName >> summary.organization >> summary.emails >> count;
    // A count beyond what the bytes can hold is damage, not a reason to reserve memory.
    if (count < 0 || count > bytes.size()) {
        return std::nullopt;
    }
    for (qint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        Phone phone;
        qint32 type = 0;
        stream >> phone.number >> type;
        phone.type = Contacts::PhoneNumber::Type::fromInt(type);
        summary.phones.append(std::move(phone));
    }
    stream >> count;
    if (count < 0 || count > bytes.size()) {
        return std::nullopt;
    }
    for (qint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        Location location;
        qint32 type = 0;
        stream >> location.formatted >> type;
        location.type = Contacts::Address::Type::fromInt(type);
        summary.locations.append(std::move(location));
    }
    qint64 julianDay = 0;
    stream >> julianDay;
    if (stream.status() != QDataStream::Ok || !stream.atEnd()) {
        return std::nullopt;
    }
    summary.birthday = QDate::fromJulianDay(julianDay);
    return summary;
}
} // namespace Corvel
