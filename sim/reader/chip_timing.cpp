#include "chip_timing.h"

namespace vnq::sim {

namespace {

constexpr unsigned kBitsPerByte = 10;

constexpr uint8_t kListTarget = 0x4A;
constexpr uint8_t kTypeA = 0x00;
constexpr uint8_t kFelica212 = 0x01;
constexpr uint8_t kFelica424 = 0x02;

// FeliCa polling: the request (preamble, sync code, length, command, system code, request code,
// time slot number and CRC: 16 bytes) at the poll's rate, then the card's answer within one of
// the slots the request opened, each 1.208 ms long, the first 2.417 ms after the request.
constexpr unsigned kFelicaRequestBits = 16 * 8;
constexpr Micros kFelicaFirstSlot{ 2417 };
constexpr Micros kFelicaSlot{ 1208 };

// Type A at 106 kbit/s, each exchange with its frame delay and guard time: the wake-up and its
// answer, the anti-collision and the select of each cascade level of the ID (one for 4 bytes,
// two for 7, three for 10), and the request and answer to select of a card that sends one.
constexpr Micros kTypeAWakeUp{ 800 };
constexpr Micros kTypeACascadeLevel{ 2000 };
constexpr Micros kTypeAAnswerToSelect{ 2000 };

Micros felicaPolling(const Bytes& command)
{
    const unsigned kbps = command[3] == kFelica424 ? 424 : 212;
    const unsigned slots = command.size() >= 9 ? command[8] + 1u : 1u;
    return Micros((kFelicaRequestBits * 1000 + kbps - 1) / kbps) + kFelicaFirstSlot + kFelicaSlot * slots;
}

// The answer data: D5 4B, targets, target number, SENS_RES (2), SEL_RES, ID length, ID, and any
// bytes of the answer to select.
Micros typeAActivation(const Bytes& answer)
{
    const size_t idLength = answer.size() > 7 ? answer[7] : 4;
    const int levels = idLength <= 4 ? 1 : idLength <= 7 ? 2 : 3;
    const bool answerToSelect = answer.size() > 8 + idLength;
    return kTypeAWakeUp + kTypeACascadeLevel * levels + (answerToSelect ? kTypeAAnswerToSelect : Micros(0));
}

}  // namespace

Micros ChipTiming::lineTime(size_t bytes, unsigned bitsPerSecond)
{
    const unsigned long long bits = static_cast<unsigned long long>(bytes) * kBitsPerByte;
    const unsigned bps = bitsPerSecond > 0 ? bitsPerSecond : kLineSpeed;
    return Micros((bits * 1000000 + bps - 1) / bps);
}

Micros ChipTiming::fieldTime(const Bytes& command, const Bytes& answer, Micros emptyFieldPoll)
{
    const bool listTarget = command.size() >= 4 && command[0] == 0xD4 && command[1] == kListTarget &&
                            answer.size() >= 3 && answer[0] == 0xD5 && answer[1] == kListTarget + 1;
    if (!listTarget)
        return Micros(0);
    if (answer[2] == 0)
        return emptyFieldPoll;
    switch (command[3]) {
    case kTypeA:
        return typeAActivation(answer);
    case kFelica212:
    case kFelica424:
        return felicaPolling(command);
    default:
        return Micros(0);
    }
}

Micros ChipTiming::exchangeTime(const Bytes& command, const Bytes& answer, unsigned bitsPerSecond) const
{
    if (!m_paced)
        return Micros(0);
    const size_t bytes = frameLength(command.size()) + ackFrame().size() + frameLength(answer.size());
    return lineTime(bytes, bitsPerSecond) + fieldTime(command, answer, m_emptyFieldPoll);
}

}  // namespace vnq::sim
