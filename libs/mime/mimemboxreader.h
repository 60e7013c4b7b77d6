#pragma once

#include "mimecutoff.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QRegularExpression>
#include <QString>

class QIODevice;

namespace Mime
{
// Splits an mbox file into its messages, one at a time, without holding the file in memory.
//
// A message starts at a "From " line that begins the file or follows an empty line and looks
// like a separator ("From sender weekday month day time year"). A "From " line inside a body
// that follows no empty line, or that is escaped as ">From ", or that reads like prose ("From
// time to time") never splits a message. The data of a message is kept as stored: the empty
// line that the format puts before the next separator is removed, ">From " escapes are not
// undone (whether a line was escaped by the writer or written so by the sender cannot be told).
//
// The last message of a file is kept unless it is cut off (Mime::cutOff(): the file ends
// inside its header block or its multipart body), even when the file stops without the
// framing empty line or in the middle of the message's last line; in the latter case its data
// ends as the file does (no line end is added) and Entry::unterminated is set, so that a
// caller can warn that it may be cut off. A file whose last message is cut off (or that ends
// right after its "From " line) yields the messages before it; readNext() then returns false
// with Truncated, the offset of that message's "From " line and truncation() saying where it
// stops.
class MboxReader
{
    Q_GADGET
public:
    enum class Error {
        NoError,
        NotMbox, // the data does not start with a "From " line
        Truncated, // the last message is cut off (see truncation()) and left out
        ReadError, // the device failed or is not readable
    };
    Q_ENUM(Error)

    struct Entry
    {
        qint64 offset = -1; // where the "From " line starts in the device
        QByteArray separator; // the "From " line without its line end
        QByteArray data; // the message
        // Only ever set on the file's last message: the file ends in the middle of its last
        // line, without a line end. The message is complete as far as can be told, but may
        // have been cut off.
        bool unterminated = false;
    };

    // Reads from the device's current position; the device stays the caller's. A sequential
    // device (a pipe) is waited for when it has nothing to read yet.
    explicit MboxReader(QIODevice *device);
    ~MboxReader();
    Q_DISABLE_COPY_MOVE(MboxReader)

    // The next message; false at the end of the data or on an error (see error()).
    bool readNext(Entry *entry);

    Error error() const;
    // The offset that error() is about (the broken message's "From " line), or -1.
    qint64 errorOffset() const;
    // With Truncated: where the last message stops (Header or Multipart); else None.
    CutOff truncation() const;
    QString errorString() const;

private:
    bool readLine(QByteArrayView *line);
    bool isSeparator(QByteArrayView line) const;
    void fail(Error error, qint64 offset);

    QIODevice *mDevice;
    QRegularExpression mSeparatorPattern;
    // Read ahead in large blocks: lines are cut out of it without copying.
    QByteArray mBuffer;
    qsizetype mBufferPos = 0;
    bool mDeviceAtEnd = false;
    qint64 mPosition = 0;
    bool mStarted = false;
    bool mFinished = false;
    bool mPreviousLineBlank = false;
    Entry mCurrent;
    Error mError = Error::NoError;
    qint64 mErrorOffset = -1;
    CutOff mTruncation = CutOff::None;
};
} // namespace Mime
