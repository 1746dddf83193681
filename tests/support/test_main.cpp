#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTextCodec>

namespace vnq::test {
extern const char defaultSourceDir[];
extern const char defaultBuildDir[];
}  // namespace vnq::test

// Every test executable runs on a Qt core application, like the programs under test.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!qEnvironmentVariableIsSet("VNQ_SOURCE_DIR"))
        qputenv("VNQ_SOURCE_DIR", vnq::test::defaultSourceDir);
    if (!qEnvironmentVariableIsSet("VNQ_BUILD_DIR"))
        qputenv("VNQ_BUILD_DIR", vnq::test::defaultBuildDir);
    QCoreApplication app(argc, argv);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    return RUN_ALL_TESTS();
}
