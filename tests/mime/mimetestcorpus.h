#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

// The shared mail corpus lives beside the source tree; tests read it in place.
namespace MimeTestCorpus
{
// The mail corpus folder, or an empty string when this checkout has none.
inline QString mailDir()
{
    const QByteArray source = qgetenv("CORVEL_SOURCE_DIR");
    if (source.isEmpty()) {
        return {};
    }
    const QDir dir(QString::fromLocal8Bit(source) + QLatin1String("/../shared/corpora/mail"));
    return dir.exists() ? dir.absolutePath() : QString();
}

inline QByteArray read(const QString &relativePath)
{
    QFile file(mailDir() + QLatin1Char('/') + relativePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}
} // namespace MimeTestCorpus

#define MIME_REQUIRE_CORPUS()                                                                                          \
    do {                                                                                                               \
        if (MimeTestCorpus::mailDir().isEmpty()) {                                                                     \
            QSKIP("No mail corpus at $CORVEL_SOURCE_DIR/../shared/corpora/mail");                                      \
        }                                                                                                              \
    } while (false)
