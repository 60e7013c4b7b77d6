#pragma once

#include <desktopwidgets/desktopconfigmodule.h>

class McpProtocolServerConfigureWidget;
class QCheckBox;
class QLabel;

// The settings page of the MCP server: switches the server on or off, switches the
// confirmation of data-changing tools, and edits the server settings. It shares only the
// configuration file with the server, and after saving makes a running server re-read it
// (D-Bus "reload") or starts the server program when none runs and it is enabled.
class CorvelMCPServerConfigurationModule : public Desktop::ConfigModule
{
    Q_OBJECT
public:
    // The parent becomes the parent widget when it is a widget; otherwise the module has none.
    CorvelMCPServerConfigurationModule(QObject *parent, const Desktop::PluginMetaData &data);
    ~CorvelMCPServerConfigurationModule() override;

public Q_SLOTS:
    void load() override;
    void save() override;
    void defaults() override;

private:
    void notifyServer();
    void showMessage(const QString &text);

    McpProtocolServerConfigureWidget *mConfigureWidget = nullptr;
    QCheckBox *mEnabled = nullptr;
    QCheckBox *mConfirmModify = nullptr;
    // Says why the last save did not reach the file; hidden otherwise.
    QLabel *mMessage = nullptr;
};
