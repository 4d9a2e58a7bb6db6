// Golden transcripts: each file in tests/cases/ holds what a user types and
// the whole output the program must write in answer, byte for byte.
//
//   # what the case shows (any number of comment lines)
//   status: 0
//   platform: windows        (optional: the case holds on that platform only)
//   stdin:
//   @worked-example
//   2$
//   stdout:
//   @prompts
//   Il titolo del CD e' Notturni$
//
// Every data line ends in `$` (a line end) or, last in its section, in `%`
// (no line end), so trailing blanks are visible. Escapes: \t \r \0 \\ \xHH.
// Two markers stand for lines that most cases share: `@worked-example` in
// stdin for the answers of the README's session up to the choice (kept in
// cases/worked-example.answers), `@prompts` in stdout for every prompt the
// program writes before the report. A case is added by adding a file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test {

struct Transcript {
    std::filesystem::path file;
    std::string name; // the file's stem, as a test name
    std::string description;
    std::string input;
    std::string output;
    int status = 0;
    std::string platform; // empty: every platform
};

// The answers of the README's session for the three discs, without the choice.
const std::vector<std::string>& workedExampleAnswers();

// Reads one case; throws std::runtime_error naming the file and line of a fault.
Transcript parseTranscript(const std::filesystem::path& file);

// Every case in the cases folder, by name.
std::vector<Transcript> loadTranscripts();

// One case by its file's stem, say "worked-example".
Transcript loadTranscript(const std::string& stem);

// Rewrites the case's status and stdout sections to what the program did,
// keeping its comments and input as written.
void rewriteTranscript(const Transcript& transcript, const std::string& output, int status);

} // namespace test
