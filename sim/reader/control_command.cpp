/*
 * Turns one control-socket line into a ControlCommand. The line is split at whitespace, and the
 * first word together with the word count picks the case. Each argument is checked before the
 * command is filled in. Every failure goes through fail, which stores the reason only when error
 * is non-null and returns nullopt.
 */
#include "control_command.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <vector>

namespace vnq::sim {

namespace {

// An odd digit count fails. Each pair is checked with isxdigit before strtoul runs, so strtoul
// never sees a sign or leading space: "0aFF" gives {0x0A, 0xFF}. The output is cleared first, so
// it holds partial bytes when a later pair fails.
bool parseHex(const std::string& text, std::vector<uint8_t>* out)
{
    if (text.size() % 2 != 0)
        return false;
    out->clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        const std::string pair = text.substr(i, 2);
        char* end = nullptr;
        if (!std::isxdigit(static_cast<unsigned char>(pair[0])) || !std::isxdigit(static_cast<unsigned char>(pair[1])))
            return false;
        out->push_back(static_cast<uint8_t>(std::strtoul(pair.c_str(), &end, 16)));
    }
    return true;
}

// Needs exactly 16 hex digits. *out is written only on success, so a failed PMm leaves
// kDefaultPmm's copy untouched.
bool parseEight(const std::string& text, std::array<uint8_t, 8>* out)
{
    std::vector<uint8_t> bytes;
    if (!parseHex(text, &bytes) || bytes.size() != 8)
        return false;
    std::copy(bytes.begin(), bytes.end(), out->begin());
    return true;
}

std::optional<ControlCommand> fail(std::string* error, const std::string& reason)
{
    if (error)
        *error = reason;
    return std::nullopt;
}

}  // namespace

std::optional<ControlCommand> parseControlCommand(const std::string& line, std::string* error)
{
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    if (words.empty())
        return fail(error, "empty command");

    ControlCommand cmd;
    const std::string& verb = words[0];
    // A known verb with the wrong word count, such as "none x", falls through to "unknown
    // command". Kind stays Field here.
    if (verb == "none" && words.size() == 1) {
        cmd.field = CardField::none();
    } else if (verb == "reads" && words.size() == 1) {
        cmd.kind = ControlCommand::Kind::Reads;
    } else if (verb == "quit" && words.size() == 1) {
        cmd.kind = ControlCommand::Kind::Quit;
    } else if (verb == "felica" && (words.size() == 2 || words.size() == 3)) {
        // With only an IDm given, the PMm stays kDefaultPmm.
        std::array<uint8_t, 8> idm{}, pmm = kDefaultPmm;
        if (!parseEight(words[1], &idm) || (words.size() == 3 && !parseEight(words[2], &pmm)))
            return fail(error, "felica takes an IDm and an optional PMm of 16 hex digits each");
        cmd.field = CardField::felica(idm, pmm);
    } else if (verb == "typea" && (words.size() == 2 || words.size() == 3)) {
        std::vector<uint8_t> id, extra;
        // The ID must be 8, 14 or 20 hex digits; any other length fails.
        if (!parseHex(words[1], &id) || (id.size() != 4 && id.size() != 7 && id.size() != 10))
            return fail(error, "typea takes an ID of 4, 7 or 10 bytes in hex");
        if (words.size() == 3 && (!parseHex(words[2], &extra) || extra.empty()))
            return fail(error, "the bytes after the ID must be hex");
        cmd.field = CardField::typeA(id, extra);
    } else if (verb == "fault" && (words.size() == 2 || words.size() == 3)) {
        const auto fault = faultFromName(words[1]);
        if (!fault)
            return fail(error, "unknown fault " + words[1]);
        cmd.kind = ControlCommand::Kind::Fault;
        cmd.fault = *fault;
        if (words.size() == 3) {
            char* end = nullptr;
            // The count must be the whole word in decimal, from 1 to 1000000. Without it, count
            // stays -1.
            const long count = std::strtol(words[2].c_str(), &end, 10);
            if (*end != '\0' || count < 1 || count > 1000000)
                return fail(error, "the fault count must be a positive number");
            cmd.count = static_cast<int>(count);
        }
    } else {
        return fail(error, "unknown command: " + line);
    }
    return cmd;
}

}  // namespace vnq::sim
