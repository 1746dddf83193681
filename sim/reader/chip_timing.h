#pragma once

#include "frame_codec.h"

#include <chrono>
#include <cstddef>

namespace vnq::sim {

using Micros = std::chrono::microseconds;

// How long the reader chip takes over one exchange on its serial line: the frames' bytes at the
// line's speed, and the chip's own time on the radio field for a poll. An instant chip, the
// default, answers at once; the simulated board's chip takes a real chip's time, so that a host
// that polls without pause waits on it, and spends on it, what it would on the board.
class ChipTiming {
public:
    // The line's speed until the host sets another.
    static constexpr unsigned kLineSpeed = 115200;
    // How long the chip polls an empty field before it answers "no target": well inside the
    // card service's 100 ms exchange time-out.
    static constexpr Micros kEmptyFieldPoll{ 50000 };

    static ChipTiming instant() { return ChipTiming(false, Micros(0)); }
    static ChipTiming ofTheBoard(Micros emptyFieldPoll = kEmptyFieldPoll) { return ChipTiming(true, emptyFieldPoll); }

    // One byte on the line: a start bit, eight data bits and a stop bit.
    static Micros lineTime(size_t bytes, unsigned bitsPerSecond);
    // The chip's time on the field for a list-target command and its answer data: the
    // FeliCa polling's request and time slots, or a Type A card's activation; kEmptyFieldPoll's
    // worth where no card answered. Other commands take none.
    static Micros fieldTime(const Bytes& command, const Bytes& answer, Micros emptyFieldPoll);

    // The whole exchange of a command and its answer data, from the host's write of the
    // command's frame until the last byte of the response frame is in: the two frames and the
    // ACK on the line, and the chip's time on the field.
    Micros exchangeTime(const Bytes& command, const Bytes& answer, unsigned bitsPerSecond) const;

private:
    ChipTiming(bool paced, Micros emptyFieldPoll) : m_paced(paced), m_emptyFieldPoll(emptyFieldPoll) {}

    bool m_paced;
    Micros m_emptyFieldPoll;
};

}  // namespace vnq::sim
