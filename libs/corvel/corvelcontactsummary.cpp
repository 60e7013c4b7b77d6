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

// Reads what Writer wrote; any read past the end marks the whole as damaged.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes)
        : mData(bytes.constData())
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
    QString text()
    {
        const quint32 units = number();
        if (!mOk || units > quint64(mLeft) / 2) {
            mOk = false;
            return QString();
        }
        QString value(qsizetype(units), Qt::Uninitialized);
        qFromLittleEndian<char16_t>(mData, units, value.data());
        take(qsizetype(units) * 2);
        return value;
    }
    // A count of entries that take at least `minimum` bytes each: one larger than the rest
    // of the bytes could hold is damage, not a reason to reserve memory.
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
    Reader in(bytes);
    if (in.byte() != Layout) {
        return std::nullopt;
    }
    ContactSummary summary;
    summary.realName = in.text();
    summary.organization = in.text();
    const quint32 emails = in.count(4);
    summary.emails.reserve(emails);
    for (quint32 i = 0; i < emails && in.ok(); ++i) {
        summary.emails.append(in.text());
    }
    const quint32 phones = in.count(8);
    summary.phones.reserve(phones);
    for (quint32 i = 0; i < phones && in.ok(); ++i) {
        QString number = in.text();
        summary.phones.append({std::move(number), Contacts::PhoneNumber::Type::fromInt(int(in.number()))});
    }
    const quint32 locations = in.count(8);
    summary.locations.reserve(locations);
    for (quint32 i = 0; i < locations && in.ok(); ++i) {
        QString formatted = in.text();
        summary.locations.append({std::move(formatted), Contacts::Address::Type::fromInt(int(in.number()))});
    }
    summary.birthday = QDate::fromJulianDay(in.number64());
    if (!in.ok() || !in.atEnd()) {
        return std::nullopt;
    }
    return summary;
}
} // namespace Corvel
