/*
 * Runs the corvelctl commands. run() looks up the first word in sCommands and hands the words
 * after it to that entry's function, whose return value is the exit status; "collection" and
 * "resource" pick an action by one more word in the same way. A command describes its options to a
 * QCommandLineParser, lets parseCommand() deal with --help and bad syntax, checks the values, and
 * then works on the store. Results go to out() and complaints to printError() or err(), so the two
 * stay apart.
 */
#include "ctlcommands.h"

#include "ctloutput.h"
#include "ctlstore.h"
#include "exporter.h"
#include "formatregistry.h"
#include "importer.h"
#include "maildirexporter.h"

#include <corvel/corvelagentmanager.h>
#include <corvel/corvelcollectioncreatejob.h>
#include <corvel/corvelcollectionfetchjob.h>
#include <corvel/corvelfileindex.h>
#include <corvel/corvelresourceactivity.h>
#include <corvel/corvelstore.h>
#include <fileresources/resourcekind.h>
#include <fileresources/resourcescanner.h>

#include <calendar/calendartypes.h>
#include <contacts/addressee.h>
#include <contacts/contactgroup.h>
#include <mime/mimemessage.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <optional>

using namespace Qt::StringLiterals;

namespace CorvelCtl
{
namespace
{
// --- command-line plumbing -----------------------------------------------------------------

// The parser's help text with the usage line naming the command ("corvelctl import
// [options] <path>..."), since QCommandLineParser only knows the program.
QString helpText(const QCommandLineParser &parser, const QString &command)
{
    QString text = parser.helpText();
    // Both positions guard the replacement. The word "[options]" may also stand further down in a
    // description, so it counts only within the first line, and when either search gives -1 the
    // text stays as it is.
    const qsizetype lineEnd = text.indexOf(u'\n');
    const qsizetype options = text.indexOf(u"[options]"_s);
    if (options >= 0 && options < lineEnd) {
        // Replaces all that stands before "[options]". With "Usage: corvelctl [options] <path>..."
        // the position is 17, so the first 17 characters go and the line becomes "Usage: corvelctl
        // import [options] <path>...".
        text.replace(0, options, u"Usage: corvelctl %1 "_s.arg(command));
    }
    return text;
}

// Parses a sub-command's arguments (the words after the command). Returns the exit status
// when the command is done already (--help shown, or a usage error reported), else nothing.
std::optional<int> parseCommand(QCommandLineParser &parser, const QString &command, const QStringList &arguments)
{
    // The help option has to be added before parse(), which would otherwise report --help as an
    // unknown option.
    const QCommandLineOption help = parser.addHelpOption();
    // QCommandLineParser takes the first word for the program's name and skips it, so one is put
    // in front; without it the command's first real argument would be lost. parse() reports an
    // error by returning false, where process() would end the program itself and the exit status
    // would not be ours to choose.
    if (!parser.parse(QStringList{u"corvelctl"_s} + arguments)) {
        printError(u"%1: %2 (see \"corvelctl %1 --help\")"_s.arg(command, parser.errorText()));
        return UsageError;
    }
    // Reached only when the whole line could be parsed, so an unknown option beside --help is
    // still a usage error.
    if (parser.isSet(help)) {
        const QString text = helpText(parser, command);
        out() << text << (text.endsWith(u'\n') ? "" : "\n");
        out().flush();
        return Success;
    }
    return std::nullopt;
}

// Prints the complaint with a pointer to the command's help and gives back the status, so that a
// command can end with "return usageError(...)". For "import" and "no file to import" it prints:
// import: no file to import (see "corvelctl import --help").
int usageError(const QString &command, const QString &text)
{
    // Both texts go into one arg() call, which fills all places in a single pass. With chained
    // calls a "%1" typed by the user and quoted in the text would be taken for a place to fill.
    printError(u"%1: %2 (see \"corvelctl %1 --help\")"_s.arg(command, text));
    return UsageError;
}

// parseCommand() for a command that takes options only: a positional argument is a usage error.
std::optional<int> parseCommandWithoutArguments(QCommandLineParser &parser, const QString &command,
                                                const QStringList &arguments)
{
    // Asks whether there is a status, not what it is: after --help the status is Success, and the
    // command must stop all the same.
    if (const auto done = parseCommand(parser, command, arguments)) {
        return done;
    }
    if (!parser.positionalArguments().isEmpty()) {
        // Names the first extra word only; the rest are not looked at.
        return usageError(command, u"unexpected argument \"%1\""_s.arg(parser.positionalArguments().constFirst()));
    }
    return std::nullopt;
}

// Reads a required collection id option; prints the usage error when it is missing or bad.
std::optional<Corvel::Collection::Id> requiredId(const QCommandLineParser &parser, const QCommandLineOption &option,
                                                 const QString &command)
{
    // The message uses the option's first name, so the same code serves --parent and --collection.
    const QString name = option.names().constFirst();
    if (!parser.isSet(option)) {
        usageError(command, u"--%1 is required"_s.arg(name));
        return std::nullopt;
    }
    const std::optional<Corvel::Collection::Id> id = parseCollectionId(parser.value(option));
    // An empty result covers both a missing and a malformed id, and the message is out by then.
    // Callers just return UsageError and print nothing more.
    if (!id) {
        usageError(command, u"--%1 must be a collection id (a number), not \"%2\""_s.arg(name, parser.value(option)));
    }
    return id;
}

// Opens the store and prints the reason when that fails, so a caller has only to return Failure.
// Commands call it after their options are checked: a mistyped option is reported without the
// store being opened.
bool openStore()
{
    QString error;
    if (!Corvel::Store::open(&error)) {
        printError(u"cannot open the store %1: %2"_s.arg(Corvel::Store::databasePath(), error));
        return false;
    }
    return true;
}

// --- the commands --------------------------------------------------------------------------

QString statusWord(int status)
{
    // The switch has no default on purpose of the fall-through below: a status outside the four
    // cases is printed as its bare number, so the column in the resource list still holds
    // something.
    switch (status) {
    case Corvel::AgentInstance::Idle:
        return u"idle"_s;
    case Corvel::AgentInstance::Running:
        return u"running"_s;
    case Corvel::AgentInstance::Broken:
        return u"broken"_s;
    case Corvel::AgentInstance::NotConfigured:
        return u"not-configured"_s;
    }
    return QString::number(status);
}

int resourcesCommand(const QStringList &arguments)
{
    const QString command = u"resources"_s;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Lists the store's resources, one per line, tab-separated: identifier, name, type, "
        "status (idle, running, broken, not-configured), online or offline, status message."_s);
    if (const auto done = parseCommandWithoutArguments(parser, command, arguments)) {
        return *done;
    }
    if (!openStore()) {
        return Failure;
    }
    Corvel::AgentManager *manager = Corvel::AgentManager::self();
    // The whole list is taken before anything is printed, so an error found below leaves standard
    // output empty.
    const Corvel::AgentInstance::List instances = manager->instances();
    // instances() has no error result of its own. An empty list is a failure only when the manager
    // also has an error text; without one the store simply has no resources, and the command
    // prints nothing and succeeds.
    if (instances.isEmpty() && !manager->lastErrorText().isEmpty()) {
        printError(u"cannot read the resources: %1"_s.arg(manager->lastErrorText()));
        return Failure;
    }
    for (const Corvel::AgentInstance &instance : instances) {
        // The manager may list agents of other sorts too. What does not name "Resource" among its
        // type's capabilities is passed over without a word.
        if (!instance.type().capabilities().contains(u"Resource"_s)) {
            continue;
        }
        out() << instance.identifier() << '\t' << instance.name() << '\t' << instance.type().name() << '\t'
              << statusWord(instance.status()) << '\t' << (instance.isOnline() ? "online" : "offline") << '\t'
              << instance.statusMessage() << '\n';
    }
    out().flush();
    return Success;
}

int collectionsCommand(const QStringList &arguments)
{
    const QString command = u"collections"_s;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Lists every collection, one per line, tab-separated: id, path from the resource's top "
        "folder (names joined with \"/\"), content MIME types (joined with \",\"), and rw when "
        "clients may create items in it, else ro."_s);
    if (const auto done = parseCommandWithoutArguments(parser, command, arguments)) {
        return *done;
    }
    if (!openStore()) {
        return Failure;
    }
    Corvel::Collection::List collections;
    auto *job = new Corvel::CollectionFetchJob(Corvel::Collection::root(), Corvel::CollectionFetchJob::Recursive);
    // The callback copies the list out of the job into a local variable; the code after it works
    // on that copy and does not touch the job again.
    const JobOutcome outcome =
        waitForJob(job, [&](Corvel::CollectionFetchJob *fetch) { collections = fetch->collections(); });
    if (!outcome.ok()) {
        printError(u"cannot read the collections: %1"_s.arg(outcome.errorText));
        return Failure;
    }
    // An index by id, so that each step up to a parent is a lookup and not a search through the
    // list. The output below walks the list instead, which keeps the order of the fetch; a QHash
    // has no order to rely on.
    QHash<Corvel::Collection::Id, Corvel::Collection> byId;
    for (const Corvel::Collection &collection : std::as_const(collections)) {
        byId.insert(collection.id(), collection);
    }
    for (const Corvel::Collection &collection : std::as_const(collections)) {
        QStringList path{collection.name()};
        // The fetch returns whole chains up to the top folders; the bound guards against a
        // damaged tree that loops.
        Corvel::Collection::Id parent = collection.parentCollection().id();
        // Climbs from parent to parent and puts each name in front. Take "Work" (12) in "Lists"
        // (5) in the top folder "Home" (2), whose parent id is 0: the path grows from Work to
        // Lists/Work to Home/Lists/Work and the loop ends at 0. With three collections it takes at
        // most three steps. A parent that is not in the list ends the path there.
        for (qsizetype depth = 0; parent > 0 && byId.contains(parent) && depth < byId.size(); ++depth) {
            // The non-const operator[] would insert an empty entry for an unknown id; the
            // contains() in the loop condition rules that out, and so the reference stays valid
            // while it is used.
            const Corvel::Collection &above = byId[parent];
            path.prepend(above.name());
            parent = above.parentCollection().id();
        }
        // The right to create items alone decides the word. A collection whose items may be
        // changed but that takes no new ones is shown as ro.
        const bool writable = collection.rights().testFlag(Corvel::Collection::Right::CanCreateItem);
        out() << collection.id() << '\t' << path.join(u'/') << '\t' << collection.contentMimeTypes().join(u',') << '\t'
              << (writable ? "rw" : "ro") << '\n';
    }
    out().flush();
    return Success;
}

// Translates the word given to --type into the MIME types of the new collection. The comparison is
// exact, so "Mail" or "contact" gives nothing, and the caller reports the usage error.
std::optional<QStringList> contentTypesOf(const QString &kind)
{
    if (kind == u"contacts") {
        // An address book holds both single contacts and contact groups, so both types are needed
        // for it to take either.
        return QStringList{Contacts::Addressee::mimeType(), Contacts::ContactGroup::mimeType()};
    }
    if (kind == u"calendar") {
        return QStringList{Calendar::EventMimeType, Calendar::TodoMimeType, Calendar::JournalMimeType};
    }
    if (kind == u"mail") {
        // Mail folders may hold folders of their own.
        return QStringList{u"message/rfc822"_s, Corvel::Collection::mimeType()};
    }
    return std::nullopt;
}

int collectionCreateCommand(const QStringList &arguments)
{
    const QString command = u"collection create"_s;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Creates a collection below --parent and prints its id. A top folder (--parent 0) "
        "names its resource with --resource."_s);
    const QCommandLineOption parentOption(u"parent"_s, u"The parent collection (0: a top folder)."_s, u"id"_s);
    const QCommandLineOption nameOption(u"name"_s, u"The new collection's name."_s, u"name"_s);
    const QCommandLineOption typeOption(u"type"_s, u"What it holds: contacts, calendar or mail."_s, u"type"_s);
    const QCommandLineOption readOnlyOption(u"read-only"_s, u"Clients may only read it (corvelctl still imports)."_s);
    const QCommandLineOption resourceOption(u"resource"_s, u"The resource of a top folder."_s, u"identifier"_s);
    parser.addOptions({parentOption, nameOption, typeOption, readOnlyOption, resourceOption});
    // From here to openStore() the arguments are checked without the store. A new check that needs
    // no stored data belongs in this stretch, so that wrong usage is reported first.
    if (const auto done = parseCommandWithoutArguments(parser, command, arguments)) {
        return *done;
    }
    const std::optional<Corvel::Collection::Id> parentId = requiredId(parser, parentOption, command);
    if (!parentId) {
        return UsageError;
    }
    // An option that was not given has an empty value, and a name of blanks becomes empty by
    // trimming, so one test covers both. The trimmed name is also the one stored.
    const QString name = parser.value(nameOption).trimmed();
    if (name.isEmpty()) {
        return usageError(command, u"--name is required and must not be empty"_s);
    }
    // Asked apart from the check of the word, so that a missing --type gets its own message and
    // not a complaint about an empty word.
    if (!parser.isSet(typeOption)) {
        return usageError(command, u"--type is required (contacts, calendar or mail)"_s);
    }
    const std::optional<QStringList> types = contentTypesOf(parser.value(typeOption));
    if (!types) {
        return usageError(command,
                          u"--type must be contacts, calendar or mail, not \"%1\""_s.arg(parser.value(typeOption)));
    }
    // Below another collection --resource may be left out. At the top there is no parent
    // collection to go by, so the resource must be named.
    if (*parentId == 0 && !parser.isSet(resourceOption)) {
        return usageError(command, u"a top folder (--parent 0) needs --resource"_s);
    }
    if (!openStore()) {
        return Failure;
    }
    Corvel::Collection parent = Corvel::Collection::root();
    // Id 0 stands for the root, which is not fetched. Any other parent has to exist, and fetching
    // it first gives a plain message before a create job is started.
    if (*parentId != 0) {
        QString error;
        const std::optional<Corvel::Collection> found = fetchCollection(*parentId, &error);
        if (!found) {
            printError(error);
            return Failure;
        }
        parent = *found;
    }

    Corvel::Collection collection;
    collection.setName(name);
    collection.setParentCollection(parent);
    collection.setContentMimeTypes(*types);
    collection.setRights(parser.isSet(readOnlyOption)
                             ? Corvel::Collection::Rights(Corvel::Collection::Right::ReadOnly)
                             : Corvel::Collection::Rights(Corvel::Collection::Right::AllRights));
    if (parser.isSet(resourceOption)) {
        collection.setResource(parser.value(resourceOption));
    }
    auto *job = new Corvel::CollectionCreateJob(collection);
    // Tells the job to disregard collection rights. Those rights are meant for clients: as the
    // help of --read-only says, corvelctl still imports into a collection that clients may only
    // read.
    job->setIgnoreCollectionRights(true);
    // The callback replaces the local collection with the one the job hands back. The id printed
    // at the end comes from there; the object built above was never given one.
    const JobOutcome outcome =
        waitForJob(job, [&](Corvel::CollectionCreateJob *create) { collection = create->collection(); });
    if (!outcome.ok()) {
        printError(u"cannot create collection \"%1\": %2"_s.arg(name, outcome.errorText));
        return Failure;
    }
    // The id stands alone on its line, so a script can take the output and use it as the
    // --collection of an import.
    out() << collection.id() << Qt::endl;
    return Success;
}

int collectionCommand(const QStringList &arguments)
{
    // value(0) gives an empty string when no word follows the command, where at(0) would require
    // one. The empty action is then handled together with the help options.
    const QString action = arguments.value(0);
    if (action == u"create") {
        // Drops the action word, so that the action's own parser sees nothing but its options.
        return collectionCreateCommand(arguments.mid(1));
    }
    if (action.isEmpty() || action == u"--help" || action == u"-h" || action == u"-?") {
        out() << "Usage: corvelctl collection <action> [options]\n\n"
                 "Actions:\n"
                 "  create    Creates a collection (see \"corvelctl collection create --help\").\n";
        out().flush();
        // The same text serves two cases. Asked for with --help it is a success; shown because the
        // action is missing it is a usage error, which a script can tell by the status.
        return action.isEmpty() ? UsageError : Success;
    }
    return usageError(u"collection"_s, u"unknown action \"%1\""_s.arg(action));
}

// --- folder resources ------------------------------------------------------------------------

// Prints what a scan did; the exit status of the command.
int reportScan(const QString &identifier, const FileResources::ScanReport &report)
{
    // Two ways to go wrong: a failed scan has an error text, a broken resource a status message.
    // Both end here, before any counts are printed.
    if (report.failed) {
        printError(u"cannot read resource %1 into the store: %2"_s.arg(identifier, report.errorText));
        return Failure;
    }
    if (report.broken) {
        printError(u"resource %1 is broken: %2"_s.arg(identifier, report.statusMessage));
        return Failure;
    }
    // With 3 files added, 1 removed and 2 that could not be read, the line for vdir_1 holds the
    // identifier, a tab and "3 added, 0 changed, 1 removed, 2 left out".
    out() << identifier << '\t' << report.added << " added, " << report.changed << " changed, " << report.removed
          << " removed, " << report.problems.size() << " left out\n";
    // Flushed before the problems are written, so that the counts come first when both streams end
    // up on one terminal.
    out().flush();
    // Files that were left out are named but do not change the exit status. This differs from the
    // import command, where one reported problem is enough for Failure.
    for (const QString &problem : report.problems) {
        err() << "corvelctl: " << identifier << ": " << problem << '\n';
    }
    err().flush();
    return Success;
}

// A new identifier for a resource of the kind: the kind and the first free number.
QString newResourceIdentifier(const QString &kind)
{
    // Holds the identifiers of all agent instances, not just those of this kind, so the candidate
    // cannot match any listed one.
    QSet<QString> taken;
    for (const Corvel::AgentInstance &instance : Corvel::AgentManager::self()->instances()) {
        taken.insert(instance.identifier());
    }
    // Needs no upper bound: the set is finite, so a free number turns up after at most one try
    // more than it has entries. With vdir_1 and vdir_3 taken the result is vdir_2, so the number
    // of a removed resource can come back.
    for (int n = 1;; ++n) {
        const QString candidate = u"%1_%2"_s.arg(kind).arg(n);
        if (!taken.contains(candidate)) {
            return candidate;
        }
    }
}

int resourceAddCommand(const QStringList &arguments)
{
    const QString command = u"resource add"_s;
    // Taken from the registry, so the help text and the error message name the kinds that are
    // registered in this build.
    const QStringList kinds = FileResources::KindRegistry::identifiers();
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Adds a resource over a folder that other programs keep too (a sync program, say), reads its files into "
        "the store and prints the new resource's identifier. Kinds: %1. Changes made through the store go to the "
        "files; the files are never removed with the resource."_s.arg(kinds.join(u", "_s)));
    parser.addPositionalArgument(u"kind"_s, u"The kind of folder."_s);
    parser.addPositionalArgument(u"path"_s, u"The folder."_s);
    const QCommandLineOption nameOption(u"name"_s, u"The resource's name (default: the folder's name)."_s, u"name"_s);
    const QCommandLineOption readOnlyOption(u"read-only"_s, u"Only read the files: no change reaches them."_s);
    parser.addOptions({nameOption, readOnlyOption});
    if (const auto done = parseCommand(parser, command, arguments)) {
        return *done;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 2) {
        return usageError(command, u"needs a kind and a folder"_s);
    }
    const QString kindName = positional.at(0);
    const std::shared_ptr<const FileResources::ResourceKind> kind = FileResources::KindRegistry::find(kindName);
    if (!kind) {
        // The word "maildir" gets its own answer when the registry lacks it: the command line is
        // right and the build cannot serve it, hence Failure and not UsageError.
        if (kindName == u"maildir") {
            printError(u"resource add: the kind \"maildir\" is not available in this build"_s);
            return Failure;
        }
        return usageError(command, u"unknown kind \"%1\" (kinds: %2)"_s.arg(kindName, kinds.join(u", "_s)));
    }
    const QFileInfo folder(positional.at(1));
    // Checked before the store is opened, so a mistyped path leaves no resource behind.
    if (!folder.isDir()) {
        printError(u"resource add: %1 is no folder"_s.arg(positional.at(1)));
        return Failure;
    }
    if (!openStore()) {
        return Failure;
    }
    Corvel::FolderResource resource;
    resource.kind = kind->identifier();
    // The stored path is absolute, since later commands may run in another working directory.
    // Cleaning it makes different spellings equal for the comparison below: "/data/./Cards/" and
    // "/data/Cards" both become "/data/Cards".
    resource.path = QDir::cleanPath(folder.absoluteFilePath());
    resource.readOnly = parser.isSet(readOnlyOption);
    resource.name = parser.value(nameOption).trimmed();
    if (resource.name.isEmpty()) {
        // Works on the cleaned path because QFileInfo gives an empty file name for a path that
        // ends in a slash. "/data/Cards/" was cleaned to "/data/Cards", which gives the name
        // "Cards".
        resource.name = QFileInfo(resource.path).fileName();
    }
    for (const Corvel::FolderResource &known : Corvel::FileIndex::resources()) {
        // Path and kind together make a duplicate. The same folder may be added once more under
        // another kind.
        if (known.path == resource.path && known.kind == resource.kind) {
            printError(u"resource add: %1 is resource %2 already"_s.arg(resource.path, known.identifier));
            return Failure;
        }
    }
    // The number is chosen after the store has been opened, because it depends on the instances
    // known there.
    resource.identifier = newResourceIdentifier(resource.kind);
    QString error;
    if (!Corvel::FileIndex::addResource(resource, kind->typeName(), kind->itemMimeTypes(), &error)) {
        printError(u"cannot add the resource: %1"_s.arg(error));
        return Failure;
    }
    // The resource is in the store by now and stays there even when this first scan fails. The
    // command then returns Failure, and the files can be read later with "resource sync" rather
    // than by adding the folder again.
    return reportScan(resource.identifier, FileResources::ResourceScanner::scan(resource));
}

// The folder resource a command names; prints why when there is none.
std::optional<Corvel::FolderResource> namedResource(const QCommandLineParser &parser, const QString &command)
{
    if (parser.positionalArguments().size() != 1) {
        usageError(command, u"needs one resource identifier"_s);
        return std::nullopt;
    }
    // Opens the store for its callers, which need no openStore() of their own.
    if (!openStore()) {
        return std::nullopt;
    }
    const QString identifier = parser.positionalArguments().constFirst();
    QString error;
    std::optional<Corvel::FolderResource> resource = Corvel::FileIndex::resource(identifier, &error);
    if (!resource) {
        // An empty result has two meanings. With an error text the lookup itself went wrong, and
        // that text is shown; without one the index has no such folder resource, and the user is
        // sent to the list.
        printError(error.isEmpty()
                       ? u"%1: no folder resource \"%2\" (see \"corvelctl resources\")"_s.arg(command, identifier)
                       : u"%1: %2"_s.arg(command, error));
    }
    return resource;
}

int resourceRemoveCommand(const QStringList &arguments)
{
    const QString command = u"resource remove"_s;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Removes a folder resource with its collections from the store. Its files stay as they are."_s);
    parser.addPositionalArgument(u"id"_s, u"The resource's identifier."_s);
    if (const auto done = parseCommand(parser, command, arguments)) {
        return *done;
    }
    const std::optional<Corvel::FolderResource> resource = namedResource(parser, command);
    if (!resource) {
        return Failure;
    }
    QString error;
    if (!Corvel::FileIndex::removeResource(resource->identifier, &error)) {
        printError(u"cannot remove resource %1: %2"_s.arg(resource->identifier, error));
        return Failure;
    }
    // Prints nothing on success; the exit status is the answer.
    return Success;
}

int resourceSyncCommand(const QStringList &arguments)
{
    const QString command = u"resource sync"_s;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Reads what changed in a folder resource's files into the store now and prints the counts; files that "
        "cannot be read are named on standard error."_s);
    parser.addPositionalArgument(u"id"_s, u"The resource's identifier."_s);
    if (const auto done = parseCommand(parser, command, arguments)) {
        return *done;
    }
    const std::optional<Corvel::FolderResource> resource = namedResource(parser, command);
    if (!resource) {
        return Failure;
    }
    // The same scan and report as after "resource add", so the output of both commands has one
    // form.
    return reportScan(resource->identifier, FileResources::ResourceScanner::scan(*resource));
}

int resourceCommand(const QStringList &arguments)
{
    // Works like collectionCommand(): the first word picks the action, the words after it go on,
    // and a missing action shows the help but counts as wrong usage.
    const QString action = arguments.value(0);
    if (action == u"add") {
        return resourceAddCommand(arguments.mid(1));
    }
    if (action == u"remove") {
        return resourceRemoveCommand(arguments.mid(1));
    }
    if (action == u"sync") {
        return resourceSyncCommand(arguments.mid(1));
    }
    if (action.isEmpty() || action == u"--help" || action == u"-h" || action == u"-?") {
        out() << "Usage: corvelctl resource <action> [options]\n\n"
                 "Actions:\n"
                 "  add       Adds a resource over a folder (see \"corvelctl resource add --help\").\n"
                 "  remove    Removes a folder resource; its files stay.\n"
                 "  sync      Reads what changed in a folder resource's files.\n";
        out().flush();
        return action.isEmpty() ? UsageError : Success;
    }
    return usageError(u"resource"_s, u"unknown action \"%1\""_s.arg(action));
}

// Joins the suffixes of the importers in their order, for the help text and for the message about
// a file nobody takes. Suffixes vcf and ics become ".vcf, .ics".
QString knownSuffixes(const std::vector<std::unique_ptr<Importer>> &importers)
{
    QStringList suffixes;
    for (const auto &importer : importers) {
        for (const QString &suffix : importer->fileSuffixes()) {
            suffixes.append(u"."_s + suffix);
        }
    }
    return suffixes.join(u", "_s);
}

// The counts of an import, for the summary lines: "3 imported, 2 skipped, 0 failed". Updated
// and skipped records are named only when there are any.
QString importCounts(const ImportResult &result)
{
    // The imported and failed counts are there even when they are 0. With 3 imported, 0 updated, 2
    // skipped and 0 failed the text is "3 imported, 2 skipped (already stored), 0 failed".
    QStringList parts{QCoreApplication::translate("CorvelCtl", "%1 imported").arg(result.imported)};
    if (result.updated > 0) {
        parts.append(QCoreApplication::translate("CorvelCtl", "%1 updated").arg(result.updated));
    }
    if (result.skipped > 0) {
        parts.append(QCoreApplication::translate("CorvelCtl", "%1 skipped (already stored)").arg(result.skipped));
    }
    parts.append(QCoreApplication::translate("CorvelCtl", "%1 failed").arg(result.failed));
    return parts.join(u", "_s);
}

// Matches the word exactly. It is not asked about a missing option: the parser's default value
// "skip" arrives here then, so an empty result means that the user typed something else.
std::optional<Importer::DuplicatePolicy> duplicatePolicyOf(const QString &word)
{
    if (word == u"skip") {
        return Importer::DuplicatePolicy::Skip;
    }
    if (word == u"keep") {
        return Importer::DuplicatePolicy::Keep;
    }
    if (word == u"update") {
        return Importer::DuplicatePolicy::Update;
    }
    return std::nullopt;
}

int importCommand(const QStringList &arguments)
{
    const QString command = u"import"_s;
    // Made before the arguments are parsed because the help text lists their formats and suffixes.
    // This vector owns the importers, and the plain pointers collected in chosen below are good
    // only as long as it lives.
    const std::vector<std::unique_ptr<Importer>> importers = createImporters();
    QStringList formats;
    for (const auto &importer : importers) {
        formats.append(importer->formatName());
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Imports files into a collection (formats: %1; files: %2). Prints the counts per file. "
        "A broken record is reported with its file and line and left out; the good ones are "
        "still imported, and the exit status is then 1; a mail that its file cuts off inside its "
        "header block or multipart body (an .eml file, or the last mail of an mbox file) is such a "
        "record. So it is after a warning about a record that was imported as it came (a mail cut "
        "off in its last line, a property dropped)."_s.arg(formats.join(u", "_s), knownSuffixes(importers)));
    const QCommandLineOption collectionOption(u"collection"_s, u"The target collection."_s, u"id"_s);
    const QCommandLineOption duplicatesOption(
        u"duplicates"_s,
        u"What to do with a record the collection holds already (a mail with the same Message-ID, "
        "a card or calendar entry with the same UID): skip it when the stored copy is the same, "
        "byte for byte (the default; a changed one is stored beside it), keep it (store it again), "
        "or update (the stored copy gets the file's content). Records without such an identifier "
        "are always stored. An import that was stopped half-way can so be run again."_s,
        u"skip|keep|update"_s, u"skip"_s);
    parser.addOptions({collectionOption, duplicatesOption});
    parser.addPositionalArgument(u"path"_s, u"Files or folders to import."_s, u"<path>..."_s);
    if (const auto done = parseCommand(parser, command, arguments)) {
        return *done;
    }
    const std::optional<Corvel::Collection::Id> id = requiredId(parser, collectionOption, command);
    if (!id) {
        return UsageError;
    }
    const std::optional<Importer::DuplicatePolicy> duplicates = duplicatePolicyOf(parser.value(duplicatesOption));
    if (!duplicates) {
        return usageError(
            command, u"--duplicates must be skip, keep or update, not \"%1\""_s.arg(parser.value(duplicatesOption)));
    }
    const QStringList paths = parser.positionalArguments();
    if (paths.isEmpty()) {
        return usageError(command, u"no file to import"_s);
    }
    // Every importer gets the policy, since it is not known yet which of them the paths will need.
    for (const auto &importer : importers) {
        importer->setDuplicatePolicy(*duplicates);
    }
    if (!openStore()) {
        return Failure;
    }
    QString error;
    const std::optional<Corvel::Collection> collection = fetchCollection(*id, &error);
    if (!collection) {
        printError(error);
        return Failure;
    }
    // A virtual collection shows what a search found and has no items of its own, so it is refused
    // before the paths are looked at.
    if (collection->isVirtual()) {
        printError(u"collection %1 is virtual (a search); nothing can be imported into it"_s.arg(
            describeCollection(*collection)));
        return Failure;
    }

    // Every path is checked before anything is imported, so that a typo in the last one
    // does not leave the first ones imported.
    QList<Importer *> chosen;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (!info.exists()) {
            printError(u"%1: no such file or folder"_s.arg(path));
            return Failure;
        }
        Importer *found = nullptr;
        for (const auto &importer : importers) {
            // The first importer that accepts the path gets it, so the order in createImporters()
            // decides when two would take the same file. Folders and files are asked about
            // separately.
            if (info.isDir() ? importer->acceptsFolder(info) : importer->acceptsFile(info)) {
                found = importer.get();
                break;
            }
        }
        if (!found) {
            printError(u"%1: not a file corvelctl can import (known: %2)"_s.arg(path, knownSuffixes(importers)));
            return Failure;
        }
        // An importer that can read the file is not enough, its data must also fit the collection:
        // a calendar file is refused for a mail folder.
        if (!holdsAnyOf(*collection, found->contentMimeTypes())) {
            printError(u"%1: collection %2 does not hold %3 data (it needs %4; the collection holds %5)"_s.arg(
                path, describeCollection(*collection), found->formatName(), found->contentMimeTypes().join(u", "_s),
                collection->contentMimeTypes().join(u", "_s)));
            return Failure;
        }
        // One entry for each path, in the same order, since a path without an importer has left
        // the function above. The import loop relies on this when it uses one index for both
        // lists.
        chosen.append(found);
    }

    // Other programs (the server's resource status) see the collection's resource running
    // for as long as the import lasts.
    QStringList names;
    for (const QString &path : paths) {
        names.append(QFileInfo(path).fileName());
    }
    // Must be a named variable: it lives to the end of the function and so spans all imports,
    // while a temporary would be gone before the first one. For cards/old.vcf and new.vcf its text
    // is "Importing old.vcf, new.vcf".
    const Corvel::ResourceActivity activity(collection->resource(), u"Importing %1"_s.arg(names.join(u", "_s)));
    ImportResult total;
    // A path with broken records does not stop the loop; the paths after it are still imported,
    // and the problems are added up for the exit status.
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const ImportResult result = chosen.at(i)->import(paths.at(i), *collection);
        for (const ImportProblem &problem : result.problems) {
            if (problem.line > 0) {
                printError(u"%1:%2: %3"_s.arg(problem.path, QString::number(problem.line), problem.message));
            } else {
                printError(u"%1: %2"_s.arg(problem.path, problem.message));
            }
        }
        // Qt::endl flushes, so in a long import the counts of a file can be seen as soon as it is
        // done.
        out() << paths.at(i) << ": " << importCounts(result) << Qt::endl;
        total.imported += result.imported;
        total.updated += result.updated;
        total.skipped += result.skipped;
        total.failed += result.failed;
        total.problems += result.problems;
    }
    // For a single path the total would only repeat the line above.
    if (paths.size() > 1) {
        out() << QCoreApplication::translate("CorvelCtl", "total: %1").arg(importCounts(total)) << Qt::endl;
    }
    // The problems decide, not the failed count. A record that was imported with a warning adds a
    // problem while failed stays 0, and the status is still Failure.
    return total.problems.isEmpty() ? Success : Failure;
}

int exportMaildir(const Corvel::Collection &collection, const QString &path)
{
    const QString mailType = QString::fromLatin1(Mime::Message::mimeType());
    // A Maildir can hold nothing but mails, so the collection's types are checked here; the choice
    // among the exporters further down is not used on this way.
    if (!collection.contentMimeTypes().contains(mailType)) {
        printError(u"collection %1 is no mail folder (it holds %2); --maildir exports mail only"_s.arg(
            describeCollection(collection), collection.contentMimeTypes().join(u", "_s)));
        return Failure;
    }
    // The parser lets an empty value through, as in --maildir "", so it is caught here before the
    // exporter is given a path.
    if (path.isEmpty()) {
        return usageError(u"export"_s, u"--maildir needs a folder"_s);
    }
    MaildirExporter exporter;
    const ExportResult result = exporter.exportCollection(collection, path);
    if (!result.ok) {
        printError(u"cannot export collection %1: %2"_s.arg(describeCollection(collection), result.errorText));
        return Failure;
    }
    // The count may go to standard output here because the mails went into the folder. An export
    // to standard output prints no count, which would end up in the data.
    out() << path << ": " << QCoreApplication::translate("CorvelCtl", "%1 exported").arg(result.exported) << Qt::endl;
    return Success;
}

int exportCommand(const QStringList &arguments)
{
    const QString command = u"export"_s;
    // Made first because the help text names their formats. The vector owns them and has to
    // outlive the plain pointer that is chosen below.
    const std::vector<std::unique_ptr<Exporter>> exporters = createExporters();
    QStringList formats;
    for (const auto &exporter : exporters) {
        formats.append(exporter->formatName());
    }
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Writes the items of a collection to standard output, in the format of what it holds "
        "(formats: %1). An address book gives its contacts as vCards, each as stored. A mail folder gives "
        "an mbox file (mboxrd: a line starting with \"From \" after any '>' gets one more '>'), each mail's "
        "flags in its Status and X-Status headers; with --maildir the mails go into a Maildir instead, "
        "byte for byte as stored, their flags in the file names."_s.arg(formats.join(u", "_s)));
    const QCommandLineOption collectionOption(u"collection"_s, u"The collection to export."_s, u"id"_s);
    const QCommandLineOption maildirOption(
        u"maildir"_s, u"Writes the mails of a mail folder into this Maildir (made when missing)."_s, u"folder"_s);
    parser.addOptions({collectionOption, maildirOption});
    if (const auto done = parseCommandWithoutArguments(parser, command, arguments)) {
        return *done;
    }
    const std::optional<Corvel::Collection::Id> id = requiredId(parser, collectionOption, command);
    if (!id) {
        return UsageError;
    }
    if (!openStore()) {
        return Failure;
    }
    QString error;
    const std::optional<Corvel::Collection> collection = fetchCollection(*id, &error);
    if (!collection) {
        printError(error);
        return Failure;
    }
    // Branches off before an exporter is looked for, since MaildirExporter writes to a folder and
    // the others to an open device.
    if (parser.isSet(maildirOption)) {
        return exportMaildir(*collection, parser.value(maildirOption));
    }
    Exporter *exporter = nullptr;
    // One exporter serves the whole collection: the first in the order of createExporters() that
    // shares a content type with it. Items it does not write are counted as skipped and reported
    // at the end.
    for (const auto &candidate : exporters) {
        if (holdsAnyOf(*collection, candidate->contentMimeTypes())) {
            exporter = candidate.get();
            break;
        }
    }
    if (!exporter) {
        printError(u"collection %1 holds nothing corvelctl can export (it holds %2; formats: %3)"_s.arg(
            describeCollection(*collection), collection->contentMimeTypes().join(u", "_s), formats.join(u", "_s)));
        return Failure;
    }
    // out() and the QFile below buffer separately but write to the same stream. Text still waiting
    // in out() could otherwise land behind or between the exported data.
    out().flush();
    QFile output;
    // Opens the existing stdout handle, not a file by name. A QFile opened this way does not own
    // the handle, so close() flushes it and leaves stdout open.
    if (!output.open(stdout, QIODevice::WriteOnly)) {
        printError(u"cannot write to standard output: %1"_s.arg(output.errorString()));
        return Failure;
    }
    const ExportResult result = exporter->exportCollection(*collection, output);
    // Comes before the result is looked at, so that what was written is flushed on failure too,
    // and ahead of the message about it.
    output.close();
    if (!result.ok) {
        printError(u"cannot export collection %1: %2"_s.arg(describeCollection(*collection), result.errorText));
        return Failure;
    }
    // Items of another type are no failure: the message gives their number and the status stays
    // Success.
    if (result.skipped > 0) {
        printError(u"%1 item(s) of collection %2 are not %3 and were left out"_s.arg(result.skipped)
                       .arg(describeCollection(*collection), exporter->formatName()));
    }
    return Success;
}

int checkCommand(const QStringList &arguments)
{
    const QString command = u"check"_s;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Checks every page and index of the store database and lists each problem found, one per line. "
        "Exits with status 0 when the store is sound, 1 when it is damaged or cannot be read. "
        "The store is only read."_s);
    if (const auto done = parseCommandWithoutArguments(parser, command, arguments)) {
        return *done;
    }
    QString error;
    // Called without openStore(), unlike the commands that work on the content. No result at all
    // means that the check could not be made; a list means that it was made, and an empty one that
    // nothing was found.
    const std::optional<QStringList> problems = Corvel::Store::checkIntegrity(&error);
    if (!problems) {
        printError(u"cannot check the store %1: %2"_s.arg(Corvel::Store::databasePath(), error));
        return Failure;
    }
    for (const QString &problem : *problems) {
        out() << problem << '\n';
    }
    // The problems are flushed before the closing message, which takes another way out, so the
    // list comes first on a terminal.
    out().flush();
    if (!problems->isEmpty()) {
        printError(u"the store %1 is damaged (%2 problems listed); it is only read until it is replaced"_s
                       .arg(Corvel::Store::databasePath())
                       .arg(problems->size()));
        // A damaged store and one that could not be checked share this status; the message tells
        // which it was.
        return Failure;
    }
    out() << "The store " << Corvel::Store::databasePath() << " is sound.\n";
    out().flush();
    return Success;
}

int recoverCommand(const QStringList &arguments)
{
    const QString command = u"recover"_s;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Makes a new store of what can still be read from a damaged store database: every readable resource, "
        "collection and item, with the search indexes built anew. The damaged file is kept beside it, renamed "
        "to store.sqlite.damaged-<time>. Quit every other program that uses the store first."_s);
    if (const auto done = parseCommandWithoutArguments(parser, command, arguments)) {
        return *done;
    }
    Corvel::Store::RecoveryReport report;
    QString error;
    // Like the check, this does not go through openStore(). The report is read only after success,
    // for the counts and for the place of the damaged file.
    if (!Corvel::Store::recover(&report, &error)) {
        printError(u"cannot recover the store %1: %2"_s.arg(Corvel::Store::databasePath(), error));
        return Failure;
    }
    // Parts that could not be read are counted, not treated as an error: the status is Success
    // even when some were left out, so the count is what shows a loss.
    out() << "Recovered " << report.savedRows << " records; " << report.unreadableParts
          << " unreadable parts were left out.\n"
          << "The damaged store is kept as " << report.keptPath << ".\n";
    out().flush();
    return Success;
}

// One row of the command table: the word the user types, the line for the overview, and the
// function that gets the arguments after that word and returns the exit status.
struct Command
{
    const char *name;
    const char *summary;
    int (*run)(const QStringList &arguments);
};

// Both the lookup in run() and the overview read this table, so a new command needs a row here and
// its function. The order of the rows is the order in the overview.
const Command sCommands[] = {
    {"resources", "Lists the store's resources.", resourcesCommand},
    {"resource", "resource add|remove|sync: folder resources (vdir, ...).", resourceCommand},
    {"collections", "Lists the collections with their ids, paths, content types and rights.", collectionsCommand},
    {"collection", "collection create: creates a collection.", collectionCommand},
    {"import", "Imports files into a collection.", importCommand},
    {"export", "Writes a collection's items to standard output.", exportCommand},
    {"check", "Checks the store database for damage.", checkCommand},
    {"recover", "Makes a new store of what a damaged one still holds.", recoverCommand},
};

QString overview()
{
    QString text = u"Usage: corvelctl <command> [options]\n\nThe command line of the Corvel store.\n\nCommands:\n"_s;
    for (const Command &command : sCommands) {
        // A width of -14 pads the name on the right: "import" gets 8 blanks and "collections" 3,
        // so the summaries line up. A name of 14 characters or more would run straight into its
        // summary.
        text += u"  %1%2\n"_s.arg(QString::fromLatin1(command.name), -14).arg(QString::fromLatin1(command.summary));
    }
    text += u"\nEach command takes --help. Options:\n  -h, --help     Shows this help.\n  -v, --version  Shows the "
            "version.\n"_s;
    return text;
}
} // namespace

int run(const QStringList &arguments)
{
    // The list starts with the program's own name, so the command is at index 1. value() gives an
    // empty string when there is none.
    const QString first = arguments.value(1);
    if (first.isEmpty()) {
        // Called without a command, the overview goes to err() with a usage error; asked for by
        // name, it goes to out() as a success. A script that reads the output is thus not handed
        // help text as data.
        err() << overview();
        err().flush();
        return UsageError;
    }
    if (first == u"--help" || first == u"-h" || first == u"-?" || first == u"help") {
        out() << overview();
        out().flush();
        return Success;
    }
    if (first == u"--version" || first == u"-v") {
        out() << "corvelctl " << QCoreApplication::applicationVersion() << Qt::endl;
        return Success;
    }
    for (const Command &command : sCommands) {
        // Compares the whole word, which keeps "resource" apart from "resources" and "collection"
        // from "collections" whatever their order in the table. Shortened names are not accepted.
        if (first == QLatin1StringView(command.name)) {
            // Drops the program's name and the command. From "corvelctl import --collection 5
            // a.vcf" the function gets "--collection", "5" and "a.vcf"; parseCommand() puts a
            // program name back for the parser.
            return command.run(arguments.mid(2));
        }
    }
    printError(u"unknown command \"%1\" (see \"corvelctl --help\")"_s.arg(first));
    return UsageError;
}
} // namespace CorvelCtl
