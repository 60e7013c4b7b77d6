#pragma once

// Running the calendar tools against the real store of the test's XDG_DATA_HOME.

#include <tooltestutils.h>

#include <calendar/calendartypes.h>

namespace CalendarToolTest
{
using namespace ToolTest;

// Stores raw payload bytes as an item of that content type.
inline Corvel::Item storePayload(const QByteArray &payload, const Corvel::Collection &collection,
                                 QLatin1StringView mimeType = Calendar::EventMimeType)
{
    return ToolTest::storePayload(payload, collection, QString(mimeType));
}

// One VCALENDAR around components written with LF line ends.
inline QByteArray calendarObject(const QByteArray &components)
{
    QByteArray text = "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//test//EN\n" + components + "END:VCALENDAR\n";
    return text.replace("\n", "\r\n");
}
} // namespace CalendarToolTest

// A test main that fixes the time zone before Qt first reads it: every expected text is in
// Europe/Berlin.
#define CALENDAR_TOOL_TEST_MAIN(TestClass)                                                                             \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        qputenv("TZ", "Europe/Berlin");                                                                                \
        QCoreApplication app(argc, argv);                                                                              \
        TestClass test;                                                                                                \
        return QTest::qExec(&test, argc, argv);                                                                        \
    }
