/*
 * Stands in for the mail client on the bus: it checks each method call, writes it to a log as one
 * JSON line and then answers it. handleMessage() drives this: expectedSignature() decides whether
 * the call is one the mail client offers, describeArgument() turns its arguments into text, and
 * answerWord() names the answer for the log. The answer is read from mAnswer when a call arrives,
 * so a change applies from the next call on. The record is written before the reply, and that
 * order must stay.
 */
#include "mailclientpeer.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace
{
const QString sInterface = u"org.veltra.quillo.quillo"_s;

// The argument signature each method of the mail client takes.
std::optional<QString> expectedSignature(const QString &method)
{
    // The signature has to match exactly, because the types are part of what a test checks:
    // showMail takes a 64-bit id ("x"), so a caller that sends a 32-bit one ("i") is refused.
    if (method == "showMail"_L1 || method == "editMail"_L1) {
        return u"x"_s;
    }
    if (method == "replyMailWithStrategy"_L1) {
        return u"xi"_s;
    }
    if (method == "forwardMail"_L1) {
        return u"xb"_s;
    }
    return std::nullopt;
}

// "type:value" of one argument as it came over the bus.
QString describeArgument(const QVariant &value)
{
    // Containers without a ready Qt type arrive still marshalled, so only their signature is
    // noted, such as "a{sv}:…"; the content is left out.
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        return value.value<QDBusArgument>().currentSignature() + u":…"_s;
    }
    // The variant is unwrapped and described in turn, so an int32 3 inside a variant becomes
    // "v:i:3".
    if (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        return u"v:"_s + describeArgument(value.value<QDBusVariant>().variant());
    }
    const char *signature = QDBusMetaType::typeToSignature(value.metaType());
    const QString type = signature ? QString::fromLatin1(signature) : u"?"_s;
    if (value.metaType() == QMetaType::fromType<bool>()) {
        return type + (value.toBool() ? u":true"_s : u":false"_s);
    }
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
        return type + u':' + value.value<QDBusObjectPath>().path();
    }
    if (value.metaType() == QMetaType::fromType<QDBusSignature>()) {
        return type + u':' + value.value<QDBusSignature>().signature();
    }
    return type + u':' + value.toString();
}

QString answerWord(MailClientPeer::Answer answer)
{
    switch (answer) {
    case MailClientPeer::Answer::True:
        return u"true"_s;
    case MailClientPeer::Answer::False:
        return u"false"_s;
    case MailClientPeer::Answer::Error:
        return u"error"_s;
    case MailClientPeer::Answer::None:
        return u"none"_s;
    }
    return {};
}
} // namespace

MailClientPeer::MailClientPeer(QObject *parent)
    : QDBusVirtualObject(parent)
{ }

// Searches through answerWord(), so the accepted words and the logged ones cannot drift apart. The
// match is case-sensitive: "True" gives nullopt.
std::optional<MailClientPeer::Answer> MailClientPeer::parseAnswer(const QString &word)
{
    for (Answer answer : {Answer::True, Answer::False, Answer::Error, Answer::None}) {
        if (word == answerWord(answer)) {
            return answer;
        }
    }
    return std::nullopt;
}

// Appending keeps the records of peers that ran earlier with the same file. Without an open log,
// calls are still answered but not recorded.
bool MailClientPeer::openLog(const QString &path)
{
    mLog.setFileName(path);
    return mLog.open(QIODevice::WriteOnly | QIODevice::Append);
}

// This text only describes the methods; handleMessage() checks calls against expectedSignature().
// A method added or changed here has to change there as well.
QString MailClientPeer::introspect(const QString &) const
{
    return uR"(<interface name="org.veltra.quillo.quillo">
  <method name="showMail">
    <arg name="id" type="x" direction="in"/><arg type="b" direction="out"/>
  </method>
  <method name="replyMailWithStrategy">
    <arg name="id" type="x" direction="in"/><arg name="strategy" type="i" direction="in"/>
    <arg type="b" direction="out"/>
  </method>
  <method name="forwardMail">
    <arg name="id" type="x" direction="in"/><arg name="asAttachment" type="b" direction="in"/>
    <arg type="b" direction="out"/>
  </method>
  <method name="editMail">
    <arg name="id" type="x" direction="in"/><arg type="b" direction="out"/>
  </method>
</interface>
)"_s;
}

// Returning true means the message was dealt with here, a refusal included; false hands it back to
// the bus library.
bool MailClientPeer::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage) {
        return false;
    }
    // Introspection and the like are the bus library's business.
    if (message.interface().startsWith("org.freedesktop.DBus"_L1)) {
        return false;
    }

    const std::optional<QString> signature = expectedSignature(message.member());
    // All three parts must fit. forwardMail with "xb" is known; with "x", or sent without an
    // interface name, it is logged as "refused" and gets an error.
    const bool known = signature && message.interface() == sInterface && message.signature() == *signature;
    const QString answered = known ? answerWord(mAnswer) : u"refused"_s;

    QJsonArray arguments;
    for (const QVariant &argument : message.arguments()) {
        arguments.append(describeArgument(argument));
    }
    const QJsonObject record{
        {u"method"_s, message.member()},       {u"interface"_s, message.interface()}, {u"path"_s, message.path()},
        {u"signature"_s, message.signature()}, {u"arguments"_s, arguments},           {u"answered"_s, answered},
    };
    // Written before the reply goes out, so a test that saw the reply finds the record.
    if (mLog.isOpen()) {
        // Compact JSON holds no raw line breaks, so one line is one record, which readers of the
        // log rely on. The flush makes the line visible to other processes at once.
        mLog.write(QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n');
        mLog.flush();
    }

    if (!known) {
        connection.send(message.createErrorReply(QDBusError::UnknownMethod,
                                                 u"No method %1.%2 with signature \"%3\""_s.arg(
                                                     message.interface(), message.member(), message.signature())));
        return true;
    }
    switch (mAnswer) {
    case Answer::True:
    case Answer::False:
        connection.send(message.createReply(QVariant(mAnswer == Answer::True)));
        break;
    case Answer::Error:
        connection.send(message.createErrorReply(u"org.corvel.test.MailClientPeer.Failed"_s,
                                                 u"The mail client peer was told to fail"_s));
        break;
    case Answer::None:
        // Marks the reply as one to come later, so the library sends none of its own. The stored
        // message is never taken out of the list again.
        message.setDelayedReply(true);
        mUnanswered.append(message);
        break;
    }
    return true;
}
