// scripts/check-object-paths.sh, which the test BuildTree.ObjectsNameTheirSourcesRelatively runs,
// on a build tree that shares no folder with its checkout but the root: the objects there name
// the checkout relative to the tree, "../../<its path>", and only a path that stands absolute
// in an object fails the check.
#include "tempboardroot.h"
#include "treepaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <ostream>

namespace object_paths_check_test {

struct ObjectText {
    const char* name;
    // What the object holds, with {checkout}, {build} and {checkout from build} filled in.
    const char* text;
    bool fails;
};

void PrintTo(const ObjectText& c, std::ostream* os)
{
    *os << c.name;
}

class ObjectPathsCheck : public ::testing::TestWithParam<ObjectText> {};

TEST_P(ObjectPathsCheck, FailsOnlyWhereAnObjectNamesAnAbsolutePath)
{
    const ObjectText& c = GetParam();
    vnq::test::TempBoardRoot checkout;  // under /tmp
    QTemporaryDir build(QStringLiteral("/var/tmp/vnq-build-XXXXXX"));
    ASSERT_TRUE(checkout.isValid() && build.isValid());
    ASSERT_TRUE(checkout.writeFile(QStringLiteral("/app/a.c"), "int a;\n"));
    ASSERT_TRUE(QDir(build.path()).mkpath(QStringLiteral("app")));

    QByteArray text = c.text;
    text.replace("{checkout from build}", QDir(build.path()).relativeFilePath(checkout.root()).toUtf8());
    text.replace("{checkout}", checkout.root().toUtf8());
    text.replace("{build}", build.path().toUtf8());
    QFile object(build.path() + QStringLiteral("/app/a.c.o"));
    ASSERT_TRUE(object.open(QIODevice::WriteOnly));
    object.write(QByteArray(1, '\0') + text + QByteArray(1, '\0'));
    object.close();
    QFile commands(build.path() + QStringLiteral("/compile_commands.json"));
    ASSERT_TRUE(commands.open(QIODevice::WriteOnly));
    commands.write("[\n{\n  \"directory\": \"" + build.path().toUtf8() + "\",\n  \"command\": \"cc -g -o app/a.c.o -c "
                   + checkout.root().toUtf8() + "/app/a.c\",\n  \"file\": \"" + checkout.root().toUtf8()
                   + "/app/a.c\"\n}\n]\n");
    commands.close();

    QProcess check;
    check.start(QStringLiteral("bash"), {QString::fromStdString(vnq::test::inSourceTree("scripts/check-object-paths.sh")),
                                         build.path(), checkout.root(), QStringLiteral("readelf")});
    ASSERT_TRUE(check.waitForFinished(120000)) << "the check of " << qPrintable(build.path()) << " did not end in 2 min";
    const QByteArray err = check.readAllStandardError();
    EXPECT_EQ(check.exitCode(), c.fails ? 1 : 0) << "object text: " << text.constData() << "\n" << err.constData();
    EXPECT_EQ(err.contains("app/a.c.o"), c.fails) << err.constData();
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ObjectPathsCheck,
    ::testing::Values(ObjectText{"TheCheckoutRelativeToTheTree", "{checkout from build}/app/a.c", false},
                      ObjectText{"TheCheckoutAbsolute", "{checkout}/app/a.c", true},
                      ObjectText{"TheBuildTreeAbsolute", "{build}/app/a.c.o", true},
                      ObjectText{"TheCheckoutAbsoluteBesideItsRelativeName",
                                 "{checkout from build}/app/a.c {checkout}/app/a.c", true}),
    [](const ::testing::TestParamInfo<ObjectText>& info) { return std::string(info.param.name); });

}  // namespace object_paths_check_test
