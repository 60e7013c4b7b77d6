#include "corvelmcpserverconfigurationmodule.h"

#include <desktop/desktopconfig.h>
#include <mcpprotocol/mcpprotocolserverutils.h>
#include <mcpprotocolwidgets/mcpprotocolserverconfigurewidget.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace
{
// The server's configuration file and its keys. The server has the same names in its own
// code: the two programs share this file and nothing else.
const QString sConfigFileName = u"corvelmcpprotocolrc"_s;
const QString sGeneralGroup = u"General"_s;
const QString sEnabledKey = u"Enabled"_s;
const QString sAskModifyKey = u"AskModify"_s;
constexpr bool sEnabledDefault = false;
constexpr bool sAskModifyDefault = true;

const QString sServiceName = u"org.veltra.corvelmcpprotocol"_s;
const QString sServerProgram = u"corvelmcpprotocol"_s;

// The server program of the same installation or build tree as the settings application,
// else the one on PATH.
QString serverProgram()
{
    const QFileInfo beside(QCoreApplication::applicationDirPath() + u'/' + sServerProgram);
    if (beside.isFile() && beside.isExecutable()) {
        return beside.absoluteFilePath();
    }
    const QString onPath = QStandardPaths::findExecutable(sServerProgram);
    return onPath.isEmpty() ? sServerProgram : onPath;
}
} // namespace

CorvelMCPServerConfigurationModule::CorvelMCPServerConfigurationModule(QObject *parent,
                                                                       const Desktop::PluginMetaData &data)
    : Desktop::ConfigModule(qobject_cast<QWidget *>(parent), data)
{
    QWidget *page = widget();
    auto *layout = new QVBoxLayout(page);

    mMessage = new QLabel(page);
    mMessage->setObjectName(u"mMessage"_s);
    // The text names a file path, which is no markup.
    mMessage->setTextFormat(Qt::PlainText);
    mMessage->setWordWrap(true);
    mMessage->setFrameShape(QFrame::StyledPanel);
    mMessage->setMargin(6);
    mMessage->hide();
    layout->addWidget(mMessage);

    // Made in the order of the page, which is the order Tab walks them in.
    mEnabled = new QCheckBox(tr("Enabled"), page);
    mEnabled->setObjectName(u"mEnabled"_s);
    mConfirmModify = new QCheckBox(tr("Ask confirmation before running tools which modify data", "@option:check"));
    mConfirmModify->setObjectName(u"mConfirmModify"_s);
    layout->addWidget(mEnabled);
    layout->addWidget(mConfirmModify);
    mConfigureWidget = new McpProtocolServerConfigureWidget(page);
    layout->addWidget(mConfigureWidget);
    layout->addStretch(1);

    // Only the user's clicks count as changes: load() and defaults() set the boxes with
    // setChecked(), which emits toggled but not clicked.
    connect(mConfigureWidget, &McpProtocolServerConfigureWidget::settingsChanged, this, &ConfigModule::markAsChanged);
    connect(mEnabled, &QCheckBox::clicked, this, &ConfigModule::markAsChanged);
    connect(mConfirmModify, &QCheckBox::clicked, this, &ConfigModule::markAsChanged);
    connect(mEnabled, &QCheckBox::toggled, mConfigureWidget, &QWidget::setEnabled);
    connect(mEnabled, &QCheckBox::toggled, mConfirmModify, &QWidget::setEnabled);

    mConfirmModify->setEnabled(false);
    mConfigureWidget->setEnabled(false);
    mEnabled->setChecked(false);
}

CorvelMCPServerConfigurationModule::~CorvelMCPServerConfigurationModule() = default;

void CorvelMCPServerConfigurationModule::load()
{
    const Desktop::ConfigPtr config = Desktop::Config::openConfig(sConfigFileName);
    const Desktop::ConfigGroup group = config->group(sGeneralGroup);
    mEnabled->setChecked(group.readEntry(sEnabledKey, sEnabledDefault));
    mConfirmModify->setChecked(group.readEntry(sAskModifyKey, sAskModifyDefault));
    // The library reads the settings now and hands them over from the event loop; this
    // module as the context drops the answer if the module is gone by then.
    McpProtocolServerUtils::loadSettings(config->cascade(), this, [this](const McpProtocolSettings &settings) {
        mConfigureWidget->setSettings(settings);
        setNeedsSave(false);
    });
    showMessage(QString());
    Desktop::ConfigModule::load();
}

void CorvelMCPServerConfigurationModule::save()
{
    const Desktop::ConfigPtr config = Desktop::Config::openConfig(sConfigFileName);
    Desktop::ConfigGroup group = config->group(sGeneralGroup);
    group.writeEntry(sEnabledKey, mEnabled->isChecked());
    group.writeEntry(sAskModifyKey, mConfirmModify->isChecked());
    McpProtocolServerUtils::saveSettings(config->userSettings(), mConfigureWidget->settings());
    config->sync();

    // A file that cannot be written must not pass for saved: the module keeps its changes
    // and the server is left alone, since nothing new is there to read.
    if (config->userSettings().status() == QSettings::AccessError) {
        showMessage(tr("The settings could not be saved: the file %1 cannot be written.")
                        .arg(QDir::toNativeSeparators(config->userFilePath())));
        return;
    }
    showMessage(QString());

    notifyServer();
    Desktop::ConfigModule::save();
}

void CorvelMCPServerConfigurationModule::defaults()
{
    mEnabled->setChecked(false);
    mConfirmModify->setChecked(true);
    mConfigureWidget->setSettings(McpProtocolSettings());
}

void CorvelMCPServerConfigurationModule::notifyServer()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QDBusConnectionInterface *busInterface = bus.interface();
    if (busInterface && busInterface->isServiceRegistered(sServiceName).value()) {
        // Sent without waiting: the server answers after it has restarted, or never when it
        // exits because it is now disabled. The answer and any error are dropped.
        const QDBusMessage reload = QDBusMessage::createMethodCall(sServiceName, u"/"_s, sServiceName, u"reload"_s);
        bus.asyncCall(reload);
        return;
    }
    if (mEnabled->isChecked()) {
        // The server reads Enabled=true from the file just written and starts serving.
        QProcess::startDetached(serverProgram(), {});
    }
}

void CorvelMCPServerConfigurationModule::showMessage(const QString &text)
{
    mMessage->setText(text);
    mMessage->setVisible(!text.isEmpty());
}
