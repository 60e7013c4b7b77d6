/*
 * Builds the form for the server settings, checks the text of its fields and turns it back into a
 * McpProtocolSettings. Each check returns a message for the user, or an empty string when there is
 * nothing to report. An edit runs updateProblems(), which shows or hides the label beneath each
 * field, and then settingsChanged goes out. setSettings() fills the same fields with
 * mSettingFields raised, so that loading is not taken for an edit.
 */
#include "mcpprotocolserverconfigurewidget.h"

#include <QFormLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace
{
// Trims each line and drops the blank ones; order and duplicates are kept.
QStringList originLines(const QString &text)
{
    QStringList origins;
    const QStringList lines = text.split(u'\n');
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty()) {
            origins.append(trimmed);
        }
    }
    return origins;
}

// The port as written between the host and the path, or a null string when the URL gives
// none. QUrl only says "invalid" for a port out of range; the user deserves the reason.
QString writtenPort(const QString &text)
{
    static const QRegularExpression authority(
        u"^[A-Za-z][A-Za-z0-9+.-]*://(?:[^/?#@]*@)?(\\[[^\\]/?#]*\\]|[^/?#:]*)(?::([^/?#]*))?"_s);
    const QRegularExpressionMatch match = authority.match(text);
    return match.hasMatch() && match.hasCaptured(2) ? match.captured(2) : QString();
}

// Returns the first problem found, so the order of the checks decides which message the user sees.
// The port is read from the text before QUrl judges the whole.
QString serverUrlProblem(const QString &input)
{
    const QString text = input.trimmed();
    if (text.isEmpty()) {
        return McpProtocolServerConfigureWidget::tr("Enter the URL where the server listens, such as %1")
            .arg(McpProtocolSettings::defaultServerUrl().toString());
    }
    const QString port = writtenPort(text);
    if (!port.isNull()) {
        bool isNumber = false;
        const uint value = port.toUInt(&isNumber);
        if (!isNumber || value < 1 || value > 65535) {
            return McpProtocolServerConfigureWidget::tr("The port must be a number from 1 to 65535");
        }
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) {
        return McpProtocolServerConfigureWidget::tr("This is not a valid URL");
    }
    if (url.scheme().compare(u"http"_s, Qt::CaseInsensitive) != 0) {
        return McpProtocolServerConfigureWidget::tr("The URL must begin with http://");
    }
    // QUrl gives an IPv6 host without its brackets, the form QHostAddress parses below: [::1]
    // arrives as ::1.
    const QString host = url.host();
    if (host.isEmpty()) {
        return McpProtocolServerConfigureWidget::tr("The URL must name a host");
    }
    // The server listens on an address; it does not look names up.
    if (host.compare(u"localhost"_s, Qt::CaseInsensitive) != 0 && QHostAddress(host).isNull()) {
        return McpProtocolServerConfigureWidget::tr("The host must be an IP address or localhost");
    }
    if (url.port() == -1) {
        return McpProtocolServerConfigureWidget::tr("The URL must name a port, such as :%1")
            .arg(McpProtocolSettings::DefaultPort);
    }
    return QString();
}

// An origin as browsers send it: scheme, host and an optional port, nothing more.
bool isOrigin(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http"_s || scheme == u"https"_s) && !url.host().isEmpty() &&
        url.userInfo().isEmpty() && (url.path().isEmpty() || url.path() == u"/"_s) && !url.hasQuery() &&
        !url.hasFragment();
}

QString allowedOriginsProblem(const QString &text)
{
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString origin = lines.at(i).trimmed();
        if (!origin.isEmpty() && !isOrigin(origin)) {
            // The number is filled in first and the typed text last, so a %1 in that text stays as
            // typed.
            return McpProtocolServerConfigureWidget::tr(
                       "Line %1: \"%2\" is not an origin such as https://client.example or http://host:8080")
                .arg(i + 1)
                .arg(origin);
        }
    }
    return QString();
}

// An empty field is no problem: it means that no token is required. The text is trimmed as in
// settings(), so a space at either end is not reported, but one in the middle is.
QString accessTokenProblem(const QString &input)
{
    const QString token = input.trimmed();
    if (token.isEmpty() || McpProtocolSettings::isValidAccessToken(token)) {
        return QString();
    }
    return McpProtocolServerConfigureWidget::tr(
        "The token may hold only letters, digits and the characters - . _ ~ + / (and = at its end)");
}

void showProblem(QLabel *label, const QString &problem)
{
    label->setText(problem);
    label->setVisible(!problem.isEmpty());
}
} // namespace

McpProtocolServerConfigureWidget::McpProtocolServerConfigureWidget(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QFormLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    // Made in the order of the form, which is the order Tab walks them in.
    mServerUrl = new QLineEdit(this);
    mServerUrl->setObjectName(u"serverUrl"_s);
    mServerUrl->setPlaceholderText(McpProtocolSettings::defaultServerUrl().toString());
    mServerUrl->setClearButtonEnabled(true);
    auto *serverUrlLabel = new QLabel(tr("Server &URL:"), this);
    serverUrlLabel->setBuddy(mServerUrl);
    layout->addRow(serverUrlLabel, mServerUrl);

    mServerUrlProblem = new QLabel(this);
    mServerUrlProblem->setObjectName(u"serverUrlProblem"_s);
    layout->addRow(QString(), mServerUrlProblem);

    mAllowedOrigins = new QPlainTextEdit(this);
    mAllowedOrigins->setObjectName(u"allowedOrigins"_s);
    // Tab leaves the field, as in every other field of the form.
    mAllowedOrigins->setTabChangesFocus(true);
    mAllowedOrigins->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Room for four lines, plus frame and document margin at top and bottom: with a line spacing
    // of 17, a frame of 1 and a margin of 4, that is 68 + 2 * 5 = 78 pixels.
    mAllowedOrigins->setFixedHeight(
        mAllowedOrigins->fontMetrics().lineSpacing() * 4 +
        2 * (mAllowedOrigins->frameWidth() + int(mAllowedOrigins->document()->documentMargin())));
    auto *allowedOriginsLabel = new QLabel(tr("Allowed &origins:"), this);
    allowedOriginsLabel->setBuddy(mAllowedOrigins);
    layout->addRow(allowedOriginsLabel, mAllowedOrigins);

    mAllowedOriginsProblem = new QLabel(this);
    mAllowedOriginsProblem->setObjectName(u"allowedOriginsProblem"_s);
    layout->addRow(QString(), mAllowedOriginsProblem);

    auto *originsHint =
        new QLabel(tr("One origin per line, such as https://client.example. Local origins are always accepted."), this);
    originsHint->setWordWrap(true);
    originsHint->setEnabled(false);
    layout->addRow(QString(), originsHint);

    mAccessToken = new QLineEdit(this);
    mAccessToken->setObjectName(u"accessToken"_s);
    // Shown while it is typed, hidden once the field is left: it is a password.
    mAccessToken->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    mAccessToken->setPlaceholderText(tr("None"));
    mAccessToken->setClearButtonEnabled(true);
    auto *accessTokenLabel = new QLabel(tr("Access &token:"), this);
    accessTokenLabel->setBuddy(mAccessToken);
    layout->addRow(accessTokenLabel, mAccessToken);

    mAccessTokenProblem = new QLabel(this);
    mAccessTokenProblem->setObjectName(u"accessTokenProblem"_s);
    layout->addRow(QString(), mAccessTokenProblem);

    auto *tokenHint = new QLabel(tr("When set, clients must send it as \"Authorization: Bearer <token>\". "
                                    "corvelmcpprotocol --generate-token makes one."),
                                 this);
    tokenHint->setTextFormat(Qt::PlainText);
    tokenHint->setWordWrap(true);
    tokenHint->setEnabled(false);
    layout->addRow(QString(), tokenHint);

    for (QLabel *problem : {mServerUrlProblem, mAllowedOriginsProblem, mAccessTokenProblem}) {
        // The texts quote what the user typed: never read them as markup.
        problem->setTextFormat(Qt::PlainText);
        problem->setWordWrap(true);
        QPalette palette = problem->palette();
        palette.setColor(QPalette::WindowText, QColor(0xc0, 0x1c, 0x28));
        problem->setPalette(palette);
    }

    for (QLineEdit *field : {mServerUrl, mAccessToken}) {
        // textEdited fires for typing but not for setText(), so setSettings() needs no guard here.
        // The problems are refreshed first, so that they are current when a slot of
        // settingsChanged runs.
        connect(field, &QLineEdit::textEdited, this, [this] {
            updateProblems();
            Q_EMIT settingsChanged();
        });
    }
    // QPlainTextEdit has no signal for the user's edits alone; setSettings() holds the flag.
    connect(mAllowedOrigins, &QPlainTextEdit::textChanged, this, [this] {
        updateProblems();
        if (!mSettingFields) {
            Q_EMIT settingsChanged();
        }
    });

    // Comes last because it writes to all the fields and problem labels, which have to exist by
    // now.
    setSettings(McpProtocolSettings());
}

McpProtocolServerConfigureWidget::~McpProtocolServerConfigureWidget() = default;

void McpProtocolServerConfigureWidget::setSettings(const McpProtocolSettings &settings)
{
    // setPlainText() emits textChanged before it returns, so the flag has to be up around it.
    mSettingFields = true;
    mServerUrl->setText(settings.serverUrl().toString());
    mAllowedOrigins->setPlainText(settings.allowedOrigins().join(u'\n'));
    mAccessToken->setText(settings.accessToken());
    mSettingFields = false;
    // setText() triggers no refresh, and the one set off by setPlainText() ran before the new
    // token was in place, so the problems are worked out again once all fields are filled.
    updateProblems();
}

McpProtocolSettings McpProtocolServerConfigureWidget::settings() const
{
    McpProtocolSettings settings;
    // Parsed the way the server parses the stored text.
    settings.setServerUrl(QUrl(mServerUrl->text().trimmed(), QUrl::TolerantMode));
    settings.setAllowedOrigins(originLines(mAllowedOrigins->toPlainText()));
    settings.setAccessToken(mAccessToken->text().trimmed());
    return settings;
}

// Checks the raw text rather than settings(), where blank lines are gone and the URL has been
// parsed tolerantly; line numbers would no longer fit what the user sees.
void McpProtocolServerConfigureWidget::updateProblems()
{
    showProblem(mServerUrlProblem, serverUrlProblem(mServerUrl->text()));
    showProblem(mAllowedOriginsProblem, allowedOriginsProblem(mAllowedOrigins->toPlainText()));
    showProblem(mAccessTokenProblem, accessTokenProblem(mAccessToken->text()));
}
