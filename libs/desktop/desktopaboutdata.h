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
    void setOtherText(const QString &text);
    void setLicenseText(const QString &text);
    QString licenseText() const;

    void addAuthor(const QString &name, const QString &task, const QString &emailAddress = {},
                   const QString &webAddress = {});
    QList<AboutPerson> authors() const;

    static void setApplicationData(const AboutData &data);
    static AboutData applicationData();

    // Adds --author and --license and the parser's own --help and --version.
    void setupCommandLine(QCommandLineParser *parser) const;
    // Prints and exits for --author and --license.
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
