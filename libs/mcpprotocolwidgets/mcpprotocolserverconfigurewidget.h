#pragma once

#include <mcpprotocol/mcpprotocolsettings.h>

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// Edits every field of McpProtocolSettings: the URL the server listens at, the origins it
// accepts besides the loopback ones and the access token clients must send. A field that holds something the server
// cannot use shows why beneath it while it stays so.
class McpProtocolServerConfigureWidget : public QWidget
{
    Q_OBJECT
public:
    explicit McpProtocolServerConfigureWidget(QWidget *parent = nullptr);
    ~McpProtocolServerConfigureWidget() override;

    // Shows the settings in the fields. Emits no settingsChanged: only the user's edits do,
    // so that loading and resetting do not count as changes.
    void setSettings(const McpProtocolSettings &settings);
    // The settings as the fields hold them now, whether acceptable or not.
    McpProtocolSettings settings() const;

Q_SIGNALS:
    // The user changed a field.
    void settingsChanged();

private:
    void updateProblems();

    QLineEdit *mServerUrl = nullptr;
    QLabel *mServerUrlProblem = nullptr;
    QPlainTextEdit *mAllowedOrigins = nullptr;
    QLabel *mAllowedOriginsProblem = nullptr;
    QLineEdit *mAccessToken = nullptr;
    QLabel *mAccessTokenProblem = nullptr;
    bool mSettingFields = false;
};
