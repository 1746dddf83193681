#pragma once

#include "context.h"
#include "processtree.h"

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace vnq::supervise {

// A program the run starts beside the terminal: one row of the run's table.
struct ProgramRow {
    // What the run calls it in its lines ("the display server").
    std::string called;
    std::vector<std::string> argv;
    // Entries of its environment of its own (NAME=value), over the run's.
    std::vector<std::string> environment;
    // Its working folder; the supervisor's where empty.
    std::string folder;
    // Its log under the root, which takes its output; empty where it says its lines in the run's
    // output.
    std::string log;
    // Files removed before it starts (an earlier mock's parameter files).
    std::vector<std::string> removedFirst;
    // How the run knows it is ready: at once; once it listens itself on the socket readyAt; once
    // it listens there and has linked the reader's line, linkedAt; once it has written readyAt.
    enum class Ready { AtOnce, Listens, ListensAndLinked, Writes } ready = Ready::AtOnce;
    std::string readyAt;
    std::string linkedAt;
};

// The edition and display a run starts with.
struct RunPlan {
    std::string root;
    std::string build;
    std::string here;
    std::string edition;  // -Basic, -Cloud or -Merid
    bool standInDisplay = false;
    std::string self;  // the supervisor as the scripts know it, "<pid>:<start>"
};

// The run's programs beside the terminal, in the order they start: the display (the display
// server, or its stand-in), the simulated reader, the card service cardpoll on it, the watch of the
// simulated Wi-Fi adapter, and in a cloud edition the mock cloud.
std::vector<ProgramRow> programsOf(const RunPlan& plan);

// What the run's parameter file a cloud edition's mock cloud writes is called (cloud.param for
// -Cloud, merid.param for -Merid), empty for the basic edition.
std::string mockParameterFile(const std::string& edition);

// A program of the run once started.
struct Program {
    ProgramRow row;
    pid_t pid = 0;
    ProcessEntry entry;
    // The size its log had as it started: what it logs from then on is past it.
    off_t logged = 0;
    // Where its log could not be written, the last lines it said, read by the loop.
    LastWords* words = nullptr;
    std::string notWritten;

    // What the run says of where its lines are: "see <log>", "what it said is above", or its
    // last words where no log took them.
    std::string whereItsLinesAre() const;
    // The last line its log (or its last words) holds past what it held as it started that holds
    // the text, from the text on; empty where none does.
    std::string lastSaid(const std::string& text) const;
};

// Starts the program of the row with the run's mark, holding the root: its log opened for it by
// the write rule, a link in its place removed first; a log that cannot be written is said, and the
// program's lines are kept as its last words instead. Nothing where it could not be started, said.
std::optional<Program> startProgram(Context& context, const ProgramRow& row, const std::vector<std::string>& environment);

// Whether the program is ready, as its row says.
bool isReady(const Program& program);

// What the run says it had not done when it ended before it was ready ("listened on <socket>").
std::string readinessOf(const ProgramRow& row);

}  // namespace vnq::supervise
