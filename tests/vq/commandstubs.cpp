#include "commandstubs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vnq::test {

CommandStubs::CommandStubs(const QStringList& names, const QByteArray& body)
{
    // Without the marks folder, first could never make its mark, so ready stays false.
    if (!bin.isValid() || !QDir(bin.path()).mkdir(QStringLiteral("marks")))
        return;
    script = "#!/bin/bash\n"
                              "name=${0##*/} stubs=" + QFile::encodeName(bin.path()) + "\n"
                              "real() {\n"
                              "  local path=\":$PATH:\"\n"
                              "  path=${path//\":$stubs:\"/:}\n"
                              "  path=${path#:}\n"
                              "  PATH=${path%:} command \"$name\" \"$@\"\n"
                              "}\n"
                              "first() { (set -C; : >\"$stubs/marks/$1\") 2>/dev/null; }\n"
                              "session() {\n"
                              "  local stat fields\n"
                              "  read -r stat </proc/self/stat\n"
                              "  read -r -a fields <<<\"${stat##*) }\"\n"
                              "  printf '%s\\n' \"${fields[3]}\"\n"
                              "}\n"
                              "send() {\n"
                              "  if [ \"$2\" = group ]; then kill -s \"$1\" -- \"-$(session)\"; else kill -s \"$1\" \"$(session)\"; fi\n"
                              "}\n"
                            + body + "\nreal \"$@\"\n";
    for (const QString& name : names)
        if (!installAt(bin.filePath(name)))
            return;
    ready = true;
}

bool CommandStubs::installAt(const QString& program) const
{
    QFile file(program);
    return file.open(QIODevice::WriteOnly) && file.write(script) == script.size()
        && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString CommandStubs::path() const
{
    return bin.path() + QLatin1Char(':') + qEnvironmentVariable("PATH");
}

bool CommandStubs::marked(const QString& mark) const
{
    return QFileInfo::exists(bin.filePath(QStringLiteral("marks/") + mark));
}

void CommandStubs::forget(const QString& mark) const
{
    QFile::remove(bin.filePath(QStringLiteral("marks/") + mark));
}

}  // namespace vnq::test
