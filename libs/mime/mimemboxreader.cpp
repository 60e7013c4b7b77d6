#include "mimemboxreader.h"

#include "mimecutoff.h"

#include <QCoreApplication>
#include <QIODevice>

#include <cstring>

using namespace Qt::StringLiterals;

// GMime's parser can split mbox files too, but it splits at every line that starts with
// "From ", also inside a body where no empty line precedes it. A message wrongly cut in two is
// data loss for an importer, so the splitting is done here, line by line, with the stricter rule;
// each message is then handed to GMime whole.

namespace Mime
{
namespace
{
constexpr qsizetype BlockSize = 1024 * 1024;

bool isBlank(QByteArrayView line)
{
    return line == "\n" || line == "\r\n";
}

QByteArray chomped(QByteArrayView line)
{
    while (line.endsWith('\n') || line.endsWith('\r')) {
        line.chop(1);
    }
    return line.toByteArray();
}

// The empty line before a separator belongs to the mbox format, not to the message.
void dropFramingLine(QByteArray &data)
{
    if (data.endsWith("\r\n\r\n")) {
        data.chop(2);
    } else if (data.endsWith("\n\n")) {
        data.chop(1);
    }
}

// "From sender [weekday] month day time [zone] year": the asctime stamp of the classic format,
// allowing a zone before the year and trailing extras, as writers produce them.
constexpr auto sSeparatorPattern = R"(^From \S+\s+(?:(?:mon|tue|wed|thu|fri|sat|sun)[a-z]*,?\s+)?)"
                                   R"((?:jan|feb|mar|apr|may|jun|jul|aug|sep|oct|nov|dec)[a-z]*\s+\d{1,2},?\s+)"
                                   R"(\d{1,2}:\d{2}(?::\d{2})?(?:\s+\S+){0,2}?\s+\d{4}(?!\d))";
} // namespace

MboxReader::MboxReader(QIODevice *device)
    : mDevice(device)
    // Each reader compiles its own pattern: readers are used from worker threads.
    , mSeparatorPattern(QString::fromLatin1(sSeparatorPattern), QRegularExpression::CaseInsensitiveOption)
{
    if (mDevice && !mDevice->isSequential()) {
        mPosition = mDevice->pos();
    }
}

MboxReader::~MboxReader() = default;

MboxReader::Error MboxReader::error() const
{
    return mError;
}

qint64 MboxReader::errorOffset() const
{
    return mErrorOffset;
}

CutOff MboxReader::truncation() const
{
    return mTruncation;
}

QString MboxReader::errorString() const
{
    switch (mError) {
    case Error::NoError:
        return {};
    case Error::NotMbox:
        return QCoreApplication::translate("Mime::MboxReader", "Not an mbox file: no \"From \" line at offset %1")
            .arg(mErrorOffset);
    case Error::Truncated:
        return QCoreApplication::translate("Mime::MboxReader", "The mbox file ends inside the message at offset %1")
            .arg(mErrorOffset);
    case Error::ReadError:
        return QCoreApplication::translate("Mime::MboxReader", "Reading the mbox file failed at offset %1: %2")
            .arg(mErrorOffset)
            .arg(mDevice ? mDevice->errorString() : QString());
    }
    return {};
}

void MboxReader::fail(Error error, qint64 offset)
{
    mError = error;
    mErrorOffset = offset;
    mFinished = true;
}

bool MboxReader::readLine(QByteArrayView *line)
{
    while (true) {
        const qsizetype available = mBuffer.size() - mBufferPos;
        const char *start = mBuffer.constData() + mBufferPos;
        const void *newline = available > 0 ? memchr(start, '\n', size_t(available)) : nullptr;
        if (newline || (mDeviceAtEnd && available > 0)) {
            const qsizetype length = newline ? static_cast<const char *>(newline) - start + 1 : available;
            *line = QByteArrayView(start, length);
            mBufferPos += length;
            mPosition += length;
            return true;
        }
        if (mDeviceAtEnd) {
            return false;
        }
        // Keep the unfinished line and read the next block behind it.
        mBuffer.remove(0, mBufferPos);
        mBufferPos = 0;
        const qsizetype kept = mBuffer.size();
        mBuffer.resize(kept + BlockSize);
        const qint64 got = mDevice->read(mBuffer.data() + kept, BlockSize);
        mBuffer.resize(kept + qMax<qint64>(got, 0));
        if (got < 0) {
            fail(Error::ReadError, mPosition);
            return false;
        }
        if (got == 0) {
            // A pipe or socket may just have nothing yet; a file has nothing more.
            if (mDevice->isSequential() && mDevice->waitForReadyRead(30000)) {
                continue;
            }
            mDeviceAtEnd = true;
        }
    }
}

bool MboxReader::isSeparator(QByteArrayView line) const
{
    return line.startsWith("From ") && mSeparatorPattern.match(QString::fromLatin1(chomped(line))).hasMatch();
}

bool MboxReader::readNext(Entry *entry)
{
    if (mFinished) {
        return false;
    }
    if (!mDevice || !mDevice->isReadable()) {
        fail(Error::ReadError, mPosition);
        return false;
    }
    QByteArrayView line;
    if (!mStarted) {
        mStarted = true;
        // Blank lines in front of the first message are tolerated; anything else is not mbox.
        // The first "From " line is taken as it is: there is no earlier message to confuse.
        while (true) {
            const qint64 lineStart = mPosition;
            if (!readLine(&line)) {
                mFinished = true;
                return false;
            }
            if (isBlank(line)) {
                continue;
            }
            if (!line.startsWith("From ")) {
                fail(Error::NotMbox, lineStart);
                return false;
            }
            mCurrent = Entry{lineStart, chomped(line), {}};
            break;
        }
    }
    while (true) {
        const qint64 lineStart = mPosition;
        if (!readLine(&line)) {
            if (mError != Error::NoError) {
                return false;
            }
            mFinished = true;
            Entry last = std::move(mCurrent);
            // A writer ends every message with a line end and an empty line, but hand-made files
            // and small tools often leave out either or both, so a message that merely lacks
            // them is kept as it is and an import loses no mail. One that stops inside its
            // header block or its multipart body (or is nothing but empty lines) cannot be told
            // from a cut-off one: the rule of Mime::cutOff(), as for a message file of its own.
            const CutOff cut = last.data.trimmed().isEmpty() ? CutOff::Header : Mime::cutOff(last.data);
            if (cut == CutOff::Header || cut == CutOff::Multipart) {
                mTruncation = cut;
                fail(Error::Truncated, last.offset);
                return false;
            }
            last.unterminated = cut == CutOff::LastLine;
            dropFramingLine(last.data);
            *entry = std::move(last);
            return true;
        }
        if (mPreviousLineBlank && isSeparator(line)) {
            Entry done = std::move(mCurrent);
            dropFramingLine(done.data);
            mCurrent = Entry{lineStart, chomped(line), {}};
            mPreviousLineBlank = false;
            if (done.data.trimmed().isEmpty()) {
                continue; // a separator with nothing but empty lines after it: nothing to import
            }
            *entry = std::move(done);
            return true;
        }
        mCurrent.data.append(line);
        mPreviousLineBlank = isBlank(line);
    }
}
} // namespace Mime
