// A server made of the library and a few test tools, for the end-to-end tests that drive
// it with an MCP client. See the usage text below.

#include "mcptesttools.h"
#include <mcpprotocol/mcpprotocolserverprotocolmanager.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QUrl>

#include <cstdio>

using namespace Qt::StringLiterals;

// Reads the options, fills a manager with tools and settings, starts it and then serves from the
// event loop. Exit code 2 means an unusable option value, 1 a failed start.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"mcp-test-server"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Serves the tools echo, slow and error over MCP. Prints \"listening <url>\" on stdout once it "
        "listens (with the bound port when the URL asks for port 0) and \"cancelled <tool>\" on stderr "
        "for each cancelled slow call."_s);
    parser.addHelpOption();
    const QCommandLineOption urlOption(u"url"_s, u"Where to listen (default http://127.0.0.1:0/mcp)."_s, u"url"_s,
                                       u"http://127.0.0.1:0/mcp"_s);
    const QCommandLineOption pageSizeOption(u"page-size"_s, u"Tools per tools/list page (default 50)."_s, u"n"_s,
                                            u"50"_s);
    const QCommandLineOption extraToolsOption(
        u"extra-tools"_s, u"Adds n more echo tools named echo_1 ... echo_n, for paging (default 0)."_s, u"n"_s, u"0"_s);
    const QCommandLineOption originOption(u"allow-origin"_s, u"An origin accepted besides loopback (repeatable)."_s,
                                          u"origin"_s);
    parser.addOptions({urlOption, pageSizeOption, extraToolsOption, originOption});
    parser.process(app);

    bool ok = false;
    // ok tells text that is no number from a real 0, since toInt() returns 0 for both.
    const int pageSize = parser.value(pageSizeOption).toInt(&ok);
    if (!ok) {
        std::fprintf(stderr, "--page-size needs a number\n");
        return 2;
    }
    const int extraTools = parser.value(extraToolsOption).toInt(&ok);
    if (!ok || extraTools < 0) {
        std::fprintf(stderr, "--extra-tools needs a non-negative number\n");
        return 2;
    }

    // Declared after app, so it is destroyed first, while the application object still exists.
    McpProtocolServerProtocolManager manager(McpProtocolServerProtocolManager::TransportType::StreamableHttp);
    McpProtocolImplementation info;
    info.setName(u"mcp-test-server"_s);
    info.setVersion(u"1.0"_s);
    manager.setServerInfo(info);
    manager.setInstructions(u"Test tools."_s);
    manager.setToolsPageSize(pageSize);
    manager.addTool(std::make_unique<EchoTool>());
    manager.addTool(std::make_unique<SlowTool>());
    manager.addTool(std::make_unique<ErrorTool>());
    // The names run from echo_1 to echo_n beside the plain echo tool; with n = 0 the loop adds
    // nothing.
    for (int i = 1; i <= extraTools; ++i)
        manager.addTool(std::make_unique<EchoTool>(u"echo_%1"_s.arg(i)));

    McpProtocolSettings settings;
    settings.setServerUrl(QUrl(parser.value(urlOption), QUrl::TolerantMode));
    settings.setAllowedOrigins(parser.values(originOption));
    manager.setSettings(settings);

    // Connected before start(), so the handler is in place even if the signal comes from within
    // that call. The flush matters when stdout is a pipe: the line would otherwise stay in the
    // buffer and a parent process waiting for the URL would not see it.
    QObject::connect(&manager, &McpProtocolServerProtocolManager::started, [](const QUrl &url) {
        std::printf("listening %s\n", qPrintable(url.toString()));
        std::fflush(stdout);
    });
    // Tools, page size and settings are all in place by now, so the first client already meets the
    // complete configuration.
    if (!manager.start()) {
        std::fprintf(stderr, "cannot start the server\n");
        return 1;
    }
    return app.exec();
}
