#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

// What a tool does to the data it reaches. ReadOnly tools carry the read-only hint;
// Destructive tools may change or delete existing records.
enum class McpProtocolToolKind : quint8 {
    ReadOnly = 0,
    Additive = 1,
    Destructive = 2,
};

// Behaviour hints of a tool (MCP ToolAnnotations). Every hint is optional: an absent
// hint is not serialised and clients apply the protocol's defaults.
class McpProtocolToolAnnotations
{
public:
    std::optional<QString> title() const { return mTitle; }
    void setTitle(const std::optional<QString> &title) { mTitle = title; }

    std::optional<bool> readOnlyHint() const { return mReadOnlyHint; }
    void setReadOnlyHint(std::optional<bool> hint) { mReadOnlyHint = hint; }

    std::optional<bool> destructiveHint() const { return mDestructiveHint; }
    void setDestructiveHint(std::optional<bool> hint) { mDestructiveHint = hint; }

    std::optional<bool> idempotentHint() const { return mIdempotentHint; }
    void setIdempotentHint(std::optional<bool> hint) { mIdempotentHint = hint; }

    std::optional<bool> openWorldHint() const { return mOpenWorldHint; }
    void setOpenWorldHint(std::optional<bool> hint) { mOpenWorldHint = hint; }

    QJsonObject toJson() const;

private:
    std::optional<QString> mTitle;
    std::optional<bool> mReadOnlyHint;
    std::optional<bool> mDestructiveHint;
    std::optional<bool> mIdempotentHint;
    std::optional<bool> mOpenWorldHint;
};

// The definition of one tool as listed by `tools/list`.
class McpProtocolTool
{
public:
    QString name() const { return mName; }
    void setName(const QString &name) { mName = name; }

    std::optional<QString> title() const { return mTitle; }
    void setTitle(const std::optional<QString> &title) { mTitle = title; }

    QString description() const { return mDescription; }
    void setDescription(const QString &description) { mDescription = description; }

    // A JSON Schema object: {"type": "object", "properties": {...}, "required": [...]}.
    QJsonObject inputSchema() const { return mInputSchema; }
    void setInputSchema(const QJsonObject &schema) { mInputSchema = schema; }

    std::optional<McpProtocolToolAnnotations> annotations() const { return mAnnotations; }
    void setAnnotations(const std::optional<McpProtocolToolAnnotations> &annotations) { mAnnotations = annotations; }

    // The tool's `_meta` object: metadata of the application's own conventions, which
    // the protocol passes on without reading it.
    QJsonObject meta() const { return mMeta; }
    void setMeta(const QJsonObject &meta) { mMeta = meta; }
    // Sets one key of `_meta`, keeping the others.
    void setMetaValue(const QString &key, const QJsonValue &value) { mMeta.insert(key, value); }

    QJsonObject toJson() const;

private:
    QString mName;
    std::optional<QString> mTitle;
    QString mDescription;
    QJsonObject mInputSchema;
    std::optional<McpProtocolToolAnnotations> mAnnotations;
    QJsonObject mMeta;
};
