#pragma once

#include <desktopwidgets/desktoppluginmetadata.h>

#include <QMainWindow>
#include <QPointer>

#include <functional>

class QDialogButtonBox;
class QLabel;
class QListWidget;
class QMessageBox;
class QPushButton;
class QScrollArea;

namespace Desktop
{
class ConfigModule;
}

// The settings window: lists the configuration modules found in the plug-in directories
// by weight and name, shows one at a time with Apply, Reset and Defaults, and asks before
// the user leaves a module with changes that are not saved.
class SettingsWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit SettingsWindow(const QStringList &pluginDirectories = defaultPluginDirectories(),
                            QWidget *parent = nullptr);
    ~SettingsWindow() override;

    // The build tree's plug-in directory beside the program (<build>/lib/plugins/corvel/
    // configmodules next to <build>/bin), then the installed one.
    static QStringList defaultPluginDirectories();

    // The listed modules, in the order of the side list (hidden ones are not listed).
    QList<Desktop::PluginMetaData> listedModules() const { return mListed; }
    // Shows the module of this id alone, without the side list; hidden modules too.
    // False when no plug-in directory has it.
    bool openModuleOnly(const QString &id);
    // The module shown now, or nullptr when none is (none found, or it failed to load).
    Desktop::ConfigModule *currentModule() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showModule(const Desktop::PluginMetaData &metaData);
    void showPage(QWidget *page);
    void rowSelected(int row);
    // Runs next at once when the shown module has nothing unsaved; otherwise asks whether
    // to apply or discard the changes first, and runs it unless the user cancels or the
    // changes could not be saved.
    void resolveUnsavedChanges(const std::function<void()> &next);
    void apply();
    void updateButtons();

    QList<Desktop::PluginMetaData> mAll;
    QList<Desktop::PluginMetaData> mListed;
    QPointer<Desktop::ConfigModule> mModule;
    int mShownRow = -1;
    bool mCloseConfirmed = false;

    QListWidget *mList = nullptr;
    QLabel *mTitle = nullptr;
    QLabel *mDescription = nullptr;
    QScrollArea *mPage = nullptr;
    QDialogButtonBox *mButtons = nullptr;
    QPushButton *mApply = nullptr;
    QPushButton *mReset = nullptr;
    QPushButton *mDefaults = nullptr;
    QPointer<QMessageBox> mQuestion;
};
