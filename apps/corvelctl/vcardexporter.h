#pragma once

#include "exporter.h"

namespace CorvelCtl
{
// The contacts of an address book as one vCard stream, each card as it is stored.
class VCardExporter : public Exporter
{
public:
    QString formatName() const override;
    QStringList contentMimeTypes() const override;
    ExportResult exportCollection(const Corvel::Collection &collection, QIODevice &out) override;
};
} // namespace CorvelCtl
