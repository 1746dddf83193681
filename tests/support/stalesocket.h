#pragma once

#include <QByteArray>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

inline sockaddr_un socketAddressOf(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    return address;
}

// Leaves a socket file with no server behind it at path, as a run that was killed does; false
// when none could be made there (also for a path too long for a socket).
inline bool makeStaleSocketFile(const QByteArray& path)
{
    if (path.size() >= int(sizeof(sockaddr_un::sun_path)))
        return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = socketAddressOf(path);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

// A live server on a socket file that never accepts. A busy one listens with the smallest
// backlog, which a connection it never takes fills: a further connection is not queued (a
// blocking one waits, a non-blocking one is turned away at once), as with a server that is
// stuck in its work. It stops, leaving its file, when it dies.
class RawSocketServer {
public:
    RawSocketServer(const QByteArray& path, bool busy)
        : m_listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        const sockaddr_un address = socketAddressOf(path);
        m_listening = m_listener >= 0
                      && ::bind(m_listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
                      && ::listen(m_listener, busy ? 0 : 8) == 0;
        if (!m_listening || !busy)
            return;
        m_filler = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const int extra = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        m_listening = ::connect(m_filler, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0
                      && ::connect(extra, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
                      && errno == EAGAIN;
        ::close(extra);
    }
    ~RawSocketServer()
    {
        if (m_filler >= 0)
            ::close(m_filler);
        if (m_listener >= 0)
            ::close(m_listener);
    }
    RawSocketServer(const RawSocketServer&) = delete;
    RawSocketServer& operator=(const RawSocketServer&) = delete;

    // Listening (and, when busy, with its backlog full).
    bool isListening() const { return m_listening; }
    // Whether a connection waits to be accepted: what a look at a listening server's file must
    // not leave behind. (A busy one always has one, its filler.)
    bool connectionWaiting() const
    {
        pollfd fd{m_listener, POLLIN, 0};
        return ::poll(&fd, 1, 0) == 1;
    }

private:
    int m_listener;
    int m_filler = -1;
    bool m_listening = false;
};
