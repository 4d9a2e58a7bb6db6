// The program as a user at a console meets it: each prompt must be on screen
// before the program waits for its answer, and the program must wait there.

#include "support/harness.hpp"
#include "support/transcript.hpp"

#include <gtest/gtest.h>

namespace {

using test::Clock;
using test::milliseconds;

// Long enough for an emulator's start, short enough that a program that
// never flushes fails instead of hanging the suite.
constexpr milliseconds kLineWait(15000);
// The shortest time the program must stay silent once it asks a question; a
// slow answer lengthens it (test::SilenceWindow).
constexpr milliseconds kSilence(300);

class Conversation : public testing::Test {
protected:
    // The next line the program writes, with its line end made plain.
    std::string nextLine() {
        std::optional<std::string> line = child.nextLine(Clock::now() + kLineWait);
        if (!line) {
            ADD_FAILURE() << "no whole line arrived in time; pending output: "
                          << test::escape(child.pendingOutput());
            return {};
        }
        silence.lineArrived();
        if (test::onWindows()) {
            EXPECT_TRUE(line->size() >= 2 && (*line)[line->size() - 2] == '\r')
                << "no CR LF at the end of " << test::escape(*line);
            line->erase(line->size() - 2, 1);
        }
        return *line;
    }

    // Sends `text` to the program, which is to answer it with a line.
    bool send(const std::string& text) {
        const bool sent = child.send(text, Clock::now() + kLineWait);
        silence.sent();
        return sent;
    }

    test::Child child{test::programCommand()};
    test::SilenceWindow silence{kSilence};
};

TEST_F(Conversation, EachPromptIsShownBeforeItsAnswerIsAwaited) {
    // The second disc: its raised price has six significant digits.
    const test::Transcript session = test::loadTranscript("choice-2");
    const std::vector<std::string_view> answers = test::splitLines(session.input);
    std::size_t next = 0;
    const std::string prompts = test::allPrompts();
    for (const std::string_view expected : test::splitLines(prompts)) {
        const std::string line = nextLine();
        ASSERT_EQ(test::escape(line), test::escape(expected));
        if (test::isQuestion(expected)) {
            const milliseconds window = silence.length();
            ASSERT_TRUE(child.quietFor(window))
                << "wrote on within " << window.count() << " ms without waiting for the answer to "
                << test::escape(expected) << "\n"
                << test::escape(child.pendingOutput());
            ASSERT_TRUE(send(std::string(answers.at(next++))));
        }
    }
    EXPECT_EQ(next, answers.size());

    const std::string report = session.output.substr(prompts.size());
    for (const std::string_view expected : test::splitLines(report)) {
        EXPECT_EQ(test::escape(nextLine()), test::escape(expected));
    }
    // The report came in full while the input was still open; the input now
    // closes, and nothing more may follow.
    const test::Outcome outcome = child.finish(Clock::now() + kLineWait);
    std::string lineEndProblems;
    EXPECT_EQ(test::escape(session.output),
              test::escape(test::plainLineEnds(outcome.out, lineEndProblems)));
    EXPECT_EQ(lineEndProblems, "");
    EXPECT_EQ(outcome.status, 0);
}

TEST_F(Conversation, AnswersOnOneLineLeaveNothingToWaitFor) {
    const std::string asked = "Inserisci i dati per il CD 1\n"
                              "Qual e' il titolo del Cd? \n";
    std::string shown = nextLine();
    shown += nextLine();
    ASSERT_EQ(shown, asked);
    ASSERT_TRUE(send("A B 1 2 3 C D 4 5 6 E F 7 8 9 3\n"));

    // Every remaining line comes without more input and without the input closing.
    const std::string expected = test::allPrompts().substr(asked.size()) +
                                 "Il titolo del CD e' E\n"
                                 "L'autore del CD e' F\n"
                                 "La durata del CD e' di 7 minuti\n"
                                 "Il prezzo del CD e' 8 euro\n"
                                 "Il prezzo del CD e' aumentato del 9% e adesso costa 8.72 euro\n";
    std::string rest;
    for (std::size_t lines = test::splitLines(expected).size(); lines > 0; --lines) {
        rest += nextLine();
    }
    EXPECT_EQ(test::escape(expected), test::escape(rest));
    EXPECT_EQ(child.finish(Clock::now() + kLineWait).status, 0);
}

} // namespace
