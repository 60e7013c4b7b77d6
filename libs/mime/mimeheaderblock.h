#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QExplicitlySharedDataPointer>
#include <QString>

#include <memory>

namespace Mime
{
class HeaderBlockPrivate;
class HeaderBlockReaderPrivate;

// The header fields of one mail, read from its header block alone. A listing of many mails
// needs only a few fields of each, and the message object that Message builds (address lists,
// message ids, the body's structure) costs about twice as much to build and to free.
//
// Each accessor gives exactly what Message's accessor of the same name gives for the same bytes.
// Copies are cheap and share the parsed headers; like Message, a block and its copies are used
// by one thread at a time.
class HeaderBlock
{
public:
    // A null block: no headers.
    HeaderBlock();
    HeaderBlock(const HeaderBlock &other);
    HeaderBlock(HeaderBlock &&other) noexcept;
    HeaderBlock &operator=(const HeaderBlock &other);
    HeaderBlock &operator=(HeaderBlock &&other) noexcept;
    ~HeaderBlock();

    bool isNull() const;

    // As Message::subject(), header() and date().
    QString subject() const;
    QString header(QByteArrayView name) const;
    QDateTime date() const;

private:
    friend class HeaderBlockReader;
    explicit HeaderBlock(HeaderBlockPrivate *d);

    QExplicitlySharedDataPointer<HeaderBlockPrivate> d;
};

// Reads the header blocks of mails one after another with one GMime parser, which is set up
// once instead of once per mail. Not thread-safe: one reader per thread.
class HeaderBlockReader
{
public:
    HeaderBlockReader();
    ~HeaderBlockReader();
    HeaderBlockReader(const HeaderBlockReader &) = delete;
    HeaderBlockReader &operator=(const HeaderBlockReader &) = delete;

    // Reads the header block of raw (a whole message or its header block, as
    // Message::fromBytes() takes it); the body is not looked at. Never fails.
    HeaderBlock read(QByteArrayView raw);

private:
    std::unique_ptr<HeaderBlockReaderPrivate> d;
};
} // namespace Mime
