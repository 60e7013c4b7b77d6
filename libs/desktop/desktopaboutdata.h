#pragma once

#include <QList>
#include <QString>

class QCommandLineParser;

namespace Desktop
{
struct AboutPerson
{
    QString name;
    QString task;
    QString emailAddress;
    QString webAddress;
};

// Application metadata: names, version, credits and licence. setApplicationData() makes it
// the application's (QCoreApplication name, version, organisation domain); setupCommandLine()
// adds the standard options (--help, --version, --author, --license) and processCommandLine()
// answers them.
class AboutData
{
public:
    AboutData(const QString &componentName, const QString &displayName, const QString &version,
              const QString &shortDescription);

    QString componentName() const;
    QString displayName() const;
    QString version() const;
    QString shortDescription() const;

    void setOrganizationDomain(const QString &domain);
    QString organizationDomain() const;
    void setBugAddress(const QString &address);
    QString bugAddress() const;
    void setHomepage(const QString &url);
    QString homepage() const;
    void setOtherText(const QString &text);
    QString otherText() const;
    void setLicenseText(const QString &text);
    QString licenseText() const;

    void addAuthor(const QString &name, const QString &task, const QString &emailAddress = {},
                   const QString &webAddress = {});
    QList<AboutPerson> authors() const;

    // Also sets QCoreApplication's application name (the component name), version and
    // organisation domain, which the command line, the bus name and the paths use.
    static void setApplicationData(const AboutData &data);
    // What setApplicationData() was given; before that, data made from QCoreApplication.
    static AboutData applicationData();

    // Adds --author and --license and the parser's own --help and --version.
    void setupCommandLine(QCommandLineParser *parser) const;
    // Prints to stdout and exits with status 0 for --author and --license; call it after
    // QCommandLineParser::process(), which answers --help and --version itself.
    void processCommandLine(QCommandLineParser *parser) const;

private:
    QString mComponentName;
    QString mDisplayName;
    QString mVersion;
    QString mShortDescription;
    QString mOrganizationDomain;
    QString mBugAddress;
    QString mHomepage;
    QString mOtherText;
    QString mLicenseText;
    QList<AboutPerson> mAuthors;
};
} // namespace Desktop
