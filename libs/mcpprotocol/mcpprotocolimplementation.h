#pragma once

#include <QJsonObject>
#include <QString>

// Name and version of an MCP implementation, as exchanged in `initialize`.
class McpProtocolImplementation
{
public:
    QString name() const { return mName; }
    void setName(const QString &name) { mName = name; }

    QString version() const { return mVersion; }
    void setVersion(const QString &version) { mVersion = version; }

    QString title() const { return mTitle; }
    void setTitle(const QString &title) { mTitle = title; }

    QJsonObject toJson() const;

private:
    QString mName;
    QString mVersion;
    QString mTitle;
};
