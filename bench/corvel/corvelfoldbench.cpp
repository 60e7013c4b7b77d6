// Search folding figures: time of foldForSearch over long texts of characters that give the
// normalizer work (compatibility forms, marks to order), at two lengths each, so that the
// growth shows, beside the same texts folded in one piece. A long run of marks is cut into
// runs of 30 in either case (in one piece, the normalizer orders it in time by the square of
// its length: 1.7 s for 40,000 marks, 4.3 s for 80,000), so it has no one-piece figure.
//
// corvelfold_bench [units]   (default 100000)
// corvelfold_bench --file F   folds the file's bytes read as UTF-8, whole and in halves

#include <corvel/private/corvelsearchtext_p.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace
{
double msToFold(const QString &text, qsizetype pieceLength)
{
    QElapsedTimer timer;
    timer.start();
    const QString folded = Corvel::foldForSearch(text, pieceLength);
    const double ms = timer.nsecsElapsed() / 1e6;
    // Keeps the call from being dropped.
    return folded.isEmpty() ? -ms : ms;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc > 2 && QByteArray(argv[1]) == "--file") {
        QFile file(QString::fromLocal8Bit(argv[2]));
        if (!file.open(QIODevice::ReadOnly)) {
            return 1;
        }
        const QString text = QString::fromUtf8(file.readAll());
        for (const qsizetype length : {text.size() / 4, text.size() / 2, text.size()}) {
            out << "file, first " << length
                << " units: " << msToFold(text.first(length), Corvel::DefaultFoldPieceLength) << " ms\n";
            out.flush();
        }
        return 0;
    }
    const int units = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    struct Input
    {
        const char *label;
        QString unit;
    };
    const QList<Input> inputs = {
        {"U+3300", u"\u3300"_s},
        {"1/2 (U+00BD)", u"\u00BD"_s},
        {"fi ligature (U+FB01)", u"\uFB01"_s},
        {"e + acute + dot below", u"e\u0301\u0323"_s},
        {"one letter, then marks (acute, dot below)", u"\u0301\u0323"_s},
    };
    for (const Input &input : inputs) {
        for (const int times : {units, 2 * units}) {
            QString text = input.unit.repeated(times);
            if (input.unit.startsWith(u'\u0301')) {
                text.prepend(u'o');
            }
            out << input.label << " x " << times << ": " << msToFold(text, Corvel::DefaultFoldPieceLength)
                << " ms in pieces";
            if (!input.unit.startsWith(u'\u0301')) {
                out << ", " << msToFold(text, text.size() + 1) << " ms whole";
            }
            out << '\n';
            out.flush();
        }
    }
    return 0;
}
