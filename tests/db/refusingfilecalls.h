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
    // Flags of renameat2 refused with EINVAL, as a file system that takes no such flag refuses
    // them: the Linux NFS client every one, exFAT and vfat before Linux 6.0 RENAME_EXCHANGE.
    unsigned renameFlagsRefused = 0;
    // Hard links refused with EPERM, as vfat and exFAT refuse them.
    bool linksRefused = false;
    // A file's owner not given, with this errno (EPERM, as to a process that is not root); 0 for
    // none.
    int ownerError = 0;

    int fsync(int fd) override;
    int renameat2(const char* from, const char* to, unsigned flags) override;
    int link(const char* from, const char* to) override;
    int fchown(int fd, uid_t owner, gid_t group) override;
};

}  // namespace vnq::test
