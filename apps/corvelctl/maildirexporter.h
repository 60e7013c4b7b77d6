#pragma once

#include "exporter.h"

namespace CorvelCtl
{
// A mail folder as a Maildir: each mail, byte for byte as stored, in a file of its own in
// cur/, its flags in the file name (":2,FS"). The Maildir is made when missing; mails go into
// an existing one beside those it holds, written in tmp/ and renamed into cur/, so that a mail
// program reading it meanwhile never sees half a mail.
class MaildirExporter
{
public:
    ExportResult exportCollection(const Corvel::Collection &collection, const QString &path);
};
} // namespace CorvelCtl
