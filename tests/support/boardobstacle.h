#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vnq::test {

// What a test puts where a program reads a file of the board: anything but a regular file, or a
// regular file no read of a file of a few lines takes: a huge one (8 GiB of NUL bytes, sparse, so
// it costs no disk) or one whose text holds a NUL byte.
enum class Obstacle { Fifo, Link, Folder, Huge, NulByte };

inline const char* obstacleName(Obstacle o)
{
    switch (o) {
    case Obstacle::Fifo:
        return "Fifo";
    case Obstacle::Link:
        return "Link";
    case Obstacle::Folder:
        return "Folder";
    case Obstacle::Huge:
        return "Huge";
    case Obstacle::NulByte:
        return "NulByte";
    }
    return "";
}

inline void PrintTo(Obstacle o, std::ostream* os)
{
    *os << obstacleName(o);
}

// The reason the board's rule gives for refusing it ("<file> not read: <reason>"), a huge file
// in a read of a file of a few lines.
inline const char* obstacleReason(Obstacle o)
{
    switch (o) {
    case Obstacle::Fifo:
        return "a FIFO stands there";
    case Obstacle::Link:
        return "a link stands there";
    case Obstacle::Folder:
        return "a folder stands there";
    case Obstacle::Huge:
        return "it is larger than 65536 bytes";
    case Obstacle::NulByte:
        return "it holds a NUL byte";
    }
    return "";
}

// An obstacle at a path (its folders made), for the life of the object. A link leads to a
// regular file outside the board root that holds the content given, which a read through the
// link would show; a file with a NUL byte holds it with a NUL byte after its first character. A FIFO no reader waits on for good: a thread opens its other end as soon as
// any reader, of this process or another, has opened it, which frees a reader waiting in its
// open and then gives it an end of file; readerCame() tells that a reader opened it at all, so a
// read that waits fails its test rather than hanging it.
class PlacedObstacle {
public:
    PlacedObstacle(Obstacle kind, const QString& path, const QByteArray& linkedContent = QByteArray("outside\n"))
        : m_path(path)
    {
        if (!QDir().mkpath(QFileInfo(path).path()))
            return;
        switch (kind) {
        case Obstacle::Fifo:
            m_placed = ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
            if (m_placed)
                m_releaser = std::thread([this] { release(); });
            break;
        case Obstacle::Link: {
            QFile target(m_outside.filePath(QStringLiteral("target")));
            m_placed = m_outside.isValid() && target.open(QIODevice::WriteOnly)
                       && target.write(linkedContent) == linkedContent.size();
            target.close();
            m_placed = m_placed && QFile::link(target.fileName(), path);
            break;
        }
        case Obstacle::Folder:
            m_placed = QDir().mkdir(path);
            break;
        case Obstacle::Huge: {
            // As truncate -s 8G makes it: NUL bytes alone, and no line break.
            QFile file(path);
            m_placed = file.open(QIODevice::WriteOnly) && file.resize(qint64(8) << 30);
            break;
        }
        case Obstacle::NulByte: {
            const QByteArray content = linkedContent.left(1) + '\0' + linkedContent.mid(1);
            QFile file(path);
            m_placed = file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
            break;
        }
        }
    }
    ~PlacedObstacle()
    {
        if (!m_releaser.joinable())
            return;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_releaser.join();
    }
    PlacedObstacle(const PlacedObstacle&) = delete;
    PlacedObstacle& operator=(const PlacedObstacle&) = delete;

    bool placed() const { return m_placed; }
    bool readerCame() const { return m_readerCame; }

private:
    void release()
    {
        const QByteArray name = QFile::encodeName(m_path);
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            // Opens only while a reader has the FIFO open (ENXIO otherwise), and never waits.
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_readerCame = true;
                ::close(fd);
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(1));
        }
    }

    QString m_path;
    QTemporaryDir m_outside;
    bool m_placed = false;
    std::atomic<bool> m_readerCame{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_releaser;
};

}  // namespace vnq::test
