#include "vqcommand.h"

#include "ownprocess.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <algorithm>

namespace vnq::test {

QString sourceTree()
{
    return qEnvironmentVariable("VNQ_SOURCE_DIR");
}

QProcessEnvironment withRoot(const QString& root)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (root.isEmpty())
        env.remove(QStringLiteral("VNQ_ROOT"));
    else
        env.insert(QStringLiteral("VNQ_ROOT"), root);
    env.insert(QStringLiteral("VNQ_JOBS"), QStringLiteral("1"));
    markAsOwn(env);
    return env;
}

int runVq(const QString& root, const QStringList& args, QByteArray* errors, QByteArray* output)
{
    return runVqIn(sourceTree(), root, args, errors, output);
}

int runVqIn(const QString& checkout, const QString& root, const QStringList& args, QByteArray* errors, QByteArray* output)
{
    QProcess vq;
    vq.setWorkingDirectory(checkout);
    vq.setProcessEnvironment(withRoot(root));
    vq.start(QStringLiteral("bash"), QStringList{QStringLiteral("./vq")} + args);
    // A bound for a command that never ends, not for a slow one: eight tests at once on two
    // busy cores took one ./vq set past 30 s.
    if (!vq.waitForFinished(120000))
        return -1;
    if (errors)
        *errors = vq.readAllStandardError();
    if (output)
        *output = vq.readAllStandardOutput();
    return vq.exitStatus() == QProcess::NormalExit ? vq.exitCode() : -1;
}

int endTheRunAsReadmeSays(const QString& root)
{
    QProcess recipe;
    recipe.setWorkingDirectory(sourceTree());
    recipe.setProcessEnvironment(withRoot(root));
    recipe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    recipe.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral(R"sh(kill -INT "$(./vq pid)")sh")});
    // A bound for a command that never ends, as runVq's.
    return recipe.waitForFinished(120000) && recipe.exitStatus() == QProcess::NormalExit ? recipe.exitCode() : -1;
}

QString fileText(const QString& path)
{
    // Only a file: a FIFO in a log's place would hold the reading test up.
    QFile file(path);
    return QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString treeOf(const QString& dir)
{
    QStringList entries;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        entries << QDir(dir).relativeFilePath(path)
                + (info.isDir() ? QStringLiteral("/") : QStringLiteral(": ") + fileText(path).toHtmlEscaped());
    }
    entries.sort();
    return entries.join(QLatin1Char('\n'));
}

bool pollUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() >= timeoutMs)
            return false;
        QThread::msleep(50);
    }
    return true;
}

std::string tailOf(const QString& path, int lines)
{
    QStringList all = fileText(path).split(QLatin1Char('\n'));
    return QStringList(all.mid(std::max(0, int(all.size()) - lines))).join(QLatin1Char('\n')).toStdString();
}

}  // namespace vnq::test
