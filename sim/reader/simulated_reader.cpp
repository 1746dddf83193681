#include "simulated_reader.h"

#include <cerrno>
#include <chrono>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace vnq::sim {

bool SimulatedReader::start()
{
    if (m_thread.joinable())
        return true;
    if (!m_line.open())
        return false;
    if (pipe2(m_wake, O_CLOEXEC) != 0) {
        m_line.close();
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_path = m_line.devicePath();
    }
    m_stop = false;
    m_thread = std::thread(&SimulatedReader::run, this);
    return true;
}

void SimulatedReader::stop()
{
    if (m_thread.joinable()) {
        m_stop = true;
        const char byte = 0;
        (void)!write(m_wake[1], &byte, 1);
        m_thread.join();
    }
    for (int& fd : m_wake) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
    m_line.close();
}

std::string SimulatedReader::devicePath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_path;
}

void SimulatedReader::setField(const CardField& field)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_session.setField(field);
}

void SimulatedReader::setFault(Fault fault, int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_session.setFault(fault, count);
}

void SimulatedReader::setRegister(uint16_t address, uint8_t value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_session.chip().setRegister(address, value);
}

void SimulatedReader::setAnswerHook(ReaderSession::AnswerHook hook)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_session.setAnswerHook(std::move(hook));
}

void SimulatedReader::setTiming(const ChipTiming& timing)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_session.setTiming(timing);
}

void SimulatedReader::holdAnswers(int answers, Micros delay)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_session.holdAnswers(answers, delay);
}

void SimulatedReader::apply(const ControlCommand& command)
{
    if (command.kind == ControlCommand::Kind::Field)
        setField(command.field);
    else if (command.kind == ControlCommand::Kind::Fault)
        setFault(command.fault, command.count);
}

int SimulatedReader::cardReads() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_session.cardReads();
}

int SimulatedReader::badFrames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_session.badFrames();
}

bool SimulatedReader::lineOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_line.isOpen();
}

void SimulatedReader::setReopenHandler(std::function<void(const std::string&)> handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_reopen = std::move(handler);
}

// The thread of the reader: takes the host's bytes as they come and writes each part of an
// answer once its time has come. It reads the line meanwhile, so that a host frame that comes
// while an answer is under way aborts what is left of it (ReaderSession::hostFrames): the host
// has given up on it, as the card service does on a reader held up past its time-out by a busy
// machine, and an answer written late would be read as the answer to the host's next command,
// and so on for every command after it.
void SimulatedReader::run()
{
    using Clock = std::chrono::steady_clock;
    struct Due {
        LineOutput output;
        Clock::time_point at;
    };
    std::deque<Due> underWay;
    uint8_t buffer[512];
    while (!m_stop) {
        int master;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            master = m_line.masterFd();
        }
        struct pollfd fds[2] = { { m_wake[0], POLLIN, 0 }, { master, POLLIN, 0 } };
        struct timespec wait = { 0, 0 };
        if (!underWay.empty()) {
            const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(underWay.front().at - Clock::now());
            if (left.count() > 0) {
                wait.tv_sec = static_cast<time_t>(left.count() / 1000000000);
                wait.tv_nsec = static_cast<long>(left.count() % 1000000000);
            }
        }
        if (ppoll(fds, master >= 0 ? 2 : 1, underWay.empty() ? nullptr : &wait, nullptr) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents != 0)
            continue;  // woken to stop
        if (master >= 0 && fds[1].revents != 0) {
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // Only this thread reads the master, so readable-but-empty means the line is gone.
                std::lock_guard<std::mutex> lock(m_mutex);
                m_line.close();
                underWay.clear();
                continue;
            }
            std::vector<LineOutput> outputs;
            bool aborts;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_session.setLineSpeed(m_line.speed());
                const int before = m_session.hostFrames();
                outputs = m_session.feed(buffer, static_cast<size_t>(n));
                aborts = m_session.hostFrames() != before;
            }
            if (aborts)
                underWay.clear();
            // Each part goes out its pause after the one before it.
            Clock::time_point at = underWay.empty() ? Clock::now() : underWay.back().at;
            for (LineOutput& out : outputs) {
                at += out.pause;
                underWay.push_back({ std::move(out), at });
            }
        }
        while (!underWay.empty() && underWay.front().at <= Clock::now()) {
            const LineOutput out = std::move(underWay.front().output);
            underWay.pop_front();
            if (!perform(out))
                underWay.clear();
        }
    }
}

// Writes one part of an answer, or closes the line; false once the line is closed.
bool SimulatedReader::perform(const LineOutput& out)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (out.closeLine) {
        // A replacement line is linked before the old one hangs up, so a host that sees
        // the hang-up finds the new line at once.
        PtyLine fresh;
        if (m_reopen && fresh.open()) {
            auto handler = m_reopen;
            lock.unlock();
            handler(fresh.devicePath());
            lock.lock();
            m_path = fresh.devicePath();
        }
        m_line.replaceWith(fresh);
        return false;
    }
    const int master = m_line.masterFd();
    lock.unlock();
    size_t done = 0;
    while (master >= 0 && done < out.bytes.size()) {
        const ssize_t n = write(master, out.bytes.data() + done, out.bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace vnq::sim
