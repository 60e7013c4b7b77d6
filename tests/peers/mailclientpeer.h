#pragma once

#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QFile>
#include <QList>
#include <QString>

#include <optional>

// The mail client's object "/Quillo" for tests: every call to it is recorded with the D-Bus
// type of each argument, and the four methods the server uses are answered as the test
// chose. A call of another method, or with other argument types, is recorded and refused.
class MailClientPeer : public QDBusVirtualObject
{
    Q_OBJECT
public:
    enum class Answer {
        True, // reply true
        False, // reply false
        Error, // reply with a D-Bus error
        None, // never reply: the caller runs into its time-out
    };
    Q_ENUM(Answer)

    explicit MailClientPeer(QObject *parent = nullptr);

    static std::optional<Answer> parseAnswer(const QString &word);
    void setAnswer(Answer answer) { mAnswer = answer; }

    // Appends one JSON object per call: {"method", "interface", "signature", "arguments":
    // ["x:42", "i:3", "b:true"], "answered": "true" | "false" | "error" | "none" | "refused"}.
    bool openLog(const QString &path);

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    Answer mAnswer = Answer::True;
    QFile mLog;
    // Calls told to wait for ever keep their message, so the bus sees no reply either.
    QList<QDBusMessage> mUnanswered;
};
