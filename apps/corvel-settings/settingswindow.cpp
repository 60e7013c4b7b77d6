#include "settingswindow.h"

#include <desktopwidgets/desktopconfigmodule.h>
#include <desktopwidgets/desktoppluginfactory.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace
{
// Lower weight first; modules of one weight by their shown name.
bool listedBefore(const Desktop::PluginMetaData &a, const Desktop::PluginMetaData &b)
{
    if (a.weight() != b.weight()) {
        return a.weight() < b.weight();
    }
    return QString::localeAwareCompare(a.name(), b.name()) < 0;
}
} // namespace

SettingsWindow::SettingsWindow(const QStringList &pluginDirectories, QWidget *parent)
    : QMainWindow(parent)
    , mAll(Desktop::PluginMetaData::findPlugins(pluginDirectories))
{
    setWindowTitle(tr("Settings"));

    for (const Desktop::PluginMetaData &metaData : std::as_const(mAll)) {
        if (!metaData.isHidden()) {
            mListed.append(metaData);
        }
    }
    std::stable_sort(mListed.begin(), mListed.end(), listedBefore);

    auto *splitter = new QSplitter(this);
    splitter->setChildrenCollapsible(false);

    mList = new QListWidget(splitter);
    mList->setObjectName(u"moduleList"_s);
    for (const Desktop::PluginMetaData &metaData : std::as_const(mListed)) {
        auto *item = new QListWidgetItem(QIcon::fromTheme(metaData.iconName()), metaData.name(), mList);
        item->setToolTip(metaData.description());
    }

    auto *right = new QWidget(splitter);
    auto *rightLayout = new QVBoxLayout(right);
    mTitle = new QLabel(right);
    mTitle->setObjectName(u"moduleTitle"_s);
    QFont titleFont = mTitle->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    mTitle->setFont(titleFont);
    mTitle->setTextFormat(Qt::PlainText);
    mDescription = new QLabel(right);
    mDescription->setObjectName(u"moduleDescription"_s);
    mDescription->setTextFormat(Qt::PlainText);
    mDescription->setWordWrap(true);
    mPage = new QScrollArea(right);
    mPage->setObjectName(u"modulePage"_s);
    mPage->setWidgetResizable(true);
    mPage->setFrameShape(QFrame::NoFrame);

    mButtons = new QDialogButtonBox(right);
    mDefaults = mButtons->addButton(QDialogButtonBox::RestoreDefaults);
    mReset = mButtons->addButton(QDialogButtonBox::Reset);
    mApply = mButtons->addButton(QDialogButtonBox::Apply);
    mDefaults->setObjectName(u"defaultsButton"_s);
    mReset->setObjectName(u"resetButton"_s);
    mApply->setObjectName(u"applyButton"_s);

    rightLayout->addWidget(mTitle);
    rightLayout->addWidget(mDescription);
    rightLayout->addWidget(mPage, 1);
    rightLayout->addWidget(mButtons);

    splitter->addWidget(mList);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    // The side list needs room for names only; the page gets the rest.
    splitter->setSizes({200, 660});
    setCentralWidget(splitter);

    connect(mList, &QListWidget::currentRowChanged, this, &SettingsWindow::rowSelected);
    connect(mApply, &QPushButton::clicked, this, &SettingsWindow::apply);
    connect(mReset, &QPushButton::clicked, this, [this] {
        if (mModule) {
            mModule->load();
        }
    });
    connect(mDefaults, &QPushButton::clicked, this, [this] {
        if (mModule) {
            // The module's defaults() only sets its controls; that the shown values now
            // differ from the stored ones is the user's doing, so Apply is offered.
            mModule->defaults();
            mModule->markAsChanged();
        }
    });

    resize(860, 560);
    if (mListed.isEmpty()) {
        showPage(new QLabel(tr("No settings modules were found in %1.").arg(pluginDirectories.join(u", "_s)), mPage));
    } else {
        mList->setCurrentRow(0);
    }
    updateButtons();
}

SettingsWindow::~SettingsWindow()
{
    // The module deletes its widget, which the scroll area holds now: take it out first.
    mPage->takeWidget();
    delete mModule.data();
}

QStringList SettingsWindow::defaultPluginDirectories()
{
    const QString besideProgram =
        QCoreApplication::applicationDirPath() + u"/../lib/"_s + QStringLiteral(CORVEL_CONFIG_MODULE_DIR);
    return {QDir::cleanPath(besideProgram), QStringLiteral(CORVEL_INSTALLED_CONFIG_MODULE_DIR)};
}

bool SettingsWindow::openModuleOnly(const QString &id)
{
    const auto found = std::find_if(mAll.cbegin(), mAll.cend(), [&id](const Desktop::PluginMetaData &metaData) {
        return metaData.pluginId() == id;
    });
    if (found == mAll.cend()) {
        return false;
    }
    const Desktop::PluginMetaData metaData = *found;
    mList->hide();
    resolveUnsavedChanges([this, metaData] {
        showModule(metaData);
        // The row of the side list no longer tells what is shown.
        mShownRow = -1;
    });
    return true;
}

Desktop::ConfigModule *SettingsWindow::currentModule() const
{
    return mModule.data();
}

void SettingsWindow::closeEvent(QCloseEvent *event)
{
    if (mCloseConfirmed || !mModule || !mModule->needsSave()) {
        event->accept();
        return;
    }
    event->ignore();
    resolveUnsavedChanges([this] {
        mCloseConfirmed = true;
        close();
    });
}

void SettingsWindow::showModule(const Desktop::PluginMetaData &metaData)
{
    if (mModule) {
        mPage->takeWidget();
        delete mModule.data();
    }
    mTitle->setText(metaData.name());
    mDescription->setText(metaData.description());

    QString error;
    mModule = Desktop::PluginFactory::instantiate<Desktop::ConfigModule>(metaData, this, &error);
    if (!mModule) {
        auto *failure = new QLabel(tr("This settings module could not be loaded: %1").arg(error), mPage);
        failure->setTextFormat(Qt::PlainText);
        failure->setWordWrap(true);
        showPage(failure);
        updateButtons();
        return;
    }
    connect(mModule, &Desktop::ConfigModule::needsSaveChanged, this, &SettingsWindow::updateButtons);
    showPage(mModule->widget());
    mModule->load();
    updateButtons();
}

void SettingsWindow::showPage(QWidget *page)
{
    // A page of ours (a message) goes with the scroll area; a module's widget is taken out
    // before the module deletes it.
    if (QWidget *previous = mPage->takeWidget(); previous && (!mModule || previous != mModule->widget())) {
        previous->deleteLater();
    }
    page->setAutoFillBackground(false);
    mPage->setWidget(page);
}

void SettingsWindow::rowSelected(int row)
{
    if (row < 0 || row >= mListed.size() || row == mShownRow) {
        return;
    }
    const int previousRow = mShownRow;
    // Until the question is answered the list shows the module still on screen.
    if (previousRow >= 0) {
        const QSignalBlocker blocker(mList);
        mList->setCurrentRow(previousRow);
    }
    resolveUnsavedChanges([this, row] {
        mShownRow = row;
        {
            const QSignalBlocker blocker(mList);
            mList->setCurrentRow(row);
        }
        showModule(mListed.at(row));
    });
}

void SettingsWindow::resolveUnsavedChanges(const std::function<void()> &next)
{
    if (!mModule || !mModule->needsSave()) {
        next();
        return;
    }
    if (mQuestion) {
        // One question at a time; the one open decides.
        return;
    }
    mQuestion = new QMessageBox(
        QMessageBox::Warning, tr("Unsaved Changes"),
        tr("The settings of \"%1\" have been changed. Apply the changes or discard them?").arg(mTitle->text()),
        QMessageBox::Apply | QMessageBox::Discard | QMessageBox::Cancel, this);
    mQuestion->setObjectName(u"unsavedChangesQuestion"_s);
    mQuestion->setDefaultButton(QMessageBox::Apply);
    mQuestion->setAttribute(Qt::WA_DeleteOnClose);
    // Asked without a nested event loop: the answer comes back as a signal.
    connect(mQuestion, &QMessageBox::finished, this, [this, next](int answer) {
        // The box deletes itself later; the next question is a new one.
        mQuestion.clear();
        switch (answer) {
        case QMessageBox::Apply:
            apply();
            // A module that could not save keeps its changes and says why; stay with it.
            if (mModule && mModule->needsSave()) {
                return;
            }
            next();
            return;
        case QMessageBox::Discard:
            next();
            return;
        default:
            return;
        }
    });
    mQuestion->open();
}

void SettingsWindow::apply()
{
    if (mModule) {
        mModule->save();
    }
}

void SettingsWindow::updateButtons()
{
    const bool changed = mModule && mModule->needsSave();
    mApply->setEnabled(changed);
    mReset->setEnabled(changed);
    mDefaults->setEnabled(mModule);
}
