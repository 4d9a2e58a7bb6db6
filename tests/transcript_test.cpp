// The golden transcripts of tests/cases/ (the format: support/transcript.hpp)
// against the program. Run the test runner with --update to rewrite each
// case's output and status from what the program does, as when a text is
// changed on purpose; `git diff` then shows what changed.

#include "support/harness.hpp"
#include "support/transcript.hpp"

#include <gtest/gtest.h>
#include <ostream>

namespace test {

void PrintTo(const Transcript& transcript, std::ostream* os) {
    *os << transcript.file.filename().string() << ": " << transcript.description;
}

} // namespace test

namespace {

class Transcripts : public testing::TestWithParam<test::Transcript> {};

TEST_P(Transcripts, WholeOutputAndStatusMatch) {
    const test::Transcript& expected = GetParam();
    if (!expected.platform.empty() &&
        expected.platform != (test::onWindows() ? "windows" : "linux")) {
        GTEST_SKIP() << "holds on " << expected.platform << " only";
    }
    const test::Run run = test::runProgram(expected.input);

    ASSERT_FALSE(run.raw.timedOut) << "the program did not end; it wrote:\n"
                                   << test::escape(run.raw.out);
    if (test::updating() && (run.out != expected.output || run.raw.status != expected.status)) {
        test::rewriteTranscript(expected, run.out, run.raw.status);
        GTEST_SKIP() << "rewrote " << expected.file.filename().string();
    }
    EXPECT_EQ(run.lineEndProblems, "");
    EXPECT_EQ(test::escape(expected.output), test::escape(run.out))
        << "standard output differs (each line shown as in the case file)";
    EXPECT_EQ(run.raw.status, expected.status) << "standard error:\n" << run.raw.err;
    EXPECT_EQ(run.raw.err, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, Transcripts, testing::ValuesIn(test::loadTranscripts()),
                         [](const testing::TestParamInfo<test::Transcript>& info) {
                             return info.param.name;
                         });

} // namespace
