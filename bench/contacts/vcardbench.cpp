// Parse and write rates of the vCard converter on generated address books.
//
// Usage: contacts_vcardbench [cards] [rounds]  (defaults: 20000 cards, 5 rounds; best round)
// The store's importer needs at least 20,000 cards/s for parsing and storing together, so
// parsing alone should stay well above that.

#include <contacts/addressee.h>
#include <contacts/vcardconverter.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>

using namespace Qt::StringLiterals;
using Contacts::VCardConverter;

namespace
{
// A mix of what real address books hold: 3.0 cards with groups and escapes, 2.1 cards with
// quoted-printable, 4.0 cards with URIs, non-ASCII names, every tenth card with a photo.
QByteArray generate(int count)
{
    // Eight given and seven family names, stepped through side by side, so a pair comes back only
    // after 56 cards.
    static const char *given[] = {"Anna", "Jürgen", "Søren", "Zoë", "Mehmet", "Chloé", "Иван", "美咲"};
    static const char *family[] = {"Müller", "O'Brien", "van Dijk", "Nakamura", "Łukasiewicz", "Smith", "Ng"};
    // 1500 bytes become 2000 base64 characters, written below as one unfolded line.
    const QByteArray photo = QByteArray(1500, 'x').toBase64();
    QByteArray out;
    // A rough size per card, photos included, that keeps the buffer from growing again and again;
    // a wrong guess costs only time or memory.
    out.reserve(qsizetype(count) * 420);
    for (int i = 0; i < count; ++i) {
        const QByteArray g = given[i % 8];
        const QByteArray f = family[i % 7];
        const QByteArray n = QByteArray::number(i);
        // Each case opens a card and leaves it open, because the photo and the END line are added
        // after the switch for all three versions.
        switch (i % 3) {
        case 0:
            // The doubled backslashes put a single one into the card, so the parser meets an
            // escaped comma and an escaped line break. The item1 prefix ties the label to the
            // e-mail address.
            out += "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + g + " " + f + "\r\nN:" + f + ";" + g + ";;;\r\n" +
                "ORG:Example\\, Inc.;Sales\r\nitem1.EMAIL;TYPE=INTERNET,pref:" + g + "." + n +
                "@example.com\r\nitem1.X-ABLabel:work\r\nTEL;TYPE=WORK,VOICE:+49 30 " + n +
                "\r\nTEL;TYPE=CELL:+49 170 " + n + "\r\nADR;TYPE=HOME:;;Hauptstraße " + n +
                ";Berlin;;10115;Germany\r\nBDAY:1980-01-" + QByteArray::number(1 + i % 28) +
                "\r\nNOTE:Met at the fair\\, talked about\\nthe project.\r\nUID:uid-" + n + "\r\n";
            break;
        case 1:
            // The old style: bare types without TYPE=, a charset on each name and a
            // quoted-printable note. There "th=" at the end of a line joins with "at" on the next
            // to give "that", while =0D=0A is a real line break. The last soft break is followed
            // by an empty line, which ends the note before X-CUSTOM.
            out += "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8:" + f + ";" + g + "\r\nFN;CHARSET=UTF-8:" + g + " " +
                f + "\r\nTEL;HOME;VOICE:555-" + n + "\r\nEMAIL;PREF;INTERNET:" + n +
                "@example.org\r\nNOTE;ENCODING=QUOTED-PRINTABLE:Line one=0D=0ALine two with a long text th=\r\n"
                "at goes on=\r\n" +
                "\r\nX-CUSTOM:value " + n + "\r\n";
            break;
        case 2:
            out += "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:" + g + " " + f + "\r\nN:" + f + ";" + g +
                ";;;\r\nEMAIL;TYPE=home;PREF=1:" + n + "@example.net\r\nTEL;VALUE=uri;TYPE=cell:tel:+1-555-" + n +
                "\r\nCATEGORIES:friends,work\r\nBDAY:19850415\r\nURL:https://example.net/" + n + "\r\n";
            break;
        }
        // Ten and three share no factor, so the photos reach every version: card 0 is a 3.0 one,
        // card 10 a 2.1 one and card 20 a 4.0 one.
        if (i % 10 == 0) {
            out += "PHOTO;ENCODING=b;TYPE=JPEG:" + photo + "\r\n";
        }
        out += "END:VCARD\r\n";
    }
    return out;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // An argument that is no number reads as 0 and is raised to 1, so it gives a run with one card
    // and not the default.
    const int count = args.size() > 1 ? std::max(1, args[1].toInt()) : 20000;
    const int rounds = args.size() > 2 ? std::max(1, args[2].toInt()) : 5;
    QTextStream out(stdout);

    const QByteArray data = generate(count);
    const VCardConverter converter;
    double bestParse = 0;
    double bestWrite = 0;
    double bestBoth = 0;
    qsizetype written = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        const VCardConverter::ParseResult result = converter.parse(data);
        // At least 1 ns, because the rates below divide by it.
        const qint64 parseNs = std::max<qint64>(1, timer.nsecsElapsed());
        // A rate only means something when every card came through, so a lost card or a reported
        // error ends the run with exit code 1.
        if (result.addressees.size() != count || !result.errors.isEmpty()) {
            out << "parse returned " << result.addressees.size() << " cards and " << result.errors.size()
                << " errors for " << count << " cards\n";
            return 1;
        }
        timer.restart();
        // One card at a time, as the store writes payloads.
        written = 0;
        for (const Contacts::Addressee &addressee : result.addressees) {
            // Adding up the sizes uses each result and gives the output size printed at the end;
            // it restarts every round, so it covers one round.
            written += converter.createVCard(addressee).size();
        }
        const qint64 writeNs = std::max<qint64>(1, timer.nsecsElapsed());
        // Cards per second from nanoseconds: 20,000 cards in 500,000,000 ns are 40,000 cards/s.
        // The highest rate is kept, since other load on the machine can only slow a round down.
        bestParse = std::max(bestParse, count * 1e9 / double(parseNs));
        bestWrite = std::max(bestWrite, count * 1e9 / double(writeNs));
        // Taken from the two times of the same round. Combining bestParse with bestWrite could
        // join a fast parse and a fast write that never happened together.
        bestBoth = std::max(bestBoth, count * 1e9 / double(parseNs + writeNs));
    }
    out << "cards: " << count << " (" << data.size() / 1024 << " KiB in, " << written / 1024 << " KiB out), best of "
        << rounds << " rounds\n";
    out << "parse:           " << qRound64(bestParse) << " cards/s\n";
    out << "serialise (3.0): " << qRound64(bestWrite) << " cards/s\n";
    out << "parse+serialise: " << qRound64(bestBoth) << " cards/s (importer needs >= 20000)\n";
    return 0;
}
