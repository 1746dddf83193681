#include "reader_session.h"

#include <utility>

namespace vnq::sim {

std::optional<Fault> faultFromName(const std::string& name)
{
    static const std::pair<const char*, Fault> names[] = {
        { "none", Fault::None },         { "split", Fault::Split },       { "dribble", Fault::Dribble },
        { "badlcs", Fault::BadLcs },     { "baddcs", Fault::BadDcs },     { "errorframe", Fault::ErrorFrame },
        { "noack", Fault::NoAck },       { "silence", Fault::Silence },   { "close", Fault::Close },
    };
    for (const auto& [text, fault] : names) {
        if (name == text)
            return fault;
    }
    return std::nullopt;
}

void ReaderSession::setFault(Fault fault, int count)
{
    m_fault = fault;
    m_faultCount = fault == Fault::None ? -1 : count;
}

Fault ReaderSession::takeFault()
{
    const Fault fault = m_fault;
    if (m_faultCount > 0 && --m_faultCount == 0)
        m_fault = Fault::None;
    return fault;
}

// A host frame that comes before the answer to the command before it is out tells that the host
// has given up on that answer: an ACK aborts it, a new command takes its place. So of the
// commands these bytes hold, only the last is answered, and not where an ACK follows it.
std::vector<LineOutput> ReaderSession::feed(const uint8_t* bytes, size_t count)
{
    std::vector<LineOutput> out;
    for (HostFrame& frame : m_parser.feed(bytes, count)) {
        if (frame.kind == HostFrame::Kind::Bad)
            m_badFrames++;
        if (frame.kind == HostFrame::Kind::Ack) {
            m_hostFrames++;
            out.clear();
        } else if (frame.kind == HostFrame::Kind::Command) {
            m_hostFrames++;
            out = respond(frame.data);
        }
    }
    return out;
}

// The answer to one command, held back while answers are to be held (holdAnswers).
std::vector<LineOutput> ReaderSession::respond(const Bytes& command)
{
    std::vector<LineOutput> out = answer(command);
    if (m_heldAnswers > 0 && !out.empty()) {
        m_heldAnswers--;
        out.front().pause += m_holdDelay;
    }
    return out;
}

std::vector<LineOutput> ReaderSession::answer(const Bytes& command)
{
    const Fault fault = takeFault();
    const Bytes ack = ackFrame();
    std::optional<Bytes> substitute;
    if (m_hook)
        substitute = m_hook(command, &m_field);
    const Bytes data = substitute ? *substitute : m_chip.answer(command, m_field);
    const bool listAnswer = data.size() >= 3 && data[0] == 0xD5 && data[1] == 0x4B;
    const bool reachesHostIntact = fault == Fault::None || fault == Fault::Split || fault == Fault::Dribble;
    if (listAnswer && data[2] > 0 && reachesHostIntact)
        m_cardReads++;
    Bytes response = buildFrame(data);
    const bool extended = response[3] == 0xFF && response[4] == 0xFF;
    // The ACK goes out at once, the response once the whole exchange's time has passed.
    const Micros exchange = m_timing.exchangeTime(command, data, m_lineSpeed);
    switch (fault) {
    case Fault::None:
        break;
    case Fault::Split:
        return { { ack, Micros(0) }, { response, exchange + kSplitPause } };
    case Fault::Dribble: {
        std::vector<LineOutput> out;
        Bytes all = ack;
        all.insert(all.end(), response.begin(), response.end());
        for (size_t i = 0; i < all.size(); i++)
            out.push_back({ { all[i] }, i == 0 ? Micros(0) : kDribblePause + (i == ack.size() ? exchange : Micros(0)) });
        return out;
    }
    case Fault::BadLcs:
        response[extended ? 7 : 4] ^= 0x01;
        break;
    case Fault::BadDcs:
        response[response.size() - 2] ^= 0x01;
        break;
    case Fault::ErrorFrame:
        response = buildFrame({ 0x7F });
        break;
    case Fault::NoAck:
        return { { response, exchange } };
    case Fault::Silence:
        return {};
    case Fault::Close:
        return { { {}, Micros(0), true } };
    }
    if (exchange > Micros(0))
        return { { ack, Micros(0) }, { response, exchange } };
    Bytes all = ack;
    all.insert(all.end(), response.begin(), response.end());
    return { { all, Micros(0) } };
}

}  // namespace vnq::sim
