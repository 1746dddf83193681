#include "tempboardroot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vnq::test {

namespace {

// The innermost root alive, as "<pid>:<path>": the pid of the process that removes it, and its
// path. Every process started while a root lives inherits it.
const char enclosingRootVariable[] = "VNQ_TEST_ENCLOSING_ROOT";

void restore(const char* name, bool had, const QByteArray& value)
{
    if (had)
        qputenv(name, value);
    else
        qunsetenv(name);
}

}  // namespace

// A death test's child ends without removing what it made, and in the "threadsafe" style it
// runs the test again from its start, making its fixture's roots anew. So a root is made inside
// the innermost live root of another process, the child's parent, which removes it with its own
// and stays the owner of every root the child makes after it. A process knows it is such a
// child by its own pid, whatever the test framework and the death test's style.
TempBoardRoot::Placement TempBoardRoot::placement(const QString& dirTemplate)
{
    const qint64 self = QCoreApplication::applicationPid();
    const QString enclosing = qEnvironmentVariable(enclosingRootVariable);
    const int colon = enclosing.indexOf(QLatin1Char(':'));
    bool isPid = false;
    const qint64 owner = enclosing.left(colon).toLongLong(&isPid);
    const QString enclosingPath = enclosing.mid(colon + 1);
    if (colon < 0 || !isPid || owner == self || !QFileInfo(enclosingPath).isDir())
        return {dirTemplate, self};
    return {enclosingPath + QStringLiteral("/death-test-") + QFileInfo(dirTemplate).fileName(), owner};
}

TempBoardRoot::TempBoardRoot()
    : TempBoardRoot(QStringLiteral("/tmp/vnq-XXXXXX"))
{
}

TempBoardRoot::TempBoardRoot(const QString& dirTemplate)
    : TempBoardRoot(placement(dirTemplate))
{
}

TempBoardRoot::TempBoardRoot(const Placement& placement)
    : m_dir(placement.dirTemplate)
{
    m_hadRoot = qEnvironmentVariableIsSet("VNQ_ROOT");
    m_previousRoot = qgetenv("VNQ_ROOT");
    m_hadEnclosing = qEnvironmentVariableIsSet(enclosingRootVariable);
    m_previousEnclosing = qgetenv(enclosingRootVariable);
    qputenv("VNQ_ROOT", m_dir.path().toLocal8Bit());
    qputenv(enclosingRootVariable, QByteArray::number(placement.owner) + ':' + m_dir.path().toLocal8Bit());
    markAsBoardRoot(m_dir.path());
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

bool markAsBoardRoot(const QString& folder)
{
    QFile mark(folder + QStringLiteral("/.vnq-board-root"));
    return mark.open(QIODevice::WriteOnly) && mark.write("A simulated board root that a test made: ./vq takes this folder for a board root.\n") > 0;
}

}  // namespace vnq::test
