#pragma once

#include <QJsonValue>
#include <QMap>
#include <QObject>
#include <QString>

// One `tools/call` request in flight. The library creates and owns it; the tool answers
// once with finishWithText(). When the client cancels the request, `cancelled` is emitted
// and the library sends no response for it; the object is deleted later by the library.
class McpProtocolServerToolCall : public QObject
{
    Q_OBJECT
public:
    using Arguments = QMap<QString, QJsonValue>;

    McpProtocolServerToolCall(const QString &name, const Arguments &arguments, QObject *parent = nullptr);
    ~McpProtocolServerToolCall() override;

    QString name() const;

    // The call's arguments by name, in ascending order of name. value() of an absent name
    // is a JSON null.
    Arguments arguments() const;

    // True once finishWithText() was called or the call was cancelled.
    bool isFinished() const;
    bool isCancelled() const;

    // Sends the call's one result: a single text content item, flagged as error or not.
    // Later calls are ignored.
    void finishWithText(const QString &text, bool isError);

    // Used by the library when the client cancels the request.
    void cancel();

Q_SIGNALS:
    void cancelled();
    // Emitted once with the result; the library turns it into the JSON-RPC response.
    void finished(const QString &text, bool isError);

private:
    QString mName;
    Arguments mArguments;
    bool mFinished = false;
    bool mCancelled = false;
};
