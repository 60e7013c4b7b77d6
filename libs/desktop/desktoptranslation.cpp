/*
 * Finds a catalogue for the current locale and installs it on the application, remembering the
 * translator by catalogue name so that a later call can replace it. The old translator is removed
 * before the search starts, so a call that finds nothing leaves that catalogue without a
 * translation.
 */
#include "desktoptranslation.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QLoggingCategory>
#include <QPointer>
#include <QStandardPaths>
#include <QTranslator>

#include <memory>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcDesktopTranslation, "corvel.desktop.translation", QtInfoMsg)

namespace Desktop
{
bool installTranslationCatalogue(const QString &catalogue)
{
    auto *app = QCoreApplication::instance();
    if (!app) {
        qCWarning(lcDesktopTranslation) << "No application to install catalogue" << catalogue << "in";
        return false;
    }

    // One translator per catalogue: installing again (for another locale) replaces the
    // previous one rather than stacking translations of two languages.
    static QHash<QString, QPointer<QTranslator>> sInstalled;
    // The QPointer is null if the translator has been destroyed meanwhile, for example along with
    // its parent application; then there is nothing to remove.
    if (QPointer<QTranslator> previous = sInstalled.take(catalogue)) {
        QCoreApplication::removeTranslator(previous);
        delete previous;
    }

    QStringList dirs;
    const QStringList dataDirs = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString &dir : dataDirs) {
        dirs << dir + u"/locale"_s;
    }
    // Where an uninstalled build or a relocated installation keeps its catalogues.
    const QString appDir = QCoreApplication::applicationDirPath();
    // These come after the data directories, and the first match wins, so an installed catalogue
    // takes precedence over one beside the program.
    dirs << appDir + u"/../share/locale"_s << appDir + u"/locale"_s;

    const QLocale locale;
    auto translator = std::make_unique<QTranslator>(app);
    for (const QString &dir : std::as_const(dirs)) {
        if (translator->load(locale, catalogue, u"_"_s, dir)) {
            qCDebug(lcDesktopTranslation) << "Installing" << translator->filePath();
            QCoreApplication::installTranslator(translator.get());
            // From here the application owns the translator as its parent. If no directory
            // matches, the unique_ptr deletes it instead.
            sInstalled.insert(catalogue, translator.release());
            return true;
        }
    }
    qCDebug(lcDesktopTranslation) << "No catalogue" << catalogue << "for" << locale.uiLanguages();
    return false;
}
} // namespace Desktop
