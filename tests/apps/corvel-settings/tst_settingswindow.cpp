// The settings window: finding and loading the settings modules of the build tree, its
// buttons, and the question before unsaved changes are left behind.

#include "settingswindow.h"

#include <desktopwidgets/desktopconfigmodule.h>
#include <desktopwidgets/desktoppluginfactory.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace
{
// The plug-in id of the module under test, which is also the base name of the library in
// builtPlugin().
const QString sModuleId = u"corvelmcpconfig"_s;

// init() removes this file and later checks read it back, so the path has to be the one the module
// writes to.
QString configPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/corvelmcpprotocolrc"_s;
}

// With CORVEL_BUILD_DIR unset the path would start at /lib; the existence check in initTestCase()
// then fails and prints it.
QString builtPlugin()
{
    return qEnvironmentVariable("CORVEL_BUILD_DIR") + u"/lib/plugins/corvel/configmodules/corvelmcpconfig.so"_s;
}

// Gives default-constructed metadata when the id is not listed, so callers check isValid() before
// trusting the other fields.
Desktop::PluginMetaData listed(const SettingsWindow &window, const QString &id)
{
    const QList<Desktop::PluginMetaData> modules = window.listedModules();
    const auto found = std::find_if(modules.cbegin(), modules.cend(), [&id](const Desktop::PluginMetaData &metaData) {
        return metaData.pluginId() == id;
    });
    // Returns a copy: the entry itself goes away with the local list.
    return found == modules.cend() ? Desktop::PluginMetaData() : *found;
}

// Looks the button up by object name at any depth of the window; null when there is none, which
// the callers have to check.
QPushButton *button(const SettingsWindow &window, const QString &name)
{
    return window.findChild<QPushButton *>(name);
}
} // namespace

// The test functions build their own windows. What carries over between them is state of the
// process or the disk, such as PATH, which initTestCase() changes for the whole run, and the
// config file, which init() removes.
class SettingsWindowTest : public QObject
{
    Q_OBJECT
private:
    // A member, so that the directory behind PATH exists until the test object is destroyed.
    // Nothing is put into it.
    QTemporaryDir mEmptyPath;

private Q_SLOTS:
    // Runs once before the tests; when a check fails here, Qt Test runs none of the test
    // functions.
    void initTestCase()
    {
        QVERIFY2(QFile::exists(builtPlugin()), qPrintable(builtPlugin()));
        // Applying an enabled module starts the server program when none runs: let it find
        // none, so that no test leaves a server behind.
        QVERIFY(mEmptyPath.isValid());
        // Child processes started later inherit this value. The path is encoded the way file names
        // are, since an environment variable holds bytes.
        qputenv("PATH", QFile::encodeName(mEmptyPath.path()));
    }

    // Runs before every test function and every data row, so each starts without stored settings.
    // A file that is already missing is no error.
    void init() { QFile::remove(configPath()); }

    void findsAndLoadsTheBuiltModule()
    {
        // No directories are passed, unlike in listsByWeightThenName(): the window has to find the
        // build tree's module by itself.
        SettingsWindow window;
        const Desktop::PluginMetaData metaData = listed(window, sModuleId);
        QVERIFY(metaData.isValid());
        // Compares canonical paths, since the same file may be reached through a symbolic link or
        // a path with ".." in it.
        QCOMPARE(QFileInfo(metaData.fileName()).canonicalFilePath(), QFileInfo(builtPlugin()).canonicalFilePath());
        // These are the English texts; under a German default locale name() and description() give
        // others, as namesInTheUsersLanguage() shows.
        QCOMPARE(metaData.name(), u"Corvel MCP Server"_s);
        QCOMPARE(metaData.description(), u"Configuration of Corvel MCP Server"_s);
        QCOMPARE(metaData.iconName(), u"corvel"_s);
        QCOMPARE(metaData.weight(), 700);
        QVERIFY(!metaData.isHidden());

        // The only module is shown at once, as a module of the shared base class.
        Desktop::ConfigModule *module = window.currentModule();
        QVERIFY(module);
        // The module's class comes from the plug-in and its header is not included here, so it is
        // identified by its meta-object's name.
        QCOMPARE(module->metaObject()->className(), "CorvelMCPServerConfigurationModule");
        // True only if the module's widget sits inside the window, not when it is a window of its
        // own.
        QVERIFY(window.isAncestorOf(module->widget()));
        QVERIFY(module->widget()->findChild<QCheckBox *>(u"mEnabled"_s));
        QCOMPARE(window.findChild<QLabel *>(u"moduleTitle"_s)->text(), u"Corvel MCP Server"_s);
        auto *list = window.findChild<QListWidget *>(u"moduleList"_s);
        QCOMPARE(list->currentItem()->text(), u"Corvel MCP Server"_s);
    }

    void namesInTheUsersLanguage()
    {
        // A default-constructed QLocale takes on the current default, which is what the guard
        // below puts back.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // A failing QCOMPARE returns from the function at once; the guard restores the locale on
        // that way out too, so that later tests do not run in German.
        const auto restore = qScopeGuard([&saved] { QLocale::setDefault(saved); });
        // Built after the switch of locale, so the test holds whether the text is chosen at
        // construction or when name() is called.
        const Desktop::PluginMetaData metaData(builtPlugin());
        QCOMPARE(metaData.name(), u"Corvel-MCP-Server"_s);
        QCOMPARE(metaData.description(), u"Einstellungen des Corvel-MCP-Servers"_s);
    }

    void onlyOurPluginsEarlierDirectoryFirst()
    {
        QTemporaryDir first;
        QTemporaryDir others;
        QVERIFY(first.isValid() && others.isValid());
        // A copy of the module in the first directory stands for a build tree over an
        // installed module: it is the one listed.
        QVERIFY(QFile::copy(builtPlugin(), first.filePath(u"corvelmcpconfig.so"_s)));
        // A plug-in of another kind and a library that is no plug-in are not listed.
        const QString qtPlugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) + u"/platforms/libqoffscreen.so"_s;
        // The Qt installation must have its offscreen platform plug-in; without it the copy fails,
        // and the test with it, naming the path.
        QVERIFY2(QFile::copy(qtPlugin, others.filePath(u"libqoffscreen.so"_s)), qPrintable(qtPlugin));
        QVERIFY(QFile::copy(qEnvironmentVariable("CORVEL_BUILD_DIR") + u"/lib/libCorvelDesktopWidgets.so"_s,
                            others.filePath(u"libCorvelDesktopWidgets.so"_s)));

        // The order of the directories matters: the module is both in the first and in the third,
        // and the foreign libraries are in the second.
        const QList<Desktop::PluginMetaData> found = Desktop::PluginMetaData::findPlugins(
            {first.path(), others.path(), QFileInfo(builtPlugin()).absolutePath()});
        // One entry for two files with the same id: the duplicate is dropped, and the next check
        // shows that the copy from the earlier directory is the one kept.
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.constFirst().fileName(), first.filePath(u"corvelmcpconfig.so"_s));

        QVERIFY(Desktop::PluginMetaData::findPlugins({others.path()}).isEmpty());
        // Metadata made straight from a foreign plug-in's path is invalid as well, so the refusal
        // does not depend on the directory search.
        QVERIFY(!Desktop::PluginMetaData(others.filePath(u"libqoffscreen.so"_s)).isValid());
    }

    // One factory per process, made again when it was destroyed; the module it makes has a
    // parent only when it is given a widget.
    void pluginFactory()
    {
        const Desktop::PluginMetaData metaData(builtPlugin());
        // A QPointer turns null when the factory is deleted below, so the test never holds a
        // dangling pointer.
        QPointer<Desktop::PluginFactory> factory = Desktop::PluginFactory::loadFactory(metaData);
        QVERIFY(factory);
        QCOMPARE(Desktop::PluginFactory::loadFactory(metaData), factory.data());
        // Deletes the shared factory on purpose: the next loadFactory() must make a new one
        // instead of handing out the destroyed one.
        delete factory.data();
        factory = Desktop::PluginFactory::loadFactory(metaData);
        QVERIFY(factory);

        QObject notAWidget;
        // Without a widget as parent nobody else owns the module, so the unique_ptr has to delete
        // it.
        std::unique_ptr<Desktop::ConfigModule> orphan(factory->create<Desktop::ConfigModule>(&notAWidget, metaData));
        QVERIFY(orphan);
        QCOMPARE(orphan->parent(), nullptr);
        QCOMPARE(orphan->widget()->parentWidget(), nullptr);

        QWidget page;
        // Here the page is the parent and deletes the module when it goes out of scope; deleting
        // it by hand as well would not be needed.
        auto *child = factory->create<Desktop::ConfigModule>(&page, metaData);
        QVERIFY(child);
        QCOMPARE(child->parent(), &page);
        QCOMPARE(child->widget()->parentWidget(), &page);

        // A plug-in of another kind is refused with a reason.
        QString error;
        const Desktop::PluginMetaData qtPlugin(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                                               u"/platforms/libqoffscreen.so"_s);
        // The template argument names the wanted type, and the failure comes back as null plus a
        // text in error, which has to name the file.
        QVERIFY(!Desktop::PluginFactory::instantiate<Desktop::ConfigModule>(qtPlugin, nullptr, &error));
        QVERIFY2(error.contains(u"libqoffscreen.so"_s), qPrintable(error));
    }

    void listsByWeightThenName()
    {
        // CORVEL_TEST_MODULE_DIR is a macro set at build time and has to be a string literal for
        // QStringLiteral. The fixture modules come from there, the real one from the build tree.
        SettingsWindow window({QStringLiteral(CORVEL_TEST_MODULE_DIR), QFileInfo(builtPlugin()).absolutePath()});
        window.show();
        QStringList ids;
        const QList<Desktop::PluginMetaData> modules = window.listedModules();
        for (const Desktop::PluginMetaData &metaData : modules) {
            ids.append(metaData.pluginId());
        }
        // By name alone the order would be Alpha, Broken, Corvel MCP Server, Zeta. Zeta in front
        // and Broken at the end show that the weight decides first.
        QCOMPARE(ids, (QStringList{u"fixturezeta"_s, u"fixturealpha"_s, sModuleId, u"fixturebroken"_s}));
        auto *list = window.findChild<QListWidget *>(u"moduleList"_s);
        QStringList names;
        for (int row = 0; row < list->count(); ++row) {
            names.append(list->item(row)->text());
        }
        // Rows follow listedModules() one to one, which is why the tests below can pick a module
        // by its row: 0 Zeta, 1 Alpha, 2 the real module, 3 Broken.
        QCOMPARE(names, (QStringList{u"Zeta"_s, u"Alpha"_s, u"Corvel MCP Server"_s, u"Broken"_s}));
        QVERIFY(window.currentModule());
        QCOMPARE(window.currentModule()->metaObject()->className(), "FixtureZetaModule");

        // A plug-in that cannot make its module says so on the page.
        list->setCurrentRow(3);
        // The row stays selectable, but there is no current module; a label takes the place of the
        // module's widget on the page.
        QVERIFY(!window.currentModule());
        auto *page = window.findChild<QScrollArea *>(u"modulePage"_s);
        auto *failure = qobject_cast<QLabel *>(page->widget());
        QVERIFY(failure);
        QVERIFY2(failure->text().contains(u"could not be loaded"_s), qPrintable(failure->text()));
        // Without a module there is nothing to set to defaults, though the button is enabled for a
        // loaded module even before any change.
        QVERIFY(!button(window, u"defaultsButton"_s)->isEnabled());

        // A hidden module is not listed, yet opens by its id.
        QVERIFY(window.openModuleOnly(u"fixturehidden"_s));
        QVERIFY(window.currentModule());
        QCOMPARE(window.currentModule()->metaObject()->className(), "FixtureHiddenModule");
    }

    void switchingModulesAsksAboutUnsavedChanges()
    {
        SettingsWindow window({QStringLiteral(CORVEL_TEST_MODULE_DIR), QFileInfo(builtPlugin()).absolutePath()});
        window.show();
        auto *list = window.findChild<QListWidget *>(u"moduleList"_s);
        // Row 2 is the real module, as listsByWeightThenName() checks.
        list->setCurrentRow(2);
        Desktop::ConfigModule *module = window.currentModule();
        QVERIFY(module);
        module->widget()->findChild<QCheckBox *>(u"mEnabled"_s)->click();
        QVERIFY(module->needsSave());

        // Clicks one button of the question about unsaved changes. The question may appear only
        // after the event loop has run, so each retry searches for it again. A failed check
        // returns from the lambda alone.
        const auto answer = [&window](QMessageBox::StandardButton button) {
            QMessageBox *question = nullptr;
            QTRY_VERIFY((question = window.findChild<QMessageBox *>(u"unsavedChangesQuestion"_s)) &&
                        question->isVisible());
            QTest::mouseClick(question->button(button), Qt::LeftButton);
        };

        // Until the question is answered, and after Cancel, the list shows the module on screen.
        list->setCurrentRow(1);
        QCOMPARE(list->currentRow(), 2);
        answer(QMessageBox::Cancel);
        // A failure inside the lambda does not end this function, so it is asked for here; going
        // on would only add misleading failures.
        if (QTest::currentTestFailed()) {
            return;
        }
        QCOMPARE(window.currentModule(), module);
        QCOMPARE(list->currentRow(), 2);

        list->setCurrentRow(1);
        answer(QMessageBox::Discard);
        if (QTest::currentTestFailed()) {
            return;
        }
        // Compares addresses without following the old pointer, because the discarded module may
        // be deleted by now.
        QTRY_VERIFY(window.currentModule() && window.currentModule() != module);
        QCOMPARE(window.currentModule()->metaObject()->className(), "FixtureAlphaModule");
        QCOMPARE(list->currentRow(), 1);
        // init() removed the file, so its absence shows that Discard wrote nothing.
        QVERIFY(!QFile::exists(configPath()));
    }

    void opensOneModuleById()
    {
        SettingsWindow window;
        // Shown first, because a child of a hidden window is not visible either and the last check
        // would pass for nothing.
        window.show();
        QVERIFY(!window.openModuleOnly(u"nosuchmodule"_s));
        QVERIFY(window.openModuleOnly(sModuleId));
        QVERIFY(window.currentModule());
        QVERIFY(!window.findChild<QListWidget *>(u"moduleList"_s)->isVisible());
    }

    // Follows one window through change, reset, defaults and apply; each step starts from the
    // button states the previous one left.
    void buttonsFollowTheModule()
    {
        SettingsWindow window;
        window.show();
        Desktop::ConfigModule *module = window.currentModule();
        QVERIFY(module);
        QPushButton *apply = button(window, u"applyButton"_s);
        QPushButton *reset = button(window, u"resetButton"_s);
        QPushButton *defaults = button(window, u"defaultsButton"_s);
        QVERIFY(apply && reset && defaults);
        QVERIFY(!apply->isEnabled());
        QVERIFY(!reset->isEnabled());
        QVERIFY(defaults->isEnabled());

        auto *enabled = module->widget()->findChild<QCheckBox *>(u"mEnabled"_s);
        enabled->click();
        QVERIFY(apply->isEnabled());
        QVERIFY(reset->isEnabled());

        // Reset reads the file again: the click is undone.
        QTest::mouseClick(reset, Qt::LeftButton);
        // With no config file the box starts unchecked, so unchecked is the state before the
        // click.
        QVERIFY(!enabled->isChecked());
        // The box is back at once, but the buttons may follow only after the event loop has run,
        // hence the retry.
        QTRY_VERIFY(!apply->isEnabled());

        // Defaults may differ from what is stored: Apply is offered, and writes them.
        QTest::mouseClick(defaults, Qt::LeftButton);
        QVERIFY(apply->isEnabled());
        QTest::mouseClick(apply, Qt::LeftButton);
        QVERIFY(!apply->isEnabled());
        // Read through a QSettings of the test's own, so the value is what Apply stored and not
        // what the module's widgets show.
        QCOMPARE(QSettings(configPath(), QSettings::IniFormat).value(u"AskModify"_s).toString(), u"true"_s);
    }

    void closingAsksAboutUnsavedChanges_data()
    {
        // The button is passed as an int and turned back into a StandardButton in the test.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        // Cancel keeps the window and the change, Discard closes without writing, and Apply writes
        // and then closes.
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << false;
        QTest::newRow("discard") << int(QMessageBox::Discard) << true << false;
        QTest::newRow("apply") << int(QMessageBox::Apply) << true << true;
    }

    void closingAsksAboutUnsavedChanges()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        SettingsWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Nothing changed: the window closes without a question.
        QVERIFY(window.close());
        window.show();

        Desktop::ConfigModule *module = window.currentModule();
        QVERIFY(module);
        module->widget()->findChild<QCheckBox *>(u"mEnabled"_s)->click();
        // close() returns false at once while the question is still to come; the answer later
        // decides whether the window goes.
        QVERIFY(!window.close());
        QMessageBox *question = nullptr;
        QTRY_VERIFY((question = window.findChild<QMessageBox *>(u"unsavedChangesQuestion"_s)) && question->isVisible());
        QVERIFY(window.isVisible());

        QTest::mouseClick(question->button(QMessageBox::StandardButton(answer)), Qt::LeftButton);
        QTRY_COMPARE(window.isVisible(), !closed);
        // Discard closes the window but leaves the change in the module, so needsSave() is false
        // only after Apply.
        QCOMPARE(module->needsSave(), !saved);
        // A key that is missing from the file reads as an empty string, which is the expected
        // value for Cancel and Discard.
        QCOMPARE(QSettings(configPath(), QSettings::IniFormat).value(u"Enabled"_s).toString(),
                 saved ? u"true"_s : QString());
        if (!closed) {
            // Still there, still asking on the next try.
            QVERIFY(!window.close());
            // Searched for anew, since the first question has been answered and its pointer may no
            // longer be good.
            QTRY_VERIFY((question = window.findChild<QMessageBox *>(u"unsavedChangesQuestion"_s)) &&
                        question->isVisible());
        }
    }
};

QTEST_MAIN(SettingsWindowTest)
#include "tst_settingswindow.moc"
