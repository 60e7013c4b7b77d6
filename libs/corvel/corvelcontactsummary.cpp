#include "corvelcontactsummary.h"

#include <contacts/addressee.h>

#include <QtEndian>

namespace Corvel
{
namespace
{
// The first byte of the stored form. A layout that changes gets a new one; a summary of
// another layout reads as none, and its contact is parsed instead.
//
// The layout: texts as a 32-bit count of UTF-16 units and the units, lists as a 32-bit count
// and their entries, type flags as 32 bits, the birthday as its 64-bit Julian day; all
// little-endian. A listing decodes thousands of these per call, so it is a copy per text
// rather than a general-purpose stream.
constexpr quint8 Layout = 2;

class Writer
{
public:
    void byte(quint8 value) { mBytes.append(char(value)); }
    void number(quint32 value)
    {
        const quint32 le = qToLittleEndian(value);
        mBytes.append(reinterpret_cast<const char *>(&le), sizeof le);
    }
    void number64(qint64 value)
    {
        const qint64 le = qToLittleEndian(value);
        mBytes.append(reinterpret_cast<const char *>(&le), sizeof le);
    }
    void text(const QString &value)
    {
        number(quint32(value.size()));
        const qsizetype at = mBytes.size();
        mBytes.resize(at + value.size() * 2);
        qToLittleEndian<char16_t>(value.utf16(), value.size(), mBytes.data() + at);
    }
    QByteArray take() { return std::move(mBytes); }

private:
    QByteArray mBytes;
};

// Reads what Writer wrote; any read past the end marks the whole as damaged. Texts and lists
// are read into existing ones, so that decoding one summary after another into the same
// object reuses their memory.
class Reader
{
public:
    explicit Reader(QByteArrayView bytes)
        : mData(bytes.data())
        , mLeft(bytes.size())
    { }

    bool ok() const { return mOk; }
    bool atEnd() const { return mLeft == 0; }

    quint8 byte()
    {
        if (!take(1)) {
            return 0;
        }
        return quint8(mData[-1]);
    }
    quint32 number()
    {
        if (!take(4)) {
            return 0;
        }
        return qFromLittleEndian<quint32>(mData - 4);
    }
    qint64 number64()
    {
        if (!take(8)) {
            return 0;
        }
        return qFromLittleEndian<qint64>(mData - 8);
    }
    void text(QString &into)
    {
        const quint32 units = number();
        if (!mOk || units > quint64(mLeft) / 2) {
            mOk = false;
            into.clear();
            return;
        }
        // Keeps the buffer when it is large enough and not shared.
        into.resize(qsizetype(units));
        qFromLittleEndian<char16_t>(mData, units, into.data());
        take(qsizetype(units) * 2);
    }
    // A count of entries that take at least `minimum` bytes each: one larger than the rest
    // of the bytes could hold is damage, not a reason to make room.
    quint32 count(qsizetype minimum)
    {
        const quint32 n = number();
        if (mOk && quint64(n) * quint64(minimum) > quint64(mLeft)) {
            mOk = false;
        }
        return mOk ? n : 0;
    }

private:
    bool take(qsizetype n)
    {
        if (!mOk || mLeft < n) {
            mOk = false;
            return false;
        }
        mData += n;
        mLeft -= n;
        return true;
    }

    const char *mData;
    qsizetype mLeft;
    bool mOk = true;
};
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
    Writer out;
    out.byte(Layout);
    out.text(realName);
    out.text(organization);
    out.number(quint32(emails.size()));
    for (const QString &email : emails) {
        out.text(email);
    }
    out.number(quint32(phones.size()));
    for (const Phone &phone : phones) {
        out.text(phone.number);
        out.number(quint32(phone.type.toInt()));
    }
    out.number(quint32(locations.size()));
    for (const Location &location : locations) {
        out.text(location.formatted);
        out.number(quint32(location.type.toInt()));
    }
    // The Julian day: a null date stays null.
    out.number64(birthday.toJulianDay());
    return out.take();
}

std::optional<ContactSummary> ContactSummary::fromBytes(const QByteArray &bytes)
{
    ContactSummary summary;
    if (!readBytes(bytes, summary)) {
        return std::nullopt;
    }
    return summary;
}

bool ContactSummary::readBytes(QByteArrayView bytes, ContactSummary &into)
{
    Reader in(bytes);
    if (in.byte() != Layout) {
        return false;
    }
    in.text(into.realName);
    in.text(into.organization);
    into.emails.resize(in.count(4));
    for (qsizetype i = 0; i < into.emails.size() && in.ok(); ++i) {
        in.text(into.emails[i]);
    }
    into.phones.resize(in.count(8));
    for (qsizetype i = 0; i < into.phones.size() && in.ok(); ++i) {
        Phone &phone = into.phones[i];
        in.text(phone.number);
        phone.type = Contacts::PhoneNumber::Type::fromInt(int(in.number()));
    }
    into.locations.resize(in.count(8));
    for (qsizetype i = 0; i < into.locations.size() && in.ok(); ++i) {
        Location &location = into.locations[i];
        in.text(location.formatted);
        location.type = Contacts::Address::Type::fromInt(int(in.number()));
    }
    into.birthday = QDate::fromJulianDay(in.number64());
    return in.ok() && in.atEnd();
}
} // namespace Corvel
