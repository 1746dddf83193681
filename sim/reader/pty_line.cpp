/*
 * Opens a pseudo-terminal pair for the simulated reader and keeps both the master and a descriptor
 * of the device end, so the line stays up between host opens. open sets the device raw. speed maps
 * the output speed the host set to bits per second. replaceWith moves another line's descriptors
 * and path into this one.
 */
#include "pty_line.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace vnq::sim {

bool PtyLine::open()
{
    // Any earlier pair is released first, so open can be called again on a live line.
    close();
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[128];
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0 ||
        ptsname_r(m_master, name, sizeof name) != 0) {
        close();
        return false;
    }
    m_path = name;
    m_device = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    struct termios tio;
    if (m_device < 0 || tcgetattr(m_device, &tio) != 0) {
        close();
        return false;
    }
    // Raw until the host sets the line up, so nothing the reader sends is echoed back.
    cfmakeraw(&tio);
    if (tcsetattr(m_device, TCSANOW, &tio) != 0) {
        close();
        return false;
    }
    return true;
}

unsigned PtyLine::speed() const
{
    static const struct {
        speed_t code;
        unsigned bitsPerSecond;
    } speeds[] = {
        { B300, 300 },       { B600, 600 },       { B1200, 1200 },     { B2400, 2400 },     { B4800, 4800 },     { B9600, 9600 },
        { B19200, 19200 },   { B38400, 38400 },   { B57600, 57600 },   { B115200, 115200 },
        { B230400, 230400 }, { B460800, 460800 }, { B921600, 921600 },
    };
    struct termios tio;
    if (m_device < 0 || tcgetattr(m_device, &tio) != 0)
        return 0;
    // Only the output speed is read; a code absent from the table, B0 among them, gives 0.
    const speed_t code = cfgetospeed(&tio);
    for (const auto& s : speeds) {
        if (s.code == code)
            return s.bitsPerSecond;
    }
    return 0;
}

void PtyLine::replaceWith(PtyLine& other)
{
    close();
    m_master = other.m_master;
    m_device = other.m_device;
    m_path = other.m_path;
    // Leaves other closed, so its destructor releases nothing this line now owns.
    other.m_master = other.m_device = -1;
    other.m_path.clear();
}

void PtyLine::close()
{
    if (m_master >= 0)
        ::close(m_master);
    if (m_device >= 0)
        ::close(m_device);
    m_master = m_device = -1;
}

}  // namespace vnq::sim
