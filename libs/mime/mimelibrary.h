#pragma once

namespace Mime
{
// Initialises GMime once for the whole process. Thread-safe and cheap after the first call.
//
// Every entry point of this library calls it, so nobody has to; calling it early (on the main
// thread, before worker threads start parsing) only moves the one-time cost out of the first
// parse.
//
// Thread-safety of the library as a whole: after initialisation, any thread may parse, build and
// read messages. The GMime objects behind a Mime::Message are not thread-safe, and copies of a
// Message share them, so a message and its copies belong to one thread at a time (handing all of
// them to another thread is fine; Message::detached() gives a copy of its own to hand over).
// Plain values (Envelope, Mailbox, QString results) are free to cross threads.
void initialize();
} // namespace Mime
