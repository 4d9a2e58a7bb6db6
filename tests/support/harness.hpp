// What every test needs to know about the program under test, and the helpers
// that turn its output into something a failure message can show.
#pragma once

#include "process.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test {

// The command that starts the program: a launcher prefix (an emulator, a
// memory checker) may stand before the executable. Set once from the command line.
const std::vector<std::string>& programCommand();

// Whether the program under test is the Windows one: it writes CR LF at each
// line end, and some faults end it differently.
bool onWindows();

// Whether the transcripts are to be rewritten from the program (--update)
// instead of checked.
bool updating();

// Parses `[--windows] [--update] -- COMMAND...`; returns false and explains on
// a bad line.
bool configure(int argc, char** argv, std::string& problem);

// Splits `text` into its lines, each with its line end; a last line without
// one comes as it is. The views point into `text`.
std::vector<std::string_view> splitLines(std::string_view text);

// Checks that on a CR LF platform every line of `raw` ends in CR LF, names
// each line that does not in `problems`, and returns the text with plain line ends.
std::string plainLineEnds(std::string_view raw, std::string& problems);

// Runs the program on `input`. Its standard output and error come back with
// the line ends already checked and made plain: on a CR LF platform every line
// must end in CR LF, and each offending line is named in `lineEndProblems`.
struct Run {
    Outcome raw;
    std::string out;
    std::string err;
    std::string lineEndProblems;
};
Run runProgram(std::string_view input, milliseconds timeout = milliseconds(20000),
               const Redirects& redirects = {});

// How long the program must stay silent, or keep running, to show that it
// waits for input. On a busy machine a program that does not wait could be kept
// off the processor for as long as a fixed window; so the window grows with
// how slowly the program answers now: it is the larger of `minimum` and
// kTimesSlowest times the slowest answer seen so far, from input sent to the
// program's next whole line. One per run of the program.
class SilenceWindow {
public:
    static constexpr int kTimesSlowest = 4;

    explicit SilenceWindow(milliseconds minimum) : minimum_(minimum) {}

    // Input has just gone to the program.
    void sent() { sentAt_ = Clock::now(); }
    // A whole line of the program's has just arrived: if input went to the
    // program since the last one, the line is its answer.
    void lineArrived();

    [[nodiscard]] milliseconds length() const;

private:
    milliseconds minimum_;
    std::optional<Clock::time_point> sentAt_;
    Clock::duration slowest_{};
};

// Renders bytes the way the case files write them: `\t`, `\r`, `\0`, `\\`,
// `\xHH` for other unprintable bytes, and `$` at each line end, so that a
// trailing blank shows. Two such renderings compared with EXPECT_EQ show
// GoogleTest's line diff.
std::string escape(std::string_view bytes);

// The prompts of the input passes and the choice prompt, as the program
// writes them before it answers the choice.
std::string allPrompts();

// Whether `line`, one line of allPrompts(), is a question: the program reads
// an answer after it.
bool isQuestion(std::string_view line);

} // namespace test
