// A sweep of crash points checks every point the operation came to, or fails: a recording that
// lost a state, or whose operation does not end, is not taken for one with fewer points.
#include "crashdisk.h"
#include "filecalls.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vnq::test {
namespace crashdisk_test {

// The descriptor the recording's child writes its states to, found among its own.
int recordOfThisChild()
{
    int record = -1;
    DIR* const fds = ::opendir("/proc/self/fd");
    while (const dirent* entry = fds ? ::readdir(fds) : nullptr) {
        char target[64] = {};
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        if (::readlink(link.c_str(), target, sizeof target - 1) > 0
            && std::string(target).rfind("/memfd:crashpoints", 0) == 0)
            record = std::atoi(entry->d_name);
    }
    if (fds)
        ::closedir(fds);
    return record;
}

off_t sizeOf(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 ? st.st_size : 0;
}

struct Broken {
    const char* name;
    // Breaks the record, in the child, after the first of the operation's three points (two
    // writes of the store and its sync).
    std::function<void(int record, int store)> breakRecord;
    const char* failure;
};

void PrintTo(const Broken& broken, std::ostream* os)
{
    *os << broken.name;
}

class BrokenRecording : public ::testing::TestWithParam<Broken> {};

TEST_P(BrokenRecording, FailsTheSweepBeforeItChecksAPoint)
{
    crashdisk::install();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray file = QFile::encodeName(dir.filePath(QStringLiteral("store")));
    const auto op = [&] {
        FileCalls& calls = fileCalls();
        const int fd = calls.open(file.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        bool written = fd >= 0 && calls.write(fd, "a", 1) == 1;
        GetParam().breakRecord(recordOfThisChild(), fd);
        written = written && calls.write(fd, "b", 1) == 1 && calls.fsync(fd) == 0;
        return calls.close(fd) == 0 && written;
    };
    int checked = 0;
    ::testing::TestPartResultArray failures;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        crashdisk::sweep(dir.path(), crashdisk::Mode::Kill, [] {}, op, [&](crashdisk::Outcome, int) { ++checked; });
    }
    EXPECT_EQ(checked, 0);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_THAT(failures.GetTestPartResult(0).message(), ::testing::HasSubstr(GetParam().failure));
}

INSTANTIATE_TEST_SUITE_P(
    Records, BrokenRecording,
    ::testing::Values(
        Broken{"AStateCannotBeWritten",
               [](int record, int) {
                   const int readOnly = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
                   ::dup3(readOnly, record, O_CLOEXEC);
               },
               "the state at point 2 could not be written whole"},
        // Only a few bytes of the next state fit under the child's file size limit.
        Broken{"AStateIsCutShort",
               [](int record, int) {
                   ::signal(SIGXFSZ, SIG_IGN);
                   const rlimit limit{rlim_t(sizeOf(record) + 4), RLIM_INFINITY};
                   ::setrlimit(RLIMIT_FSIZE, &limit);
               },
               "the state at point 2 could not be written whole"},
        // Written whole, the first state cannot be read back: the reader stops there.
        Broken{"AStateCannotBeReadBack",
               [](int record, int) {
                   const uint32_t files = ~0U;
                   ::pwrite(record, &files, sizeof files, 0);
               },
               "0 states read back of the 3 points the operation came to"},
        Broken{"TheOperationDoesNotEnd",
               [](int, int store) {
                   for (;;)
                       fileCalls().fsync(store);
               },
               "more than 10000 points, the most a recording takes"}),
    [](const ::testing::TestParamInfo<Broken>& info) { return std::string(info.param.name); });

}  // namespace crashdisk_test
}  // namespace vnq::test
