/*
 * Builds the text lines of a collection listing, while the caller's describe() chooses which
 * collections appear and what follows their id.
 */
#include "collectionlisting.h"

using namespace Qt::StringLiterals;

QStringList CollectionListing::lines(const Corvel::Collection::List &collections, const Describe &describe)
{
    QStringList lines;
    for (const Corvel::Collection &collection : collections) {
        if (collection.isVirtual()) {
            continue;
        }
        const std::optional<QString> description = describe(collection);
        if (!description) {
            continue;
        }
        // The description is appended after arg() has run, so a "%1" inside it stays as it is.
        QString line = u"%1 (id: %2)"_s.arg(collection.displayName(), QString::number(collection.id())) + *description;
        if (!collection.rights().testFlag(Corvel::Collection::Right::CanCreateItem)) {
            line += u" [read-only]"_s;
        }
        lines.append(line);
    }
    return lines;
}
