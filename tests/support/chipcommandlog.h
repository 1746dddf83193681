#pragma once

#include "reader_session.h"

#include <mutex>
#include <optional>
#include <vector>

namespace vnq::test {

// The commands a simulated reader chip was sent (the data of each valid frame), as a test notes
// them through the chip's answer hook, which may run on the reader's own thread.
class ChipCommandLog {
public:
    void note(const vnq::sim::Bytes& command)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_commands.push_back(command);
    }

    // A hook that notes each command and leaves its answer to the chip.
    vnq::sim::ReaderSession::AnswerHook hook()
    {
        return [this](const vnq::sim::Bytes& command, vnq::sim::CardField*) {
            note(command);
            return std::optional<vnq::sim::Bytes>();
        };
    }

    std::vector<vnq::sim::Bytes> commands() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_commands;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<vnq::sim::Bytes> m_commands;
};

}  // namespace vnq::test
