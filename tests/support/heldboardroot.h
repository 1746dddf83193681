#pragma once

#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace vnq::test {

// Holds a board root as ./vq run does while a terminal runs on it: a lock on the root's folder
// itself, for the life of the object. The commands that reach the running terminal (./vq press,
// ./vq shot) go ahead only on a root held so.
class HeldBoardRoot {
public:
    explicit HeldBoardRoot(const QString& root)
        : fd(::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~HeldBoardRoot()
    {
        if (fd >= 0)
            ::close(fd);
    }
    HeldBoardRoot(const HeldBoardRoot&) = delete;
    HeldBoardRoot& operator=(const HeldBoardRoot&) = delete;

    bool isHeld() const { return held; }

private:
    int fd;
    bool held = false;
};

}  // namespace vnq::test
