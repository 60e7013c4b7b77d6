// Transport passwords in a real Secret Service (gnome-keyring-daemon on the test's bus) and
// in one that refuses.

#include <keyringdaemonprocess.h>
#include <refusingsecretservice.h>

#include <transport/transportpasswordjob.h>

#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using Transports::TransportPasswordJob;
using Operation = TransportPasswordJob::Operation;

namespace
{
// The initial values stand for a job that never reported: error is -1 and not 0, so a timeout
// cannot pass for success.
struct Outcome
{
    bool finished = false;
    int error = -1;
    QString errorText;
    QString password;
};

// Runs one password job (it starts by itself) and waits for its result.
Outcome run(Operation operation, int transportId, const QString &password = QString())
{
    auto *job = new TransportPasswordJob(operation, transportId);
    job->setPassword(password);
    Outcome outcome;
    QObject::connect(job, &Desktop::Job::result, job, [&outcome](Desktop::Job *done) {
        outcome.finished = true;
        outcome.error = done->error();
        outcome.errorText = done->errorText();
        // Copied out while the handler has the job at hand; run() does not touch the job after
        // this.
        outcome.password = static_cast<TransportPasswordJob *>(done)->password();
    });
    // Keeps the event loop running while it waits, which the job needs to get its answer. After 30
    // seconds the untouched outcome is returned and the caller's check of the error fails.
    if (!QTest::qWaitFor([&outcome] { return outcome.finished; }, 30000)) {
        qWarning("the password job did not end");
    }
    return outcome;
}

// The files under the folder whose bytes hold the text, in UTF-8 or UTF-16.
QStringList filesHolding(const QString &folder, const QString &text)
{
    QStringList found;
    // Hidden and system files are included, since a leak could just as well be in a dot file.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QByteArray bytes = file.readAll();
        // The bytes of the text as QString holds it, two for each UTF-16 unit in the byte order of
        // this machine: "ab" gives 4 bytes.
        const QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        if (bytes.contains(text.toUtf8()) || bytes.contains(utf16)) {
            found.append(file.fileName());
        }
    }
    return found;
}
} // namespace

class TransportPasswordTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void storedReadAndRemoved()
    {
        CorvelTest::KeyringDaemonProcess keyring;
        QVERIFY2(keyring.start(), qPrintable(keyring.errorString()));

        // Blanks at both ends, a blank inside, dollar signs and a non-ASCII letter: the password
        // must come back without trimming or a change of encoding.
        const QString secret = u" Pa$$ wört-4711 "_s;
        Outcome stored = run(Operation::Store, 7, secret);
        QVERIFY2(stored.error == 0, qPrintable(stored.errorText));

        Outcome read = run(Operation::Read, 7);
        QVERIFY2(read.error == 0, qPrintable(read.errorText));
        QCOMPARE(read.password, secret);
        // Nothing was stored for 8, so the password of 7 must not be given out for it.
        QCOMPARE(run(Operation::Read, 8).error, int(TransportPasswordJob::PasswordNotFoundError));

        // Nowhere in the clear: not in the keyring's files, not in any other file of the test.
        QVERIFY(QFile::exists(CorvelTest::KeyringDaemonProcess::keyringFolder()));
        // The search below proves something only if it covers the folder of the test, so a missing
        // variable is a failure.
        const QString root = qEnvironmentVariable("CORVEL_TEST_ROOT");
        QVERIFY(!root.isEmpty());
        // Without its outer blanks the text is still part of the full password, so this finds both
        // the exact form and a trimmed one.
        QCOMPARE(filesHolding(root, secret.trimmed()), QStringList());

        QCOMPARE(run(Operation::Remove, 7).error, 0);
        QCOMPARE(run(Operation::Read, 7).error, int(TransportPasswordJob::PasswordNotFoundError));
    }

    void refusingSecretService()
    {
        CorvelTest::RefusingSecretService service;
        QVERIFY(service.registerOnBus());
        for (Operation operation : {Operation::Store, Operation::Read}) {
            const Outcome outcome = run(operation, 3, u"secret"_s);
            QCOMPARE(outcome.error, int(TransportPasswordJob::SecretServiceError));
            // Only the start of the message is fixed; what follows it may vary.
            QVERIFY2(outcome.errorText.startsWith(u"The Secret Service cannot be used: "_s),
                     qPrintable(outcome.errorText));
        }
        // Shows that the jobs did reach this service and did not fail before asking it.
        QVERIFY(service.callCount() > 0);
    }
};

QTEST_GUILESS_MAIN(TransportPasswordTest)
#include "tst_transportpassword.moc"
