// The MCP settings editor: what it shows and returns, which changes count as the user's,
// the reasons it gives for values the server cannot use, and its keyboard order.

#include <mcpprotocolwidgets/mcpprotocolserverconfigurewidget.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

// Drives the editor mostly through key events sent to child widgets that fieldsOf() finds by
// object name, and compares settings() and the problem labels with what is expected. Each slot
// builds its own widget and attaches its signal spy, if it has one, before the step that is
// watched. A visible label stands for a refused value, so slots that check this show the widget
// first: inside a hidden window no child counts as visible. The focus test also needs an active
// window.
class McpProtocolServerConfigureWidgetTest : public QObject
{
    Q_OBJECT
private:
    // Borrowed pointers: the widget owns its children, so a Fields must not be used after the
    // widget is gone. A pointer is null when no child of that name and type exists.
    struct Fields
    {
        QLineEdit *serverUrl = nullptr;
        QLabel *serverUrlProblem = nullptr;
        QPlainTextEdit *allowedOrigins = nullptr;
        QLabel *allowedOriginsProblem = nullptr;
        QLineEdit *accessToken = nullptr;
        QLabel *accessTokenProblem = nullptr;
    };

    static Fields fieldsOf(const McpProtocolServerConfigureWidget &widget)
    {
        // The order must match the member order of Fields. Swapping serverUrl and accessToken
        // would still compile, as both are QLineEdit pointers, and the tests would look at the
        // wrong field.
        return {widget.findChild<QLineEdit *>(u"serverUrl"_s),
                widget.findChild<QLabel *>(u"serverUrlProblem"_s),
                widget.findChild<QPlainTextEdit *>(u"allowedOrigins"_s),
                widget.findChild<QLabel *>(u"allowedOriginsProblem"_s),
                widget.findChild<QLineEdit *>(u"accessToken"_s),
                widget.findChild<QLabel *>(u"accessTokenProblem"_s)};
    }

private Q_SLOTS:
    void setSettingsShowsThemSilently()
    {
        McpProtocolServerConfigureWidget widget;
        QCOMPARE(widget.settings(), McpProtocolSettings());

        McpProtocolSettings settings;
        settings.setServerUrl(QUrl(u"http://[::1]:7001/other"_s));
        settings.setAllowedOrigins({u"https://a.example"_s, u"http://b.example:8080"_s});
        settings.setAccessToken(u"Zm9v-bar_1~+/=="_s);
        // Connected before setSettings() so that a signal sent from inside it would be counted;
        // loading settings must not look like an edit by the user.
        QSignalSpy changed(&widget, &McpProtocolServerConfigureWidget::settingsChanged);
        widget.setSettings(settings);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(widget.settings(), settings);

        const Fields fields = fieldsOf(widget);
        QVERIFY(fields.serverUrl && fields.allowedOrigins);
        QCOMPARE(fields.serverUrl->text(), u"http://[::1]:7001/other"_s);
        QCOMPARE(fields.allowedOrigins->toPlainText(), u"https://a.example\nhttp://b.example:8080"_s);
        QVERIFY(fields.accessToken);
        QCOMPARE(fields.accessToken->text(), u"Zm9v-bar_1~+/=="_s);
        // A secret: not shown on screen unless being typed.
        QCOMPARE(fields.accessToken->echoMode(), QLineEdit::PasswordEchoOnEdit);
    }

    // Blanks around a token are dropped before it is judged, blanks inside refuse it. An equals
    // sign is accepted as padding at the end, as in YWJj+/==, and refused in ab=cd. An empty token
    // is accepted.
    void accessTokenReason_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("refused");
        QTest::newRow("none") << QString() << false;
        QTest::newRow("generated kind") << u"q3K_9-xZ"_s << false;
        QTest::newRow("padded base64") << u"YWJj+/=="_s << false;
        QTest::newRow("surrounding blanks") << u"  abc  "_s << false;
        QTest::newRow("inner space") << u"ab cd"_s << true;
        QTest::newRow("padding inside") << u"ab=cd"_s << true;
        QTest::newRow("quote") << u"ab\"cd"_s << true;
        QTest::newRow("comma") << u"ab,cd"_s << true;
    }

    void accessTokenReason()
    {
        QFETCH(QString, token);
        QFETCH(bool, refused);
        McpProtocolServerConfigureWidget widget;
        widget.show();
        const Fields fields = fieldsOf(widget);
        QVERIFY(fields.accessToken && fields.accessTokenProblem);
        QSignalSpy changed(&widget, &McpProtocolServerConfigureWidget::settingsChanged);
        fields.accessToken->setFocus();
        QTest::keyClicks(fields.accessToken, token);
        // Typing nothing must emit nothing, and any typed text at least one signal. The exact
        // count is left open.
        QCOMPARE(changed.isEmpty(), token.isEmpty());
        QCOMPARE(fields.accessTokenProblem->isVisible(), refused);
        // A refused token is still returned, trimmed but otherwise as typed: ab cd stays ab cd, so
        // the caller cannot take a returned token as an accepted one.
        QCOMPARE(widget.settings().accessToken(), token.trimmed());
    }

    void userEditsAreChanges()
    {
        McpProtocolServerConfigureWidget widget;
        widget.show();
        const Fields fields = fieldsOf(widget);
        QSignalSpy changed(&widget, &McpProtocolServerConfigureWidget::settingsChanged);

        // With the old text selected, the first key replaces it; otherwise the new URL would be
        // inserted into the one already shown.
        fields.serverUrl->selectAll();
        QTest::keyClicks(fields.serverUrl, u"http://127.0.0.1:7002/mcp"_s);
        QVERIFY(changed.count() > 0);
        QCOMPARE(widget.settings().serverUrl(), QUrl(u"http://127.0.0.1:7002/mcp"_s));

        changed.clear();
        fields.allowedOrigins->setFocus();
        QTest::keyClicks(fields.allowedOrigins, u"  https://c.example  "_s);
        // The first Return ends the line and the second leaves a blank one, yet two origins, not
        // three, must come back.
        QTest::keyClick(fields.allowedOrigins, Qt::Key_Return);
        QTest::keyClick(fields.allowedOrigins, Qt::Key_Return);
        QTest::keyClicks(fields.allowedOrigins, u"http://d.example:81"_s);
        QVERIFY(changed.count() > 0);
        // Blank lines and the spaces around an origin are no part of it.
        QCOMPARE(widget.settings().allowedOrigins(), (QStringList{u"https://c.example"_s, u"http://d.example:81"_s}));
    }

    void serverUrlReason_data()
    {
        QTest::addColumn<QString>("url");
        // Holds a fragment of the expected message; an empty one means that no message may be
        // visible.
        QTest::addColumn<QString>("reason");
        QTest::newRow("default") << u"http://127.0.0.1:6281/mcp"_s << QString();
        QTest::newRow("localhost") << u"http://localhost:1/"_s << QString();
        QTest::newRow("ipv6 highest port") << u"http://[::1]:65535/mcp"_s << QString();
        QTest::newRow("surrounding spaces") << u"  http://127.0.0.1:7000/mcp "_s << QString();
        QTest::newRow("empty") << QString() << u"Enter the URL"_s;
        QTest::newRow("https") << u"https://127.0.0.1:6281/mcp"_s << u"must begin with http://"_s;
        // Read as a URL, this text has localhost in the place of the scheme, so it must get the
        // scheme message and not one about the host or port.
        QTest::newRow("no scheme") << u"localhost:6281/mcp"_s << u"must begin with http://"_s;
        QTest::newRow("no host") << u"http://:6281/mcp"_s << u"must name a host"_s;
        // Zero, 65536 and text in place of the number share one message, with 65535 above as the
        // highest accepted port; a port left out has a message of its own.
        QTest::newRow("port zero") << u"http://127.0.0.1:0/mcp"_s << u"from 1 to 65535"_s;
        QTest::newRow("port too high") << u"http://127.0.0.1:65536/mcp"_s << u"from 1 to 65535"_s;
        QTest::newRow("port not a number") << u"http://127.0.0.1:http/mcp"_s << u"from 1 to 65535"_s;
        QTest::newRow("no port") << u"http://127.0.0.1/mcp"_s << u"must name a port"_s;
        QTest::newRow("host name") << u"http://server.example:6281/mcp"_s << u"IP address or localhost"_s;
    }

    void serverUrlReason()
    {
        QFETCH(QString, url);
        QFETCH(QString, reason);
        McpProtocolServerConfigureWidget widget;
        widget.show();
        const Fields fields = fieldsOf(widget);
        QVERIFY(fields.serverUrl && fields.serverUrlProblem);
        QVERIFY(!fields.serverUrlProblem->isVisible());

        fields.serverUrl->selectAll();
        // Clears the default URL. For the empty row nothing is typed afterwards, so this deletion
        // alone has to bring up the message.
        QTest::keyClick(fields.serverUrl, Qt::Key_Delete);
        QTest::keyClicks(fields.serverUrl, url);
        QCOMPARE(fields.serverUrlProblem->isVisible(), !reason.isEmpty());
        if (!reason.isEmpty()) {
            QVERIFY2(fields.serverUrlProblem->text().contains(reason), qPrintable(fields.serverUrlProblem->text()));
        }

        // The reason goes as soon as the field holds a usable URL again, also when set from
        // stored settings.
        widget.setSettings(McpProtocolSettings());
        QVERIFY(!fields.serverUrlProblem->isVisible());
    }

    void allowedOriginsReason_data()
    {
        QTest::addColumn<QString>("origins");
        QTest::addColumn<QString>("reason");
        QTest::newRow("none") << QString() << QString();
        QTest::newRow("http and https with port") << u"https://a.example\n\nhttp://b.example:8080/"_s << QString();
        QTest::newRow("with a path") << u"https://a.example\nhttps://b.example/app"_s
                                     << u"Line 2: \"https://b.example/app\" is not an origin"_s;
        QTest::newRow("other scheme") << u"ftp://a.example"_s << u"Line 1: \"ftp://a.example\""_s;
        QTest::newRow("no scheme") << u"a.example"_s << u"Line 1: \"a.example\""_s;
        QTest::newRow("markup stays text") << u"<b>x</b>"_s << u"\"<b>x</b>\""_s;
    }

    void allowedOriginsReason()
    {
        QFETCH(QString, origins);
        QFETCH(QString, reason);
        McpProtocolServerConfigureWidget widget;
        widget.show();
        const Fields fields = fieldsOf(widget);
        QVERIFY(fields.allowedOrigins && fields.allowedOriginsProblem);
        // Sets the text from code, so the label has to follow the content of the box and not just
        // key presses.
        fields.allowedOrigins->setPlainText(origins);
        QCOMPARE(fields.allowedOriginsProblem->isVisible(), !reason.isEmpty());
        if (!reason.isEmpty()) {
            QVERIFY2(fields.allowedOriginsProblem->text().contains(reason),
                     qPrintable(fields.allowedOriginsProblem->text()));
            // The text alone would match in a rich text label too. The plain format is what keeps
            // the tags in the markup row from being rendered.
            QCOMPARE(fields.allowedOriginsProblem->textFormat(), Qt::PlainText);
        }
    }

    void keyboardOrderAndBuddies()
    {
        // The window lives on the stack and deletes its three children. They are created in the
        // order in which Tab should reach them, because Qt's default tab order follows creation.
        QWidget window;
        auto *before = new QLineEdit(&window);
        auto *widget = new McpProtocolServerConfigureWidget(&window);
        auto *after = new QLineEdit(&window);
        window.show();
        // Keyboard focus needs an active window, and activation is asynchronous, so the focus
        // checks below depend on this wait.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        const Fields fields = fieldsOf(*widget);

        // Every field has a label that names it and takes the user there with its mnemonic.
        for (QWidget *field : {static_cast<QWidget *>(fields.serverUrl), static_cast<QWidget *>(fields.allowedOrigins),
                               static_cast<QWidget *>(fields.accessToken)}) {
            const QList<QLabel *> labels = widget->findChildren<QLabel *>();
            const auto buddy = std::find_if(labels.cbegin(), labels.cend(),
                                            [field](QLabel *label) { return label->buddy() == field; });
            QVERIFY2(buddy != labels.cend(), qPrintable(field->objectName()));
            QVERIFY((*buddy)->text().contains(u'&'));
        }

        // Tab walks from top to bottom and leaves the widget after the last field; Tab in
        // the origins box moves on rather than typing a tab.
        before->setFocus();
        // Retries while events are processed. Each Tab is sent only once the previous step has
        // taken effect, so a failure points at the step that broke.
        QTRY_VERIFY(before->hasFocus());
        QTest::keyClick(&window, Qt::Key_Tab);
        QTRY_VERIFY(fields.serverUrl->hasFocus());
        QTest::keyClick(&window, Qt::Key_Tab);
        QTRY_VERIFY(fields.allowedOrigins->hasFocus());
        QTest::keyClick(&window, Qt::Key_Tab);
        QTRY_VERIFY(fields.accessToken->hasFocus());
        QTest::keyClick(&window, Qt::Key_Tab);
        QTRY_VERIFY(after->hasFocus());
        QVERIFY(!fields.allowedOrigins->toPlainText().contains(u'\t'));
    }
};

QTEST_MAIN(McpProtocolServerConfigureWidgetTest)
#include "tst_mcpprotocolserverconfigurewidget.moc"
