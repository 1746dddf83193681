#pragma once

#include "filecalls.h"

namespace vnq::test {

// The stores' own file steps (vnq::FileCalls) on a file system that refuses or fails some of
// them; installed while it lives, the real calls again after.
class RefusingFileCalls : public vnq::FileCalls {
public:
    RefusingFileCalls();
    ~RefusingFileCalls() override;
    RefusingFileCalls(const RefusingFileCalls&) = delete;
    RefusingFileCalls& operator=(const RefusingFileCalls&) = delete;

    // The next sync of a folder fails with this errno, once; 0 for none.
    int folderSyncError = 0;

    int fsync(int fd) override;
};

}  // namespace vnq::test
