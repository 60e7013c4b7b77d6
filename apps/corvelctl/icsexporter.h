#pragma once

#include "exporter.h"

namespace CorvelCtl
{
// A calendar as one .ics file: every event, to-do and journal entry of the collection in
// one VCALENDAR, each time zone definition once.
class IcsExporter : public Exporter
{
public:
    QString formatName() const override;
    QStringList contentMimeTypes() const override;
    ExportResult exportCollection(const Corvel::Collection &collection, QIODevice &out) override;
};
} // namespace CorvelCtl
