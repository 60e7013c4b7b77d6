/*
 * Supplies the defaults that importers share: files are matched by suffix, folders are refused
 * unless a subclass overrides that, and the outcomes of a store job are added to the counts of an
 * import result.
 */
#include "importer.h"

#include <QFileInfo>

namespace CorvelCtl
{
Importer::~Importer() = default;

bool Importer::acceptsFile(const QFileInfo &file) const
{
    // suffix() is the part after the last dot, so "Old.Mail.VCF" is looked up as "vcf".
    return fileSuffixes().contains(file.suffix().toLower());
}

bool Importer::acceptsFolder(const QFileInfo &) const
{
    return false;
}

void countOutcomes(const QList<Corvel::ItemCreateJob::Outcome> &outcomes, ImportResult &result)
{
    for (const Corvel::ItemCreateJob::Outcome outcome : outcomes) {
        switch (outcome) {
        case Corvel::ItemCreateJob::Outcome::Created:
            ++result.imported;
            break;
        case Corvel::ItemCreateJob::Outcome::Skipped:
            ++result.skipped;
            break;
        case Corvel::ItemCreateJob::Outcome::Updated:
            ++result.updated;
            break;
        }
    }
}
} // namespace CorvelCtl
