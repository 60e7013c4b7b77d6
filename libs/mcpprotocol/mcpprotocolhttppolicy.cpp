/*
 * Judges requests from header text alone, keeping nothing between calls. Host and Origin values go
 * through QUrl, so decisions rest on the parsed host and not on matching raw text; whatever fails
 * to parse is rejected. Both checks admit loopback hosts first and consult the configured names
 * only after that.
 */
#include "mcpprotocolhttppolicy_p.h"

#include <QHostAddress>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace McpProtocolHttpPolicy
{
bool isLoopbackHost(const QString &host)
{
    if (host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
        return true;
    // QHostAddress parses literals and resolves nothing, so any other name gives a null address
    // and is not loopback.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isAllowedHost(const QByteArray &hostHeader, const QString &extraHost)
{
    const QString text = QString::fromLatin1(hostHeader.trimmed());
    if (text.isEmpty())
        return false;
    // An authority and nothing else: no user info, no path, no second value.
    for (const QChar c : text) {
        // Without the '@' test, "x@localhost" would parse to the host localhost and pass.
        if (c == u'@' || c == u'/' || c == u',' || c == u'?' || c == u'#' || c.isSpace())
            return false;
    }
    QUrl url;
    url.setScheme(u"http"_s);
    url.setAuthority(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    // host() drops the port and IPv6 brackets: "[::1]:8080" gives "::1", which isLoopbackHost can
    // parse.
    const QString host = url.host();
    if (isLoopbackHost(host))
        return true;
    return !extraHost.isEmpty() && host.compare(extraHost, Qt::CaseInsensitive) == 0;
}

QString normalizeOrigin(const QString &origin)
{
    const QUrl url(origin.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http"_s && scheme != u"https"_s))
        return QString();
    if (!url.userInfo().isEmpty() || (!url.path().isEmpty() && url.path() != u"/"_s) || url.hasQuery() ||
        url.hasFragment())
        return QString();
    const int defaultPort = scheme == u"https"_s ? 443 : 80;
    const int port = url.port(defaultPort);
    QString host = url.host().toLower();
    // host() returned IPv6 without brackets; they must be back before a port is appended and for
    // isAllowedOrigin to parse the result again.
    if (host.contains(u':'))
        host = u'[' + host + u']';
    QString normalized = scheme + u"://"_s + host;
    if (port != defaultPort)
        normalized += u':' + QString::number(port);
    return normalized;
}

bool isAllowedOrigin(const QByteArray &originHeader, const QStringList &allowedOrigins)
{
    const QString origin = normalizeOrigin(QString::fromLatin1(originHeader));
    // "null" (an opaque origin, e.g. a sandboxed page) and anything unparsable fail here.
    if (origin.isEmpty())
        return false;
    if (isLoopbackHost(QUrl(origin).host()))
        return true;
    // An exact match, scheme and port included, so the list must hold normalizeOrigin results.
    return allowedOrigins.contains(origin);
}

bool accepts(const QByteArray &acceptHeader, QByteArrayView mediaType)
{
    const qsizetype slash = mediaType.indexOf('/');
    const QByteArrayView major = mediaType.first(slash < 0 ? mediaType.size() : slash);
    const QList<QByteArray> ranges = acceptHeader.split(',');
    for (const QByteArray &entry : ranges) {
        const QByteArray range = mediaTypeEssence(entry);
        if (range == mediaType || range == "*/*")
            return true;
        if (range.endsWith("/*") && QByteArrayView(range).chopped(2) == major)
            return true;
    }
    return false;
}

QByteArray mediaTypeEssence(const QByteArray &contentType)
{
    const qsizetype semicolon = contentType.indexOf(';');
    return (semicolon < 0 ? contentType : contentType.left(semicolon)).trimmed().toLower();
}
} // namespace McpProtocolHttpPolicy
