/*
 * Keeps the settings read from the command line and builds on them the steps that tests share: run
 * the program, make its output plain, render it for messages. configure() must succeed before
 * runProgram(), which takes the command and the platform from those settings. A run's raw output
 * passes through plainLineEnds(), which gathers line-end faults as text instead of failing, so the
 * test decides what to assert.
 */
#include "harness.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

namespace test {
namespace {

// What the command line asked for, set once by configure() before any test.
struct Settings {
    std::vector<std::string> command;
    bool windows = false;
    bool update = false;
};

// A function-local static is built at the first call, so it does not depend on the order in which
// static objects are initialised.
Settings& settings() {
    static Settings value;
    return value;
}

} // namespace

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return lines;
}

const std::vector<std::string>& programCommand() {
    return settings().command;
}

bool onWindows() {
    return settings().windows;
}

bool updating() {
    return settings().update;
}

// Any other word before `--` is refused, so GoogleTest's own options must be gone from argv by
// then.
bool configure(int argc, char** argv, std::string& problem) {
    int i = 1;
    for (; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        if (std::string_view(argv[i]) == "--windows") {
            settings().windows = true;
        } else if (std::string_view(argv[i]) == "--update") {
            settings().update = true;
        } else {
            problem = std::string("unknown option ") + argv[i];
            return false;
        }
    }
    // Without `--` the loop leaves i at argc, and i + 1 would point past the end; the clamp gives
    // an empty command instead, which the next check reports.
    settings().command.assign(argv + std::min(i + 1, argc), argv + argc);
    if (settings().command.empty()) {
        problem =
            "usage: catalogo-cd-tests [gtest options] [--windows] [--update] -- [LAUNCHER...] "
            "PROGRAM";
        return false;
    }
    return true;
}

std::string plainLineEnds(std::string_view raw, std::string& problems) {
    if (!onWindows()) {
        return std::string(raw);
    }
    std::string plain;
    std::size_t lineNumber = 0;
    for (std::string_view line : splitLines(raw)) {
        ++lineNumber;
        // The size test comes first because a lone "\n" would make size() - 2 wrap round and
        // substr throw.
        if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n") {
            line.remove_suffix(2);
            plain.append(line).push_back('\n');
        } else {
            problems += "line " + std::to_string(lineNumber) +
                        " does not end in CR LF: " + escape(line) + "\n";
            plain.append(line);
        }
    }
    return plain;
}

Run runProgram(std::string_view input, milliseconds timeout, const Redirects& redirects) {
    Run result;
    result.raw = run(programCommand(), input, timeout, redirects);
    // On a loaded machine wine now and then ends a program at once, before it
    // has written a byte to either stream: that run is wine's, and is made
    // again once. The program's own failures say why on standard error, and a
    // fault that gives nothing at all shows twice, and in the Linux runs too.
    if (onWindows() && result.raw.status != 0 && !result.raw.timedOut && result.raw.out.empty() &&
        result.raw.err.empty()) {
        std::fprintf(stderr,
                     "note: under wine the program ended at once, status %d, writing "
                     "nothing: run again\n",
                     result.raw.status);
        // The second run replaces the first whole and gets the full timeout again.
        result.raw = run(programCommand(), input, timeout, redirects);
    }
    result.out = plainLineEnds(result.raw.out, result.lineEndProblems);
    result.err = plainLineEnds(result.raw.err, result.lineEndProblems);
    return result;
}

void SilenceWindow::lineArrived() {
    if (sentAt_) {
        slowest_ = std::max(slowest_, Clock::now() - *sentAt_);
        // Cleared so that further lines of the same answer are not timed as slower answers.
        sentAt_.reset();
    }
}

milliseconds SilenceWindow::length() const {
    // Rounded up, never below the measured time: with a minimum of 100 ms, a slowest answer of
    // 30.2 ms gives 120.8, so 121 ms.
    return std::max(minimum_, std::chrono::ceil<milliseconds>(slowest_ * kTimesSlowest));
}

std::string escape(std::string_view bytes) {
    std::string shown;
    for (const char c : bytes) {
        switch (c) {
        case '\n':
            shown += "$\n";
            break;
        case '\t':
            shown += "\\t";
            break;
        case '\r':
            shown += "\\r";
            break;
        case '\0':
            shown += "\\0";
            break;
        case '\\':
            // Doubled so that a typed backslash and t cannot look like a tab.
            shown += "\\\\";
            break;
        default:
            if (c >= ' ' && c <= '~') {
                shown += c;
            } else {
                std::array<char, 5> hex{};
                // The cast keeps a negative char from widening to eight digits: byte 0xE9 gives
                // \xE9, which with its NUL fills the five chars.
                std::snprintf(hex.data(), hex.size(), "\\x%02X", static_cast<unsigned char>(c));
                shown += hex.data();
            }
        }
    }
    return shown;
}

std::string allPrompts() {
    std::string prompts;
    for (int disc = 1; disc <= 3; ++disc) {
        prompts += "Inserisci i dati per il CD " + std::to_string(disc) + "\n";
        prompts += "Qual e' il titolo del Cd? \n"
                   "Qual e' l'autore del Cd? \n"
                   "Qual e' la durata del Cd? \n"
                   "Qual e' il prezzo del Cd? \n"
                   "Inserisci la percentuale di aumento del prezzo\n"
                   "\n";
    }
    return prompts + "Quale CD vuoi visualizzare? (1-3)\n";
}

bool isQuestion(std::string_view line) {
    // The prefix runs past "Inserisci" because the percentage prompt starts with that word too and
    // does await an answer.
    return line != "\n" && line.rfind("Inserisci i dati per il CD ", 0) != 0;
}

} // namespace test
