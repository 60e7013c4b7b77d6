// The real quillo program, started by the test bus through its service file as a desktop
// session would start it, answering its four methods for mails of the test's store under the
// offscreen platform.

#include "../../corvel/storetestutils.h"

#include <corvel/corvelitemcreatejob.h>
#include <corvel/corvelspecialmailcollectionsrequestjob.h>
#include <corvel/corvelstore.h>

#include <contacts/addressee.h>
#include <mime/mimemessage.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;

namespace
{
// The bus name has to be the same in the calls, in the service file's Name entry and in the
// request that starts the program.
const QString sService = u"org.veltra.quillo"_s;
// The default mail folder and address book of a new store.
constexpr Corvel::Collection::Id InboxId = 4;
// Takes the contact, which serves as an item that exists but is not a mail.
constexpr Corvel::Collection::Id AddressBookId = 1;

// Sends one call to the program and blocks until it answers or the minute is over. Errors come
// back as a reply of type ErrorMessage, so the callers have to look at the type, mostly through
// answer().
QDBusMessage quilloCall(const QString &method, const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(sService, u"/Quillo"_s, u"org.veltra.quillo.quillo"_s, method);
    call.setArguments(arguments);
    // Generous: the program runs under the sanitizers on a machine that may be busy.
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 60000);
}

// The boolean answer, or a failure naming the error.
bool answer(const QDBusMessage &reply, bool *ok)
{
    *ok = reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 1 &&
        reply.arguments().constFirst().metaType() == QMetaType::fromType<bool>();
    // The returned false alone is ambiguous: it may be the program's answer or an unusable reply.
    // Callers must check ok too, above all notAMail(), where false is the expected answer.
    if (!*ok) {
        qWarning() << "unexpected reply:" << reply.errorName() << reply.errorMessage() << reply.arguments();
        return false;
    }
    return reply.arguments().constFirst().toBool();
}
} // namespace

// All tests talk to one running program, started in initTestCase() and ended in cleanupTestCase().
// Windows opened by one test remain for the next, so the tests look for their own titles in the
// list or compare it with an earlier one.
class QuilloServiceTest : public QObject
{
    Q_OBJECT
private:
    // Stores a payload as it is and returns the new item's id. The id stays -1 unless the job's
    // callback sets it; a failure is only logged here, and initTestCase() stops on any id that is
    // not positive.
    Corvel::Item::Id createItem(const QString &mimeType, const QByteArray &payload, const Corvel::Collection &folder)
    {
        Corvel::Item item(mimeType);
        item.setPayloadData(payload);
        Corvel::Item::Id id = -1;
        const JobOutcome outcome =
            runJob(new Corvel::ItemCreateJob(item, folder), [&](Corvel::ItemCreateJob *job) { id = job->item().id(); });
        if (!outcome.finished || outcome.error != 0) {
            qWarning() << "cannot store the item:" << outcome.errorText;
        }
        return id;
    }

    // Asks the program for its window titles. An error reply without arguments gives an empty
    // list, which makes a search for a title fail.
    QStringList windowTitles()
    {
        const QDBusMessage reply = quilloCall(u"windowTitles"_s, {});
        return reply.arguments().value(0).toStringList();
    }

    // The ids are 64-bit integers on purpose: QVariant::fromValue() keeps that type, and it
    // decides the D-Bus signature of the calls.
    qint64 mMailId = -1;
    qint64 mDraftId = -1;
    qint64 mContactId = -1;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY(Corvel::Store::open());
        const QString mailType = QString::fromLatin1(Mime::Message::mimeType());
        // The subject appears again in the titles expected by showMail() and replyAndForward(), so
        // they have to be changed together.
        mMailId =
            createItem(mailType, "From: Ann <ann@example.org>\nTo: me@example.org\nSubject: Viewer test\n\nHello\n",
                       Corvel::Collection(InboxId));
        Corvel::Collection drafts;
        auto *request = new Corvel::SpecialMailCollectionsRequestJob;
        request->requestDefaultCollection(Corvel::SpecialMailCollections::Drafts);
        QCOMPARE(
            runJob(request, [&](Corvel::SpecialMailCollectionsRequestJob *job) { drafts = job->collection(); }).error,
            0);
        QVERIFY(drafts.isValid());
        mDraftId = createItem(mailType, "To: bob@example.org\nSubject: Half written\n\nmore later\n", drafts);
        mContactId =
            createItem(Contacts::Addressee::mimeType(), "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann\r\nEND:VCARD\r\n",
                       Corvel::Collection(AddressBookId));
        QVERIFY(mMailId > 0 && mDraftId > 0 && mContactId > 0);
        // What this process wrote is on disk before the program reads it.
        Corvel::Store::waitForIdle();

        // The bus of this test reads the service files of the test's data directory.
        const QString services =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/dbus-1/services"_s;
        // The folder may not exist yet in the test's data directory, and opening the file would
        // then fail.
        QVERIFY(QDir().mkpath(services));
        QFile file(services + u"/org.veltra.quillo.service"_s);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[D-BUS Service]\nName=org.veltra.quillo\nExec=" +
                   QFile::encodeName(qEnvironmentVariable("CORVEL_BUILD_DIR") + u"/bin/quillo"_s) + '\n');
        // Closing writes out what is still buffered, so the file is complete before the bus is
        // asked to start the service.
        file.close();

        // The program that the bus starts shows its texts in English, whatever the developer's
        // language: the window titles are compared below.
        qDBusRegisterMetaType<QMap<QString, QString>>();
        QDBusMessage environment =
            QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                           u"org.freedesktop.DBus"_s, u"UpdateActivationEnvironment"_s);
        // The bus expects a map of strings to strings, which Qt can send only after the type was
        // registered above. The call has to come before the start, since a running process does
        // not pick up the new environment.
        environment.setArguments({QVariant::fromValue(
            QMap<QString, QString>{{u"LANGUAGE"_s, u"C"_s}, {u"LC_ALL"_s, u"C.UTF-8"_s}, {u"LANG"_s, u"C.UTF-8"_s}})});
        const QDBusMessage updated = QDBusConnection::sessionBus().call(environment, QDBus::Block, 60000);
        QVERIFY2(updated.type() == QDBusMessage::ReplyMessage, qPrintable(updated.errorMessage()));

        QDBusMessage start = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                            u"org.freedesktop.DBus"_s, u"StartServiceByName"_s);
        // The second argument is the flags field, which D-Bus defines as unsigned; a plain 0 would
        // be sent as a signed integer and not match.
        start.setArguments({sService, 0u});
        const QDBusMessage started = QDBusConnection::sessionBus().call(start, QDBus::Block, 60000);
        QVERIFY2(started.type() == QDBusMessage::ReplyMessage, qPrintable(started.errorMessage()));
        // The reply to the start request comes once the program has taken its name, so the name
        // must be registered by now.
        QVERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(sService));
    }

    // The bus started the program, not this test, so there is no process object to end it with.
    // Its process id is asked from the bus instead. If the program never started, there is no
    // valid id and nothing is done.
    void cleanupTestCase()
    {
        QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        const QDBusReply<uint> pid = bus->servicePid(sService);
        if (pid.isValid() && pid.value() > 0) {
            ::kill(pid_t(pid.value()), SIGTERM);
            // The signal only asks the program to quit. Its name leaves the bus when the
            // connection closes, so the test polls for up to 30 seconds.
            QTRY_VERIFY_WITH_TIMEOUT(!bus->isServiceRegistered(sService).value(), 30000);
        }
    }

    // The window's title is the bare subject of the mail, without a prefix such as the composer
    // windows have.
    void showMail()
    {
        bool ok = false;
        QVERIFY(answer(quilloCall(u"showMail"_s, {QVariant::fromValue(mMailId)}), &ok));
        QVERIFY(ok);
        QVERIFY2(windowTitles().contains(u"Viewer test"_s), qPrintable(windowTitles().join(u", "_s)));
    }

    // The composer's title joins the kind of window and the subject, here "Edit" and "Half
    // written".
    void editMail()
    {
        bool ok = false;
        QVERIFY(answer(quilloCall(u"editMail"_s, {QVariant::fromValue(mDraftId)}), &ok));
        QVERIFY(ok);
        QVERIFY2(windowTitles().contains(u"Edit: Half written"_s), qPrintable(windowTitles().join(u", "_s)));
    }

    // Every method answers false, and opens nothing, for an id that names no mail.
    void notAMail_data()
    {
        QTest::addColumn<QString>("method");
        // Holds the arguments that follow the id, since the methods differ in how many they take.
        QTest::addColumn<QVariantList>("extra");
        QTest::newRow("showMail") << u"showMail"_s << QVariantList();
        QTest::newRow("editMail") << u"editMail"_s << QVariantList();
        // The strategy has to be a known one. With 4, which replyAndForward() shows to be refused,
        // the reply would be an error and not the false expected here.
        QTest::newRow("replyMailWithStrategy") << u"replyMailWithStrategy"_s << QVariantList{3};
        QTest::newRow("forwardMail") << u"forwardMail"_s << QVariantList{true};
    }

    void notAMail()
    {
        QFETCH(QString, method);
        QFETCH(QVariantList, extra);
        // Windows of the earlier tests are still open, so the list is compared with its state
        // before the calls and not with an empty one.
        const QStringList before = windowTitles();
        // Two different cases: the contact's id belongs to an item of another type, while the
        // large number is meant to belong to no item at all.
        for (const qint64 id : {mContactId, qint64(987654321)}) {
            bool ok = false;
            QVERIFY(!answer(quilloCall(method, QVariantList{QVariant::fromValue(id)} + extra), &ok));
            QVERIFY(ok);
        }
        QCOMPARE(windowTitles(), before);
    }

    // Both calls use the mail from the inbox. Each title holds the kind of window and then the new
    // subject, so "Viewer test" becomes "Reply: Re: Viewer test" and "Forward: Fwd: Viewer test".
    void replyAndForward()
    {
        bool ok = false;
        QVERIFY(answer(quilloCall(u"replyMailWithStrategy"_s, {QVariant::fromValue(mMailId), 0}), &ok));
        QVERIFY(ok);
        QVERIFY(answer(quilloCall(u"forwardMail"_s, {QVariant::fromValue(mMailId), true}), &ok));
        QVERIFY(ok);
        const QStringList titles = windowTitles();
        QVERIFY2(titles.contains(u"Reply: Re: Viewer test"_s) && titles.contains(u"Forward: Fwd: Viewer test"_s),
                 qPrintable(titles.join(u", "_s)));

        // A strategy the interface does not know is a bad argument, not a missing mail.
        const QDBusMessage bad = quilloCall(u"replyMailWithStrategy"_s, {QVariant::fromValue(mMailId), 4});
        // The mail exists, so only the strategy can be the reason for the error. answer() is not
        // used because it would treat this reply as unexpected.
        QCOMPARE(bad.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(bad.errorName(), u"org.freedesktop.DBus.Error.InvalidArgs"_s);
    }
};

// The windows belong to the other process; this one needs only an event loop.
QTEST_GUILESS_MAIN(QuilloServiceTest)
#include "tst_quilloservice.moc"
