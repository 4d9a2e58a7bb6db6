// The program in a terminal, as a person starts it. A Windows console window
// that belongs to the program alone (a double-click, a shortcut) would close
// with the last line of the report: there the program asks for Enter and
// waits. In a console that a shell shares, and on Linux, it ends by itself.
// The program runs on a pseudo-terminal opened here, since the tests
// themselves may have no terminal at all.

#include "support/harness.hpp"
#include "support/screen.hpp"
#include "support/transcript.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <pty.h>
#include <unistd.h>

namespace {

using test::Clock;
using test::milliseconds;

// Long enough for wine to bring up a console (and, at the first key, its
// desktop) on a loaded machine; short enough that a program that hangs
// fails the test instead of stalling the suite.
constexpr milliseconds kPatience(30000);
// The shortest time a program that waits for Enter must stay put, and silent;
// a slow answer to the keys typed lengthens it (test::SilenceWindow).
constexpr milliseconds kQuiet(500);
// The size of the terminal the child gets (see test::Redirects::terminal).
constexpr int kRows = 100;
constexpr int kColumns = 132;

// `text` as a terminal shows it: without blanks at the ends of lines.
std::string shown(std::string_view text) {
    std::string result;
    for (std::string_view line : test::splitLines(text)) {
        line = line.substr(0, line.find_last_not_of(" \n") + 1);
        result.append(line).push_back('\n');
    }
    return result;
}

// How the program is started.
enum class Start {
    windowsOwnConsole, // wine starts it on the terminal: the console is the program's alone
    windowsThroughCmd, // cmd /c starts it, and shares its console with it
    linuxTerminal,     // the Linux program, straight on the terminal
};

// Keys typed once the program has shown `shown`, and how the terminal echoes them.
struct Step {
    std::string shown;
    std::string keys;
    std::string echo;
};

struct Case {
    std::string name;
    Start start;
    bool waitsForEnter; // after `rest`, until Enter
    std::string input;  // when not empty, standard input is a file that holds it
    std::string output; // when not empty, standard output is a file that must end up holding it
    std::vector<Step> steps;
    std::string rest; // what the terminal shows after the last keys
};

void PrintTo(const Case& console, std::ostream* os) {
    *os << console.name;
}

// The prompts as they come between answers, each piece ending in a question.
std::vector<std::string> questions() {
    const std::string prompts = test::allPrompts();
    std::vector<std::string> pieces(1);
    for (const std::string_view line : test::splitLines(prompts)) {
        pieces.back() += line;
        if (test::isQuestion(line)) {
            pieces.emplace_back();
        }
    }
    pieces.pop_back();
    return pieces;
}

// The prompts from question `first` on, nothing typed in between.
std::string unanswered(std::size_t first) {
    const std::vector<std::string> asked = questions();
    std::string text;
    for (std::size_t i = first; i < asked.size(); ++i) {
        text += asked[i];
    }
    return text;
}

// Each answer typed on its own line, once its question is shown.
std::vector<Step> answered(const std::vector<std::string>& answers) {
    const std::vector<std::string> asked = questions();
    std::vector<Step> steps;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        steps.push_back({asked.at(i), answers[i] + "\r", answers[i] + "\n"});
    }
    return steps;
}

// The README's session, choosing the first disc.
std::vector<std::string> sessionAnswers() {
    std::vector<std::string> answers = test::workedExampleAnswers();
    answers.emplace_back("1");
    return answers;
}

std::string sessionOnOneLine() {
    std::string line;
    for (const std::string& answer : sessionAnswers()) {
        line += (line.empty() ? "" : " ") + answer;
    }
    return line;
}

// What the program writes after the prompts for the README's session.
std::string sessionReport() {
    return test::loadTranscript("worked-example").output.substr(test::allPrompts().size());
}

const std::string kAskEnter = "Premi Invio per chiudere la finestra.\n";

std::vector<Step> endedEarly() {
    std::vector<Step> steps = answered({"Canzoni", "Anonimo", "45.5"});
    // Ctrl+Z, then Enter: the end of the input. The console echoes it as ^Z.
    steps.push_back({questions().at(3), "\x1a\r", "^Z\n"});
    return steps;
}

std::vector<Case> cases() {
    const std::string oneLine = sessionOnOneLine();
    const std::string report = sessionReport();
    return {
        {"WindowsOwnConsoleWaitsForEnter", Start::windowsOwnConsole, true, "", "",
         answered(sessionAnswers()), report + kAskEnter},
        // The input ends after three answers; the window must still stay.
        {"WindowsOwnConsoleWaitsAfterCtrlZ", Start::windowsOwnConsole, true, "", "", endedEarly(),
         unanswered(4) + "Scelta non valida!\n" + kAskEnter},
        // Enter pressed twice after the last answer: the second one was typed
        // before the report was there to be read, and must not close the window.
        {"WindowsOwnConsoleIgnoresEnterTypedAhead",
         Start::windowsOwnConsole,
         true,
         "",
         "",
         {{questions().at(0), oneLine + "\r\r", oneLine + "\n"}},
         unanswered(1) + report + kAskEnter},
        // The console is the program's alone, but one of its streams is not the console.
        {"WindowsOwnConsoleWithInputFromAFileEndsAtOnce",
         Start::windowsOwnConsole,
         false,
         oneLine + "\n",
         "",
         {},
         test::allPrompts() + report},
        {"WindowsOwnConsoleWithOutputToAFileEndsAtOnce",
         Start::windowsOwnConsole,
         false,
         "",
         test::allPrompts() + report,
         {{"", oneLine + "\r", oneLine + "\n"}},
         ""},
        {"WindowsConsoleSharedWithCmdEndsAtOnce", Start::windowsThroughCmd, false, "", "",
         answered(sessionAnswers()), report},
        {"LinuxTerminalEndsAtOnce", Start::linuxTerminal, false, "", "", answered(sessionAnswers()),
         report},
    };
}

// `unixPath` as Windows programs under wine see it, on the drive that wine
// maps to the Unix root.
std::string windowsPath(const std::string& unixPath) {
    std::string path = "Z:" + std::filesystem::absolute(unixPath).lexically_normal().string();
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::vector<std::string> commandFor(Start start) {
    std::vector<std::string> command = test::programCommand();
    if (start == Start::windowsThroughCmd) {
        const std::string program = windowsPath(command.back());
        command.pop_back();
        command.insert(command.end(), {"cmd", "/c", program});
    }
    return command;
}

// A file of the test's own, gone when the test ends.
struct ScratchFile {
    // Named after the process too: test runs of other build trees may run at the same time.
    explicit ScratchFile(const std::string& name)
        : path(testing::TempDir() + "catalogo-" + std::to_string(::getpid()) + "-" + name) {}
    ~ScratchFile() {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    ScratchFile(ScratchFile&&) = delete;
    ScratchFile& operator=(ScratchFile&&) = delete;

    std::string path;
};

std::string contentsOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The program on a terminal, and what that terminal shows.
class Console {
public:
    Console(const std::vector<std::string>& command, const test::Redirects& redirects)
        : child_(command, redirects) {}

    // Reads until the terminal shows exactly `expected`; false when the
    // deadline passes or the output ends first.
    bool shows(const std::string& expected, Clock::time_point deadline) {
        return showsWhen([&expected](const std::string& text) { return text == expected; },
                         deadline);
    }

    // Reads until the terminal shows `start` at its top, whatever follows.
    bool showsAtLeast(const std::string& start, Clock::time_point deadline) {
        return showsWhen(
            [&start](const std::string& text) { return text.compare(0, start.size(), start) == 0; },
            deadline);
    }

    // Waits until the terminal passes each key on as it comes. wine's console
    // takes the keyboard over that way only when the program first reads; keys
    // typed earlier would reach it already changed by the Unix terminal (Enter
    // as a line feed).
    bool passesKeysOn(Clock::time_point deadline) {
        while (!child_.passesKeysOn()) {
            if (Clock::now() >= deadline ||
                !child_.waitForOutput(std::min(deadline, Clock::now() + milliseconds(10)))) {
                return false;
            }
        }
        return true;
    }

    void type(std::string_view keys) {
        if (!child_.send(keys, Clock::now() + kPatience)) {
            throw std::runtime_error("cannot type on the terminal");
        }
    }

    // Whether the child goes on running for `period`, the terminal still open
    // and nothing more written on it.
    bool staysQuiet(milliseconds period) {
        const std::size_t before = child_.output().size();
        const auto deadline = Clock::now() + period;
        while (Clock::now() < deadline) {
            if (!child_.waitForOutput(deadline)) {
                return false;
            }
        }
        return child_.output().size() == before && child_.running();
    }

    // Waits for the child to end, and takes in its last output.
    test::Outcome finish() {
        test::Outcome outcome = child_.finish(Clock::now() + kPatience);
        screen_.follow(outcome.out);
        raw_ = std::move(outcome.out);
        return outcome;
    }

    [[nodiscard]] std::string screen() const { return screen_.text(); }
    [[nodiscard]] std::string raw() const { return raw_.empty() ? child_.output() : raw_; }

private:
    template <typename Wanted> bool showsWhen(const Wanted& wanted, Clock::time_point deadline) {
        for (;;) {
            screen_.follow(child_.output());
            if (wanted(screen_.text())) {
                return true;
            }
            if (Clock::now() >= deadline || !child_.waitForOutput(deadline)) {
                return false;
            }
        }
    }

    test::Child child_;
    test::Screen screen_{kRows, kColumns};
    std::string raw_; // all that reached the terminal, once the child has ended
};

// Whether a terminal can be had here at all: a build root may have no
// /dev/pts, and then there is nothing to run the program on.
bool terminalsAvailable() {
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
        return false;
    }
    ::close(master);
    ::close(slave);
    return true;
}

class Consoles : public testing::TestWithParam<Case> {};

TEST_P(Consoles, ShowTheRunAndWaitForEnterOnlyInAWindowOfItsOwn) {
    const Case& console = GetParam();
    if (test::onWindows() != (console.start != Start::linuxTerminal)) {
        GTEST_SKIP() << "a case for the " << (test::onWindows() ? "Linux" : "Windows")
                     << " program";
    }
    if (!terminalsAvailable()) {
        GTEST_SKIP() << "skipped: no pseudo-terminal here (openpty failed)";
    }
    const ScratchFile input(console.name + ".in");
    const ScratchFile output(console.name + ".out");
    test::Redirects redirects;
    redirects.terminal = true;
    if (!console.input.empty()) {
        std::ofstream(input.path, std::ios::binary) << console.input;
        redirects.stdinPath = input.path;
    }
    if (!console.output.empty()) {
        redirects.stdoutPath = output.path;
    }
    Console terminal(commandFor(console.start), redirects);
    const auto failure = [&terminal](const std::string& expected) {
        return "expected screen:\n" + test::escape(expected) + "actual screen:\n" +
               test::escape(terminal.screen()) +
               "what reached the terminal: " + test::escape(terminal.raw());
    };

    test::SilenceWindow quiet(kQuiet);
    std::string expected;
    // Waits for the first line of `next`: the program's answer to the keys typed last.
    const auto answerShown = [&terminal, &quiet, &expected](const std::string& next) {
        if (next.empty()) {
            return true;
        }
        const bool arrived = terminal.showsAtLeast(expected + next.substr(0, next.find('\n') + 1),
                                                   Clock::now() + kPatience);
        quiet.lineArrived();
        return arrived;
    };
    for (const Step& step : console.steps) {
        ASSERT_TRUE(answerShown(shown(step.shown))) << failure(expected);
        expected += shown(step.shown);
        ASSERT_TRUE(terminal.shows(expected, Clock::now() + kPatience)) << failure(expected);
        if (console.start != Start::linuxTerminal) {
            ASSERT_TRUE(terminal.passesKeysOn(Clock::now() + kPatience)) << failure(expected);
        }
        terminal.type(step.keys);
        quiet.sent();
        expected += step.echo;
    }
    ASSERT_TRUE(answerShown(shown(console.rest))) << failure(expected);
    expected += shown(console.rest);
    ASSERT_TRUE(terminal.shows(expected, Clock::now() + kPatience)) << failure(expected);
    if (console.waitsForEnter) {
        const milliseconds window = quiet.length();
        ASSERT_TRUE(terminal.staysQuiet(window))
            << "did not wait for Enter for " << window.count() << " ms\n"
            << failure(expected);
        ASSERT_TRUE(terminal.passesKeysOn(Clock::now() + kPatience)) << failure(expected);
        terminal.type("\r");
    }

    const test::Outcome outcome = terminal.finish();
    ASSERT_FALSE(outcome.timedOut) << "still running\n" << failure(expected);
    EXPECT_EQ(outcome.status, 0);
    // Nothing more came: Enter only moves to a new, empty line.
    EXPECT_EQ(test::escape(expected), test::escape(terminal.screen()))
        << "what reached the terminal: " << test::escape(terminal.raw());
    if (redirects.stdoutPath) {
        std::string lineEndProblems;
        EXPECT_EQ(test::escape(console.output),
                  test::escape(test::plainLineEnds(contentsOf(output.path), lineEndProblems)));
        EXPECT_EQ(lineEndProblems, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Starts, Consoles, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

} // namespace
