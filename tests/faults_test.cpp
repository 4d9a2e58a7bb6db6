// Runs that cannot go on: output that cannot be written, input that cannot be
// read, memory that runs out. Each must end with one line on standard error
// and a non-zero status, never with a report built from a cut answer.

#include "support/harness.hpp"
#include "support/transcript.hpp"

#include <csignal>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>

namespace {

// The README's session, all on one line, choosing the first disc.
std::string sessionAnswers() {
    std::string line;
    for (const std::string& answer : test::workedExampleAnswers()) {
        line += answer + " ";
    }
    return line + "1\n";
}

const std::string kAnswers = sessionAnswers();
const std::string kFirstPrompts = "Inserisci i dati per il CD 1\nQual e' il titolo del Cd? \n";

struct Ending {
    int status;
    std::string err;
};

const Ending kWriteFailed{1, "Errore: impossibile scrivere l'output.\n"};

struct Fault {
    const char* name;
    std::size_t titleBytes; // a one-word title of this size comes first
    std::string input;
    test::Redirects redirects;
    Ending ending;
    std::string out; // what reaches a pipe before the fault ends the run
    // How the Windows program ends instead, where that differs.
    std::optional<Ending> onWindows;
};

void PrintTo(const Fault& fault, std::ostream* os) {
    *os << fault.name;
}

test::Redirects readFrom(const std::string& path) {
    test::Redirects redirects;
    redirects.stdinPath = path;
    return redirects;
}

test::Redirects writeTo(const std::string& path) {
    test::Redirects redirects;
    redirects.stdoutPath = path;
    return redirects;
}

test::Redirects stdoutClosed() {
    test::Redirects redirects;
    redirects.closeStdout = true;
    return redirects;
}

test::Redirects readerGone() {
    test::Redirects redirects;
    redirects.readerGone = true;
    return redirects;
}

test::Redirects memoryLimit(unsigned long bytes) {
    test::Redirects redirects;
    redirects.addressSpaceLimit = bytes;
    return redirects;
}

constexpr unsigned long kMiB = 1024UL * 1024UL;

const Fault kFaults[] = {
    {"FullDevice", 0, kAnswers, writeTo("/dev/full"), kWriteFailed, "", std::nullopt},
    {"ClosedStdout", 0, kAnswers, stdoutClosed(), kWriteFailed, "", std::nullopt},
    // A reader that went away: on Unix SIGPIPE ends the program, as it ends
    // any other; Windows has no such signal, and the write fails as above.
    {"ReaderGone", 0, kAnswers, readerGone(), {128 + SIGPIPE, ""}, "", kWriteFailed},
    // Reading a directory fails with an error that is neither the end of the
    // input nor a malformed number.
    {"ReadError",
     0,
     "",
     readFrom(CATALOGO_CASES_DIR),
     {2, "Errore: impossibile leggere l'input.\n"},
     kFirstPrompts,
     std::nullopt},
    // A title larger than all the memory the program may have.
    {"TitleLargerThanMemory",
     96 * kMiB,
     kAnswers,
     memoryLimit(64 * kMiB),
     {3, "Errore: memoria insufficiente per i dati inseriti.\n"},
     kFirstPrompts,
     std::nullopt},
};

class Faults : public testing::TestWithParam<Fault> {};

TEST_P(Faults, EndWithAMessageAndAFailureStatus) {
    const Fault& fault = GetParam();
#ifdef CATALOGO_SANITIZE
    if (fault.redirects.addressSpaceLimit) {
        GTEST_SKIP() << "AddressSanitizer reserves more address space than any such limit";
    }
#endif
    if (fault.redirects.addressSpaceLimit && test::onWindows()) {
        GTEST_SKIP() << "wine reserves more address space at start than any such limit";
    }
    const Ending& expected = test::onWindows() && fault.onWindows ? *fault.onWindows : fault.ending;
    const test::Run run = test::runProgram(std::string(fault.titleBytes, 'T') + fault.input,
                                           test::milliseconds(60000), fault.redirects);
    ASSERT_FALSE(run.raw.timedOut);
    EXPECT_EQ(run.raw.status, expected.status);
    EXPECT_EQ(test::escape(run.err), test::escape(expected.err));
    EXPECT_EQ(test::escape(fault.out), test::escape(run.out));
    EXPECT_EQ(run.lineEndProblems, "");
}

INSTANTIATE_TEST_SUITE_P(Ends, Faults, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<Fault>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
