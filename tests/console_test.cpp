// The program in a terminal, as a person starts it. A Windows console window
// that belongs to the program alone (a double-click, a shortcut) would close
// with the last line of the report: there the program asks for Enter and
// waits. In a console that a shell shares, and on Linux, it ends by itself.
// The program runs on a pseudo-terminal opened here, since the tests
// themselves may have no terminal at all.

#include "support/harness.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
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
// After the program ends, its last output may still be on its way.
constexpr milliseconds kLastOutput(500);
constexpr milliseconds kPollSlice(50);

// What a terminal shows for `raw`: one line per row, blanks at the ends of
// rows dropped. wine's console draws its screen on the terminal instead of
// passing the program's bytes on: it moves the cursor over blanks and clears
// the rest of a row rather than writing blanks, so blanks at a row's end never
// reach the terminal (the transcripts check them byte for byte on pipes). The
// cursor moves that such a console uses are followed; other sequences (cursor
// visibility, colours, titles) change nothing that is shown.
std::string screenOf(std::string_view raw) {
    std::vector<std::string> rows;
    std::size_t row = 0;
    std::size_t column = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            ++row;
        } else if (c == '\b') {
            column -= std::min<std::size_t>(column, 1);
        } else if (c == '\x1b' && raw.substr(i + 1, 1) == "[") {
            // A control sequence: numbers, separators and marks, then a letter.
            std::array<std::size_t, 2> numbers{};
            std::size_t count = 0;
            for (i += 2; i < raw.size() && raw[i] >= ' ' && raw[i] <= '?'; ++i) {
                if (raw[i] == ';') {
                    count = std::min(count + 1, numbers.size() - 1);
                } else if (raw[i] >= '0' && raw[i] <= '9') {
                    numbers.at(count) =
                        numbers.at(count) * 10 + static_cast<std::size_t>(raw[i] - '0');
                }
            }
            const std::size_t first = std::max<std::size_t>(numbers[0], 1);
            const std::size_t second = std::max<std::size_t>(numbers[1], 1);
            switch (i < raw.size() ? raw[i] : '\0') {
            case 'A':
                row -= std::min(row, first);
                break;
            case 'B':
                row += first;
                break;
            case 'C':
                column += first;
                break;
            case 'D':
                column -= std::min(column, first);
                break;
            case 'G':
                column = first - 1;
                break;
            case 'H':
                row = first - 1;
                column = second - 1;
                break;
            case 'K':
                if (row < rows.size() && rows[row].size() > column) {
                    rows[row].resize(column);
                }
                break;
            default:
                break;
            }
        } else if (c == '\x1b' && raw.substr(i + 1, 1) == "]") {
            // A title or the like, up to BEL or ESC backslash.
            i = std::min(raw.find_first_of("\a\x1b", i + 2), raw.size());
            i += raw.substr(i, 1) == "\x1b" ? 1 : 0;
        } else if (c == '\x1b') {
            ++i;
        } else if (static_cast<unsigned char>(c) >= ' ') {
            rows.resize(std::max(rows.size(), row + 1));
            std::string& text = rows[row];
            text.resize(std::max(text.size(), column + 1), ' ');
            text[column++] = c;
        }
    }
    for (std::string& text : rows) {
        text.erase(text.find_last_not_of(' ') + 1);
    }
    // Empty rows at the bottom (the cursor's, for one) show nothing.
    while (!rows.empty() && rows.back().empty()) {
        rows.pop_back();
    }
    std::string screen;
    for (const std::string& text : rows) {
        screen += text + '\n';
    }
    return screen;
}

// `text` as a terminal shows it: without blanks at the ends of lines.
std::string shown(std::string_view text) {
    std::string result;
    for (std::string_view line : test::splitLines(text)) {
        line = line.substr(0, line.find_last_not_of(" \n") + 1);
        result.append(line).push_back('\n');
    }
    return result;
}

// A child whose standard streams are a terminal of its own, but for those
// that `redirects` sends to files. It is killed, together with whatever it
// started on that terminal, when this goes away.
class Terminal {
public:
    Terminal(const std::vector<std::string>& command, const test::Redirects& redirects) {
        std::vector<std::string> args = command;
        std::vector<char*> argv;
        std::transform(args.begin(), args.end(), std::back_inserter(argv),
                       [](std::string& arg) { return arg.data(); });
        argv.push_back(nullptr);
        // Tall and wide: nothing scrolls or wraps, so the screen holds the whole run.
        winsize size{};
        size.ws_row = 100;
        size.ws_col = 132;
        pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ < 0) {
            throw std::runtime_error("forkpty failed");
        }
        if (pid_ == 0) {
            // A Windows console takes Ctrl+Z as a key that ends the input; a Unix
            // terminal would stop the program instead.
            termios settings{};
            if (::tcgetattr(STDIN_FILENO, &settings) == 0) {
                settings.c_cc[VSUSP] = _POSIX_VDISABLE;
                ::tcsetattr(STDIN_FILENO, TCSANOW, &settings);
            }
            if (redirects.stdinPath) {
                redirect(::open(redirects.stdinPath->c_str(), O_RDONLY), STDIN_FILENO);
            }
            if (redirects.stdoutPath) {
                redirect(::open(redirects.stdoutPath->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
                         STDOUT_FILENO);
            }
            // The harness ignores SIGPIPE; the program must not inherit that.
            ::signal(SIGPIPE, SIG_DFL);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
    }

    ~Terminal() {
        stop();
        ::close(master_);
    }

    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;
    Terminal(Terminal&&) = delete;
    Terminal& operator=(Terminal&&) = delete;

    void type(std::string_view keys) const {
        while (!keys.empty()) {
            const ssize_t n = ::write(master_, keys.data(), keys.size());
            if (n < 0 && errno != EINTR) {
                throw std::runtime_error("cannot type on the terminal");
            }
            keys.remove_prefix(static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        }
    }

    // Waits until the terminal passes each key on as it comes, with no line
    // editing of its own. wine's console takes the keyboard over that way only
    // when the program first reads; keys typed earlier would reach it already
    // changed by the Unix terminal (Enter as a line feed).
    bool passesKeysOn(Clock::time_point deadline) {
        termios settings{};
        while (::tcgetattr(master_, &settings) == 0 && (settings.c_lflag & ICANON) != 0) {
            if (Clock::now() >= deadline ||
                !readUntil(std::min(deadline, Clock::now() + kPollSlice / 5))) {
                return false;
            }
        }
        return true;
    }

    // Reads until the terminal shows exactly `expected`; false when the
    // deadline passes or the output ends first.
    bool shows(const std::string& expected, Clock::time_point deadline) {
        return showsWhen([&expected](const std::string& screen) { return screen == expected; },
                         deadline);
    }

    // Reads until the terminal shows `start` at its top, whatever follows.
    bool showsAtLeast(const std::string& start, Clock::time_point deadline) {
        return showsWhen(
            [&start](const std::string& screen) {
                return screen.compare(0, start.size(), start) == 0;
            },
            deadline);
    }

    // Whether the child goes on running for `period`, the terminal still open
    // and nothing more written on it.
    bool staysQuiet(milliseconds period) {
        const std::size_t before = raw_.size();
        const auto deadline = Clock::now() + period;
        while (Clock::now() < deadline) {
            if (!readUntil(deadline)) {
                return false;
            }
        }
        return raw_.size() == before && !ended();
    }

    // Waits for the child to end, reading what it writes; its exit status, or
    // nothing when the deadline passes first.
    std::optional<int> exitStatus(Clock::time_point deadline) {
        while (!ended()) {
            if (Clock::now() >= deadline) {
                return std::nullopt;
            }
            if (!readUntil(std::min(deadline, Clock::now() + kPollSlice))) {
                std::this_thread::sleep_for(kPollSlice);
            }
        }
        const auto last = Clock::now() + kLastOutput;
        while (Clock::now() < last && readUntil(last)) {
        }
        stop();
        return status_;
    }

    [[nodiscard]] std::string screen() const { return screenOf(raw_); }
    [[nodiscard]] const std::string& raw() const { return raw_; }

private:
    // Reads until what the terminal shows is `wanted`; false when the deadline
    // passes or the output ends first.
    template <typename Wanted> bool showsWhen(const Wanted& wanted, Clock::time_point deadline) {
        while (!wanted(screen())) {
            if (Clock::now() >= deadline || !readUntil(deadline)) {
                return false;
            }
        }
        return true;
    }

    // In the forked child: puts the open file `fd` in place of `standard`.
    static void redirect(int fd, int standard) {
        if (fd < 0 || ::dup2(fd, standard) < 0) {
            ::_exit(127);
        }
        ::close(fd);
    }

    // Takes in what arrives before `deadline`; false once nothing more can come.
    bool readUntil(Clock::time_point deadline) {
        if (master_ < 0) {
            return false;
        }
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        pollfd ready{master_, POLLIN, 0};
        const int events = ::poll(
            &ready, 1, static_cast<int>(std::clamp(left, milliseconds(0), kPatience).count()));
        if (events <= 0) {
            return events == 0 || errno == EINTR;
        }
        std::array<char, 4096> chunk{};
        const ssize_t n = ::read(master_, chunk.data(), chunk.size());
        if (n > 0) {
            raw_.append(chunk.data(), static_cast<std::size_t>(n));
            return true;
        }
        // EIO: every process that had the terminal open has closed it.
        return n < 0 && errno == EINTR;
    }

    // Whether the child has ended. It is left unreaped, so that its process
    // group cannot be another's when stop() ends the group.
    bool ended() {
        if (status_) {
            return true;
        }
        siginfo_t info{};
        if (pid_ < 0 ||
            ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            info.si_pid != pid_) {
            return false;
        }
        status_ = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
        return true;
    }

    // Ends the child and what it started on the terminal: the child leads a
    // process group of its own, which holds wine's console too.
    void stop() {
        if (pid_ > 0) {
            ::kill(-pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

    pid_t pid_ = -1;
    int master_ = -1;
    std::string raw_;
    std::optional<int> status_;
};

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

// The prompts as they come between answers, each piece ending in a question.
std::vector<std::string> questions() {
    const std::string prompts = test::allPrompts();
    std::vector<std::string> pieces(1);
    for (const std::string_view line : test::splitLines(prompts)) {
        pieces.back() += line;
        if (line != "\n" && line.rfind("Inserisci i dati per il CD ", 0) != 0) {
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

// The worked example of the README.
const std::vector<std::string> kAnswers = {"Canzoni", "Anonimo", "45.5",  "20", "10",   "Notturni",
                                           "Chopin",  "60",      "19.99", "7",  "Live", "Band",
                                           "72.25",   "15.5",    "3",     "1"};
const std::string kReport = "Il titolo del CD e' Canzoni\n"
                            "L'autore del CD e' Anonimo\n"
                            "La durata del CD e' di 45.5 minuti\n"
                            "Il prezzo del CD e' 20 euro\n"
                            "Il prezzo del CD e' aumentato del 10% e adesso costa 22 euro\n";
const std::string kAskEnter = "Premi Invio per chiudere la finestra.\n";
const std::string kAnswersOnOneLine =
    "Canzoni Anonimo 45.5 20 10 Notturni Chopin 60 19.99 7 Live Band 72.25 15.5 3 1";

std::vector<Step> endedEarly() {
    std::vector<Step> steps = answered({"Canzoni", "Anonimo", "45.5"});
    // Ctrl+Z, then Enter: the end of the input. The console echoes it as ^Z.
    steps.push_back({questions().at(3), "\x1a\r", "^Z\n"});
    return steps;
}

const Case kCases[] = {
    {"WindowsOwnConsoleWaitsForEnter", Start::windowsOwnConsole, true, "", "", answered(kAnswers),
     kReport + kAskEnter},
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
     {{questions().at(0), kAnswersOnOneLine + "\r\r", kAnswersOnOneLine + "\n"}},
     unanswered(1) + kReport + kAskEnter},
    // The console is the program's alone, but one of its streams is not the console.
    {"WindowsOwnConsoleWithInputFromAFileEndsAtOnce",
     Start::windowsOwnConsole,
     false,
     kAnswersOnOneLine + "\n",
     "",
     {},
     test::allPrompts() + kReport},
    {"WindowsOwnConsoleWithOutputToAFileEndsAtOnce",
     Start::windowsOwnConsole,
     false,
     "",
     test::allPrompts() + kReport,
     {{"", kAnswersOnOneLine + "\r", kAnswersOnOneLine + "\n"}},
     ""},
    {"WindowsConsoleSharedWithCmdEndsAtOnce", Start::windowsThroughCmd, false, "", "",
     answered(kAnswers), kReport},
    {"LinuxTerminalEndsAtOnce", Start::linuxTerminal, false, "", "", answered(kAnswers), kReport},
};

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

void check(const Case& console) {
    const ScratchFile input(console.name + ".in");
    const ScratchFile output(console.name + ".out");
    test::Redirects redirects;
    if (!console.input.empty()) {
        std::ofstream(input.path, std::ios::binary) << console.input;
        redirects.stdinPath = input.path;
    }
    if (!console.output.empty()) {
        redirects.stdoutPath = output.path;
    }
    Terminal terminal(commandFor(console.start), redirects);
    const auto failure = [&terminal](const std::string& expected) {
        return test::diff(expected, terminal.screen()) +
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

    const std::optional<int> status = terminal.exitStatus(Clock::now() + kPatience);
    ASSERT_TRUE(status) << "still running\n" << failure(expected);
    EXPECT_EQ(*status, 0);
    // Nothing more came: Enter only moves to a new, empty line.
    EXPECT_EQ(test::diff(expected, terminal.screen()), "") << failure(expected);
    if (redirects.stdoutPath) {
        std::string lineEndProblems;
        EXPECT_EQ(test::diff(console.output,
                             test::plainLineEnds(contentsOf(output.path), lineEndProblems)),
                  "");
        EXPECT_EQ(lineEndProblems, "");
    }
}

// Each case for the program under test, the Windows one or the Linux one.
TEST(Console, ShowsTheRunAndWaitsForEnterOnlyInAWindowOfItsOwn) {
    for (const Case& console : kCases) {
        if (test::onWindows() == (console.start != Start::linuxTerminal)) {
            SCOPED_TRACE(console.name);
            check(console);
        }
    }
}

} // namespace
