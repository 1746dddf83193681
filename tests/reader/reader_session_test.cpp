// The simulated reader chip's timing of its answers, what it counts and what it keeps.
#include "heapinuse.h"
#include "reader_session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vnq::sim::Bytes;
using vnq::sim::CardField;
using vnq::sim::ChipTiming;
using vnq::sim::LineOutput;
using vnq::sim::Micros;
using vnq::sim::ReaderSession;

const Bytes kFelicaPoll = { 0xD4, 0x4A, 0x01, 0x01, 0x00, 0xFF, 0xFF, 0x01, 0x00 };
const Bytes kTypeAPoll = { 0xD4, 0x4A, 0x01, 0x00 };
const Bytes kRfOff = { 0xD4, 0x32, 0x01, 0x00 };
const CardField kFelicaCard = CardField::felica({ 1, 2, 3, 4, 5, 6, 7, 8 }, vnq::sim::kDefaultPmm);

std::vector<LineOutput> send(ReaderSession& session, const Bytes& command)
{
    const Bytes frame = vnq::sim::buildFrame(command);
    return session.feed(frame.data(), frame.size());
}

// The writes as "pause in microseconds:bytes" words, the ACK named, for readable failures.
std::vector<std::string> timeline(const std::vector<LineOutput>& outputs)
{
    std::vector<std::string> words;
    for (const LineOutput& out : outputs) {
        std::string bytes = out.bytes == vnq::sim::ackFrame() ? "ack" : std::to_string(out.bytes.size()) + " bytes";
        if (out.bytes.size() > 6 && Bytes(out.bytes.begin(), out.bytes.begin() + 6) == vnq::sim::ackFrame())
            bytes = "ack+" + std::to_string(out.bytes.size() - 6) + " bytes";
        words.push_back(std::to_string(out.pause.count()) + ":" + bytes);
    }
    return words;
}

// A chip of the board writes its ACK at once, and its response once the exchange has taken its
// time: the command's frame, the ACK and the response on the line (ten bits a byte), and the
// chip's work on the field.
TEST(SimulatedChipTiming, EachAnswerTakesItsBytesAndItsTimeOnTheField)
{
    struct Case {
        const char* name;
        CardField field;
        Bytes command;
        unsigned lineSpeed;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        // 16 + 6 + 10 bytes, and the chip's 50 ms on an empty field.
        { "FeliCa poll, no card", CardField::none(), kFelicaPoll, 115200, { "0:ack", "52778:10 bytes" } },
        // 16 + 6 + 31 bytes; 0.604 ms of request at 212 kbit/s, 2.417 ms to the first time
        // slot and the one slot of 1.208 ms the poll asked for.
        { "FeliCa poll, a card", kFelicaCard, kFelicaPoll, 115200, { "0:ack", "8830:31 bytes" } },
        // Four slots asked for (time slot number 3), at 424 kbit/s.
        { "FeliCa poll of four slots, a card", kFelicaCard, { 0xD4, 0x4A, 0x01, 0x02, 0x00, 0xFF, 0xFF, 0x01, 0x03 },
          115200, { "0:ack", "12152:31 bytes" } },
        { "Type A poll, a FeliCa card", kFelicaCard, kTypeAPoll, 115200, { "0:ack", "52344:10 bytes" } },
        // 11 + 6 + 19 bytes; the wake-up and one cascade level.
        { "Type A poll, a card of 4 bytes", CardField::typeA({ 4, 0xA1, 0xB2, 0xC3 }), kTypeAPoll, 115200,
          { "0:ack", "5925:19 bytes" } },
        // 11 + 6 + 27 bytes; the wake-up, two cascade levels and the answer to select.
        { "Type A poll, a card of 7 bytes with an answer to select",
          CardField::typeA({ 4, 1, 2, 3, 4, 5, 6 }, { 0x05, 0x78, 0x80, 0x70, 0x02 }), kTypeAPoll, 115200,
          { "0:ack", "10620:27 bytes" } },
        { "RF off", CardField::none(), kRfOff, 115200, { "0:ack", "2257:9 bytes" } },
        { "RF off at 9600 bit/s", CardField::none(), kRfOff, 9600, { "0:ack", "27084:9 bytes" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderSession session;
        session.setTiming(ChipTiming::ofTheBoard());
        session.setLineSpeed(c.lineSpeed);
        session.setField(c.field);
        EXPECT_EQ(timeline(send(session, c.command)), c.expected);
    }
}

// The tests' chip, the default, answers every command in one write at once.
TEST(SimulatedChipTiming, AnInstantChipAnswersAtOnce)
{
    for (const CardField& field : { CardField::none(), kFelicaCard }) {
        ReaderSession session;
        session.setField(field);
        const std::string answer = field.kind == CardField::Kind::None ? "0:ack+10 bytes" : "0:ack+31 bytes";
        EXPECT_EQ(timeline(send(session, kFelicaPoll)), (std::vector<std::string>{ answer }));
    }
}

// A busy machine holds the reader's process up: a held answer goes out, its ACK with it, the
// hold later than the chip would send it. The answers after the held ones are the chip's again.
TEST(SimulatedChipTiming, HeldAnswersGoOutTheirHoldLate)
{
    ReaderSession session;
    session.setTiming(ChipTiming::ofTheBoard());
    session.holdAnswers(2, Micros(1500000));
    const std::vector<std::string> held = { "1500000:ack", "2257:9 bytes" };
    EXPECT_EQ(timeline(send(session, kRfOff)), held);
    EXPECT_EQ(timeline(send(session, kRfOff)), held);
    EXPECT_EQ(timeline(send(session, kRfOff)), (std::vector<std::string>{ "0:ack", "2257:9 bytes" }));
}

// A host frame that follows a command before its answer is out tells that the host gave up on
// that answer (a reader held up past the host's time-out): a new command takes its place, an ACK
// aborts it. Bytes that hold both at once are answered so too.
TEST(SimulatedChipAborts, AHostFrameAfterACommandTakesThePlaceOfItsAnswer)
{
    const Bytes ack = vnq::sim::ackFrame();
    const Bytes rfOff = vnq::sim::buildFrame(kRfOff), typeAPoll = vnq::sim::buildFrame(kTypeAPoll);
    struct Case {
        const char* name;
        std::vector<Bytes> frames;
        std::vector<std::string> answer;
        int hostFrames;
    };
    const Case cases[] = {
        { "a command", { rfOff }, { "0:ack+9 bytes" }, 1 },
        { "a command, then another", { rfOff, typeAPoll }, { "0:ack+10 bytes" }, 2 },
        { "a command, then the host's ACK", { rfOff, ack }, {}, 2 },
        // The ACK the host sends once a reset is answered, then its next command.
        { "the host's ACK, then a command", { ack, rfOff }, { "0:ack+9 bytes" }, 2 },
        { "the wake-up byte and the ACK of a wake-up, then a command", { { 0x55 }, ack, rfOff }, { "0:ack+9 bytes" }, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderSession session;
        Bytes bytes;
        for (const Bytes& frame : c.frames)
            bytes.insert(bytes.end(), frame.begin(), frame.end());
        EXPECT_EQ(timeline(session.feed(bytes.data(), bytes.size())), c.answer);
        EXPECT_EQ(session.hostFrames(), c.hostFrames);
    }
}

// The polls that found the card since it was put on the field: only intact answers with a
// target count, and a new field starts again from none.
TEST(SimulatedChipReads, CountThePollsThatFoundTheCard)
{
    ReaderSession session;
    session.setField(kFelicaCard);
    send(session, kTypeAPoll);  // the wrong kind of card for this poll
    send(session, kRfOff);
    EXPECT_EQ(session.cardReads(), 0);
    send(session, kFelicaPoll);
    session.setFault(vnq::sim::Fault::Split, 1);
    send(session, kFelicaPoll);
    session.setFault(vnq::sim::Fault::BadDcs, 1);
    send(session, kFelicaPoll);  // the host refuses what it gets
    EXPECT_EQ(session.cardReads(), 2);
    session.setField(CardField::none());
    send(session, kFelicaPoll);
    EXPECT_EQ(session.cardReads(), 0);
}

// The card service polls without end, a card on the field or none: what the session keeps of an
// exchange goes with it, so that the reader's memory stays where one exchange left it.
TEST(SimulatedChipMemory, ManyExchangesLeaveTheSessionAtTheSizeOfOne)
{
    const Bytes kRfOn = { 0xD4, 0x32, 0x01, 0x01 };
    ReaderSession session;
    auto cycle = [&](int n) {
        session.setField(n % 2 == 0 ? kFelicaCard : CardField::none());
        for (const Bytes& command : { kFelicaPoll, kTypeAPoll, kRfOff, kRfOn })
            send(session, command);
    };
    cycle(0);
    cycle(1);
    const size_t afterOne = vnq::test::heapInUse();
    for (int n = 0; n < 10000; n++)
        cycle(n);
    const size_t after = vnq::test::heapInUse();
    EXPECT_LE(after, afterOne + 1024) << "40,000 exchanges left " << after - afterOne << " bytes more held";
}

}  // namespace
