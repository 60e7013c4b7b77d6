/*
 * Holds an application's descriptive data and answers the command line options that print it. A
 * caller fills an AboutData, then passes it to setApplicationData(), which stores a copy for the
 * whole process and forwards parts of it to QCoreApplication. For the command line,
 * setupCommandLine() registers the options before parsing and processCommandLine() acts on them
 * afterwards, ending the process if one was given.
 */
#include "desktopaboutdata.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace Qt::StringLiterals;

namespace Desktop
{
namespace
{
// Registration and lookup share these names, so the two cannot drift apart.
const QString sAuthorOption = u"author"_s;
const QString sLicenseOption = u"license"_s;

// Empty until setApplicationData() runs, which is how applicationData() knows to use its fallback.
// No lock guards it, so set it before other threads read it.
std::optional<AboutData> &applicationDataStorage()
{
    static std::optional<AboutData> sApplicationData;
    return sApplicationData;
}

// AboutData is no QObject, so its methods find this function when they call tr(). Translations are
// looked up under the context "Desktop::AboutData"; without one the English text comes back.
QString tr(const char *text)
{
    return QCoreApplication::translate("Desktop::AboutData", text);
}

// Gives each person a line indented by two spaces, with the task and web address below it indented
// by four. Empty fields leave no blank line or empty brackets behind.
QString authorsText(const AboutData &data)
{
    QString text;
    const QList<AboutPerson> authors = data.authors();
    if (authors.isEmpty()) {
        text += tr("%1 names no authors.").arg(data.displayName()) + u'\n';
    } else {
        text += tr("%1 was written by:").arg(data.displayName()) + u'\n';
    }
    for (const AboutPerson &person : authors) {
        text += u"  "_s + person.name;
        if (!person.emailAddress.isEmpty()) {
            text += u" <"_s + person.emailAddress + u'>';
        }
        text += u'\n';
        for (const QString &line : {person.task, person.webAddress}) {
            if (!line.isEmpty()) {
                text += u"    "_s + line + u'\n';
            }
        }
    }
    if (!data.bugAddress().isEmpty()) {
        text += u'\n' + tr("Please report bugs to %1.").arg(data.bugAddress()) + u'\n';
    }
    return text;
}

[[noreturn]] void printAndExit(const QString &text)
{
    QTextStream out(stdout);
    out << text;
    // std::exit() does not destroy local objects, so the stream's destructor would not write out
    // its buffer.
    out.flush();
    std::exit(EXIT_SUCCESS);
}
} // namespace

// Fields without a parameter here start empty, and the printing code treats empty as not given.
AboutData::AboutData(const QString &componentName, const QString &displayName, const QString &version,
                     const QString &shortDescription)
    : mComponentName(componentName)
    , mDisplayName(displayName)
    , mVersion(version)
    , mShortDescription(shortDescription)
{ }

QString AboutData::componentName() const
{
    return mComponentName;
}

QString AboutData::displayName() const
{
    return mDisplayName;
}

QString AboutData::version() const
{
    return mVersion;
}

QString AboutData::shortDescription() const
{
    return mShortDescription;
}

// Reaches QCoreApplication only through setApplicationData(), so set it before that call.
void AboutData::setOrganizationDomain(const QString &domain)
{
    mOrganizationDomain = domain;
}

QString AboutData::organizationDomain() const
{
    return mOrganizationDomain;
}

void AboutData::setBugAddress(const QString &address)
{
    mBugAddress = address;
}

QString AboutData::bugAddress() const
{
    return mBugAddress;
}

void AboutData::setHomepage(const QString &url)
{
    mHomepage = url;
}

QString AboutData::homepage() const
{
    return mHomepage;
}

void AboutData::setOtherText(const QString &text)
{
    mOtherText = text;
}

QString AboutData::otherText() const
{
    return mOtherText;
}

// An empty text counts as no license information when --license is answered.
void AboutData::setLicenseText(const QString &text)
{
    mLicenseText = text;
}

QString AboutData::licenseText() const
{
    return mLicenseText;
}

// Authors are printed in the order they were added; duplicates are kept.
void AboutData::addAuthor(const QString &name, const QString &task, const QString &emailAddress,
                          const QString &webAddress)
{
    mAuthors.append(AboutPerson{name, task, emailAddress, webAddress});
}

QList<AboutPerson> AboutData::authors() const
{
    return mAuthors;
}

// Stores a copy: later changes to data have no effect until this is called again, which replaces
// the earlier copy.
void AboutData::setApplicationData(const AboutData &data)
{
    applicationDataStorage() = data;
    // QCommandLineParser's --version, QStandardPaths and the bus name read these.
    QCoreApplication::setApplicationName(data.componentName());
    QCoreApplication::setApplicationVersion(data.version());
    QCoreApplication::setOrganizationDomain(data.organizationDomain());
}

AboutData AboutData::applicationData()
{
    if (const auto &data = applicationDataStorage()) {
        return *data;
    }
    // QCoreApplication's application name stands in for both component and display name. The
    // result is not stored, so a later call picks up names set in the meantime.
    AboutData data(QCoreApplication::applicationName(), QCoreApplication::applicationName(),
                   QCoreApplication::applicationVersion(), QString());
    data.setOrganizationDomain(QCoreApplication::organizationDomain());
    return data;
}

void AboutData::setupCommandLine(QCommandLineParser *parser) const
{
    // An empty description leaves alone whatever the parser already has.
    if (!mShortDescription.isEmpty()) {
        parser->setApplicationDescription(mShortDescription);
    }
    parser->addHelpOption();
    parser->addVersionOption();
    parser->addOption(QCommandLineOption(sAuthorOption, tr("Show author information.")));
    parser->addOption(QCommandLineOption(sLicenseOption, tr("Show license information.")));
}

void AboutData::processCommandLine(QCommandLineParser *parser) const
{
    // printAndExit() does not return, so with both --author and --license only the authors are
    // printed.
    if (parser->isSet(sAuthorOption)) {
        printAndExit(authorsText(*this));
    }
    if (parser->isSet(sLicenseOption)) {
        if (mLicenseText.isEmpty()) {
            // Passing both values to one arg() call fills them in a single pass, so a "%2" inside
            // the name stays as it is. Demo and 1.2 give "Demo 1.2 comes without license
            // information."
            printAndExit(tr("%1 %2 comes without license information.").arg(mDisplayName, mVersion) + u'\n');
        }
        // Adds a final newline only if the text lacks one, so the shell prompt starts on its own
        // line.
        printAndExit(mLicenseText.endsWith(u'\n') ? mLicenseText : mLicenseText + u'\n');
    }
}
} // namespace Desktop
