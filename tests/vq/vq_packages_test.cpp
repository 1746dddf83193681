// scripts/install-deps.sh, which every ./vq run and ./vq test runs first, asks dpkg for the
// packages only when its last finding may be out of date.
#include "vqcommand.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace vnq::test {
namespace vq_packages_test {

// The finding is kept in build/ of the checkout once every package was found installed, and a
// later run asks dpkg nothing while dpkg's record of the installed packages is older than it and
// it names the same packages. Here the script runs from a copy of the checkout's scripts folder,
// its query a stand-in of dpkg-query that notes each call and finds every package installed.
TEST(VqScript, ThePackagesAreLookedForOnlyWhenTheirFindingMayBeOld)
{
    QTemporaryDir checkout;
    ASSERT_TRUE(checkout.isValid());
    ASSERT_TRUE(QDir(checkout.path()).mkpath(QStringLiteral("scripts")) && QDir(checkout.path()).mkpath(QStringLiteral("bin")));
    const QString script = checkout.filePath(QStringLiteral("scripts/install-deps.sh"));
    ASSERT_TRUE(QFile::copy(sourceTree() + QStringLiteral("/scripts/install-deps.sh"), script));
    const QString asked = checkout.filePath(QStringLiteral("asked"));
    QFile query(checkout.filePath(QStringLiteral("bin/dpkg-query")));
    ASSERT_TRUE(query.open(QIODevice::WriteOnly));
    query.write("#!/bin/sh\necho asked >>\"" + QFile::encodeName(asked) +
                "\"\nshift 2\nfor p; do echo \"$p install ok installed\"; done\n");
    query.close();
    ASSERT_TRUE(query.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), checkout.filePath(QStringLiteral("bin:")) + environment.value(QStringLiteral("PATH")));
    const QString found = checkout.filePath(QStringLiteral("build/.packages-found"));
    const auto timesAsked = [&] {
        QProcess run;
        run.setProcessEnvironment(environment);
        run.start(QStringLiteral("bash"), {script});
        EXPECT_TRUE(run.waitForFinished(20000) && run.exitCode() == 0) << run.readAllStandardError().toStdString();
        return fileText(asked).count(QStringLiteral("asked"));
    };

    EXPECT_EQ(timesAsked(), 1) << "a first run asks";
    EXPECT_TRUE(QFile::exists(found));
    EXPECT_EQ(timesAsked(), 1) << "a run after it asks nothing";
    const QString kept = fileText(found);

    // Another list of packages (the script changed since).
    QFile other(found);
    ASSERT_TRUE(other.open(QIODevice::WriteOnly | QIODevice::Truncate));
    other.write("cmake\n");
    other.close();
    EXPECT_EQ(timesAsked(), 2) << "a finding of other packages was taken";
    EXPECT_EQ(fileText(found), kept);

    // dpkg's record changed after the finding (a package installed or removed since).
    QFile old(found);
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    ASSERT_TRUE(old.setFileTime(QDateTime::fromSecsSinceEpoch(0), QFileDevice::FileModificationTime));
    old.close();
    EXPECT_EQ(timesAsked(), 3) << "a finding older than dpkg's record was taken";
    EXPECT_EQ(timesAsked(), 3);

    // Nothing but the finding is left in build/.
    EXPECT_EQ(QDir(checkout.filePath(QStringLiteral("build"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral(".packages-found")});
}

}  // namespace vq_packages_test
}  // namespace vnq::test
