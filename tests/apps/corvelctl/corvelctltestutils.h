#pragma once

// Running corvelctl the way users do: a separate process on a store of the test's own.

#include "testprocess.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <memory>

namespace CtlTest
{
// How one corvelctl run ended: its exit status (-1 when it did not end normally) and output.
struct Run
{
    int status = -1;
    QString out;
    QString err;
    QByteArray rawOut;
};

// What each corvelctl test class has: a folder of its own, which its init() makes anew for
// every test function, holding corvelctl's data directory (and so its store) and serving as
// its working directory.
class CtlFolder
{
protected:
    // The environment of a corvelctl run on the folder: English texts, whatever the
    // developer's language.
    QProcessEnvironment ctlEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), mDir->filePath(QStringLiteral("data")));
        // The store's informational lines are not what these tests look at.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("corvel.*.debug=false"));
        env.remove(QStringLiteral("LANGUAGE"));
        env.remove(QStringLiteral("LC_ALL"));
        env.remove(QStringLiteral("LC_MESSAGES"));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        return env;
    }

    // Starts corvelctl on the folder without waiting for it.
    void startCtl(QProcess &process, const QStringList &arguments, const QProcessEnvironment &env) const
    {
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(mDir->path());
        process.start(qEnvironmentVariable("CORVEL_BUILD_DIR") + QStringLiteral("/bin/corvelctl"), arguments);
    }

    // Runs corvelctl on the folder.
    Run ctl(const QStringList &arguments) const { return ctl(arguments, ctlEnvironment()); }

    Run ctl(const QStringList &arguments, const QProcessEnvironment &env) const
    {
        QProcess process;
        startCtl(process, arguments, env);
        Run run;
        if (!TestProcess::finish(process, 120000) || process.exitStatus() != QProcess::NormalExit) {
            qWarning() << "corvelctl" << arguments << "did not end normally:" << process.errorString()
                       << process.readAllStandardError();
            return run;
        }
        run.status = process.exitCode();
        run.rawOut = process.readAllStandardOutput();
        run.out = QString::fromUtf8(run.rawOut);
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    // Writes a file at name below the folder, making the folders on its way; returns its path.
    QString writeFile(const QString &name, const QByteArray &contents) const
    {
        const QString path = mDir->filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size()) {
            qWarning() << "cannot write" << path;
        }
        return path;
    }

    // The store file that the corvelctl runs write, for reading it back from the test process.
    QString storePath() const { return mDir->filePath(QStringLiteral("data/corvel/store.sqlite")); }

    std::unique_ptr<QTemporaryDir> mDir;
};

// A folder of the shared test corpora (vcf, ics, mail); it may not be there.
inline QString corpusDir(const QString &kind)
{
    return QDir(qEnvironmentVariable("CORVEL_SOURCE_DIR")).filePath(QStringLiteral("../shared/corpora/") + kind);
}
} // namespace CtlTest
