#pragma once

#include "card_field.h"
#include "chip_model.h"
#include "chip_timing.h"
#include "frame_codec.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vnq::sim {

// How the simulated reader misbehaves while answering.
enum class Fault {
    None,        // ACK and response in one write
    Split,       // ACK, a pause, then the response
    Dribble,     // ACK and response one byte at a time
    BadLcs,      // response with a wrong length checksum
    BadDcs,      // response with a wrong data checksum
    ErrorFrame,  // ACK, then the chip's error frame instead of the response
    NoAck,       // the response without an ACK before it
    Silence,     // no answer at all
    Close,       // the line is closed instead of answering
};

std::optional<Fault> faultFromName(const std::string& name);

// One write to the line, after a pause; or the end of the line.
struct LineOutput {
    Bytes bytes;
    Micros pause{ 0 };
    bool closeLine = false;
};

// The reader's protocol state: takes the host's bytes and says what to write back.
class ReaderSession {
public:
    static constexpr Micros kSplitPause{ 5000 };
    static constexpr Micros kDribblePause{ 1000 };

    // Takes the host's bytes; returns the writes of the answer they call for, if any (see
    // hostFrames for an answer that an earlier feed called for).
    std::vector<LineOutput> feed(const uint8_t* bytes, size_t count);
    // The commands and ACKs the host has sent so far. One that comes while the answer to an
    // earlier command is still under way (a host that gave up on it, as a host whose time-out
    // has passed does) aborts that answer: whatever of it is not yet out is not sent.
    int hostFrames() const { return m_hostFrames; }

    // A new field starts the count of polls that found its card again.
    void setField(const CardField& field)
    {
        m_field = field;
        m_cardReads = 0;
    }
    const CardField& field() const { return m_field; }

    // The fault applies to the next count commands, or to all of them when count is negative.
    void setFault(Fault fault, int count = -1);

    // Called with each command before it is answered. It may change the card field (to move
    // cards between two polls) and may return answer data to send in place of the chip's. The
    // session keeps nothing of an exchange past it: what a test wants to see of the commands it
    // notes through this hook.
    using AnswerHook = std::function<std::optional<Bytes>(const Bytes& command, CardField* field)>;
    void setAnswerHook(AnswerHook hook) { m_hook = std::move(hook); }

    // How long each exchange takes (ChipTiming); instant by default. A paced chip writes its
    // ACK at once and its response once the exchange's time has passed.
    void setTiming(const ChipTiming& timing) { m_timing = timing; }
    // The speed the host set on the line, in bits per second.
    void setLineSpeed(unsigned bitsPerSecond) { m_lineSpeed = bitsPerSecond; }

    // Holds the next `answers` answers back by `delay` each, as a machine too busy to run the
    // reader's process does: nothing of such an answer, its ACK included, goes out before the
    // delay has passed. A chip on the board answers in milliseconds, whatever its host does.
    void holdAnswers(int answers, Micros delay)
    {
        m_heldAnswers = answers > 0 ? answers : 0;
        m_holdDelay = delay;
    }

    int badFrames() const { return m_badFrames; }
    // Polls answered intact with the card of the field on it since the field was set.
    int cardReads() const { return m_cardReads; }
    ChipModel& chip() { return m_chip; }

private:
    Fault takeFault();
    std::vector<LineOutput> respond(const Bytes& command);
    std::vector<LineOutput> answer(const Bytes& command);

    FrameParser m_parser;
    ChipModel m_chip;
    CardField m_field;
    Fault m_fault = Fault::None;
    int m_faultCount = -1;
    int m_badFrames = 0;
    int m_hostFrames = 0;
    int m_cardReads = 0;
    AnswerHook m_hook;
    ChipTiming m_timing = ChipTiming::instant();
    unsigned m_lineSpeed = ChipTiming::kLineSpeed;
    int m_heldAnswers = 0;
    Micros m_holdDelay{ 0 };
};

}  // namespace vnq::sim
