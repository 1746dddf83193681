#include "tempboardroot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vnq::test {

namespace {

// The innermost root of this process that is alive, as inherited by a death test's child.
const char enclosingRootVariable[] = "VNQ_TEST_ENCLOSING_ROOT";

// A death test's child ends without removing what it made, and in the "threadsafe" style it
// runs the test again from its start, making its fixture's roots anew. Those go inside the
// root the parent had when it started the child, which the parent removes.
QString rootTemplate(const QString& dirTemplate)
{
    const QString enclosing = qEnvironmentVariable(enclosingRootVariable);
    // A "threadsafe" child makes its fixture before the test body sets that style, so it is
    // known by the flag it was started with.
    const bool deathTestChild =
        ::testing::internal::InDeathTestChild() || !GTEST_FLAG_GET(internal_run_death_test).empty();
    if (!deathTestChild || enclosing.isEmpty() || !QFileInfo(enclosing).isDir())
        return dirTemplate;
    return enclosing + QStringLiteral("/death-test-") + QFileInfo(dirTemplate).fileName();
}

void restore(const char* name, bool had, const QByteArray& value)
{
    if (had)
        qputenv(name, value);
    else
        qunsetenv(name);
}

}  // namespace

TempBoardRoot::TempBoardRoot()
    : TempBoardRoot(QStringLiteral("/tmp/vnq-XXXXXX"))
{
}

TempBoardRoot::TempBoardRoot(const QString& dirTemplate)
    : m_dir(rootTemplate(dirTemplate))
{
    m_hadRoot = qEnvironmentVariableIsSet("VNQ_ROOT");
    m_previousRoot = qgetenv("VNQ_ROOT");
    m_hadEnclosing = qEnvironmentVariableIsSet(enclosingRootVariable);
    m_previousEnclosing = qgetenv(enclosingRootVariable);
    qputenv("VNQ_ROOT", m_dir.path().toLocal8Bit());
    qputenv(enclosingRootVariable, m_dir.path().toLocal8Bit());
}

TempBoardRoot::~TempBoardRoot()
{
    restore("VNQ_ROOT", m_hadRoot, m_previousRoot);
    restore(enclosingRootVariable, m_hadEnclosing, m_previousEnclosing);
}

QString TempBoardRoot::path(const QString& boardPath) const
{
    return m_dir.path() + boardPath;
}

bool TempBoardRoot::writeFile(const QString& boardPath, const QByteArray& content) const
{
    const QString file = path(boardPath);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(content) == content.size();
}

QByteArray TempBoardRoot::readFile(const QString& boardPath) const
{
    QFile f(path(boardPath));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool TempBoardRoot::exists(const QString& boardPath) const
{
    return QFileInfo::exists(path(boardPath));
}

bool TempBoardRoot::makeDir(const QString& boardPath) const
{
    return QDir().mkpath(path(boardPath));
}

}  // namespace vnq::test
