// The vCard reader on arbitrary bytes; every card it accepts is written out again in each
// version and read back, so that the writer meets whatever the reader let through.
#include <contacts/vcardconverter.h>

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    Contacts::VCardConverter converter;
    const Contacts::VCardConverter::ParseResult result = converter.parse(input);
    if (result.addressees.isEmpty())
        return 0;
    for (auto version : {Contacts::VCardConverter::Version::V2_1, Contacts::VCardConverter::Version::V3_0,
                         Contacts::VCardConverter::Version::V4_0}) {
        const QByteArray written = converter.createVCards(result.addressees, version);
        converter.parse(written);
    }
    return 0;
}
