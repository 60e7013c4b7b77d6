#pragma once

#include <QDate>
#include <QString>

namespace IsoDate
{
// Appends date.toString(Qt::ISODate) ("yyyy-MM-dd"), written directly for the years 0 to
// 9999: Qt's own goes through printf and the calendar, which a listing of thousands of
// dates feels.
void append(QString &text, int year, int month, int day);
void append(QString &text, QDate date);
// Appends the time of day as QTime::toString(Qt::ISODate) writes it ("hh:mm:ss").
void appendTime(QString &text, int hour, int minute, int second);
} // namespace IsoDate
