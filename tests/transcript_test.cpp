// Golden transcripts: each file in cases/ holds what a user types and the
// whole output the program must write in answer, byte for byte.
//
//   # what the case shows (any number of comment lines)
//   status: 0
//   platform: windows        (optional: the case holds on that platform only)
//   stdin:
//   Canzoni$
//   stdout:
//   Inserisci i dati per il CD 1$
//
// Every data line ends in `$` (a line end) or, last in its section, in `%`
// (no line end), so trailing blanks are visible. Escapes: \t \r \0 \\ \xHH.
// A case is added by adding a file.

#include "support/harness.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace {

struct Transcript {
    std::string name;
    std::string description;
    std::string input;
    std::string output;
    int status = 0;
    std::string platform; // empty: every platform
};

void PrintTo(const Transcript& transcript, std::ostream* os) {
    *os << transcript.name << ".case: " << transcript.description;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Turns one data line into its bytes; `where` names the line in errors.
std::string unescape(std::string_view line, const std::string& where) {
    if (line.empty() || (line.back() != '$' && line.back() != '%')) {
        throw std::runtime_error(where + ": a data line must end in $ or %");
    }
    const bool lineEnd = line.back() == '$';
    line.remove_suffix(1);
    std::string bytes;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\') {
            bytes += line[i];
            continue;
        }
        const char kind = i + 1 < line.size() ? line[++i] : '\0';
        switch (kind) {
        case 't':
            bytes += '\t';
            break;
        case 'r':
            bytes += '\r';
            break;
        case '0':
            bytes += '\0';
            break;
        case '\\':
            bytes += '\\';
            break;
        case 'x': {
            const int high = i + 1 < line.size() ? hexValue(line[i + 1]) : -1;
            const int low = i + 2 < line.size() ? hexValue(line[i + 2]) : -1;
            if (high < 0 || low < 0) {
                throw std::runtime_error(where + ": \\x needs two hex digits");
            }
            bytes += static_cast<char>(high * 16 + low);
            i += 2;
            break;
        }
        default:
            throw std::runtime_error(where + ": unknown escape");
        }
    }
    if (lineEnd) {
        bytes += '\n';
    }
    return bytes;
}

Transcript parse(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + file.string());
    }
    Transcript transcript;
    transcript.name = file.stem().string();
    std::replace(transcript.name.begin(), transcript.name.end(), '-', '_');

    enum class Section { header, input, output } section = Section::header;
    bool sectionClosed = false; // a `%` line must be its section's last
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        const std::string where = file.filename().string() + ":" + std::to_string(++number);
        if (line == "stdin:" && section == Section::header) {
            section = Section::input;
            sectionClosed = false;
        } else if (line == "stdout:" && section == Section::input) {
            section = Section::output;
            sectionClosed = false;
        } else if (section == Section::header) {
            if (line.rfind("# ", 0) == 0) {
                transcript.description +=
                    (transcript.description.empty() ? "" : " ") + line.substr(2);
            } else if (line.rfind("status: ", 0) == 0) {
                transcript.status = std::stoi(line.substr(8));
            } else if (line == "platform: linux" || line == "platform: windows") {
                transcript.platform = line.substr(10);
            } else if (!line.empty()) {
                throw std::runtime_error(where +
                                         ": expected a comment, status:, platform: or stdin:");
            }
        } else {
            if (sectionClosed) {
                throw std::runtime_error(where + ": data after a line that ends in %");
            }
            std::string& into = section == Section::input ? transcript.input : transcript.output;
            into += unescape(line, where);
            sectionClosed = line.back() == '%';
        }
    }
    if (section != Section::output) {
        throw std::runtime_error(file.string() + ": needs a stdin: and a stdout: section");
    }
    return transcript;
}

std::vector<Transcript> loadTranscripts() {
    std::vector<Transcript> transcripts;
    for (const auto& entry : std::filesystem::directory_iterator(CATALOGO_CASES_DIR)) {
        if (entry.path().extension() == ".case") {
            transcripts.push_back(parse(entry.path()));
        }
    }
    std::sort(transcripts.begin(), transcripts.end(),
              [](const Transcript& a, const Transcript& b) { return a.name < b.name; });
    return transcripts;
}

class Transcripts : public testing::TestWithParam<Transcript> {};

TEST_P(Transcripts, WholeOutputAndStatusMatch) {
    const Transcript& expected = GetParam();
    if (!expected.platform.empty() &&
        expected.platform != (test::onWindows() ? "windows" : "linux")) {
        GTEST_SKIP() << "holds on " << expected.platform << " only";
    }
    const test::Run run = test::runProgram(expected.input);

    ASSERT_FALSE(run.raw.timedOut) << "the program did not end; it wrote:\n"
                                   << test::escape(run.raw.out);
    EXPECT_EQ(run.lineEndProblems, "");
    EXPECT_EQ(test::diff(expected.output, run.out), "")
        << "standard output differs (each line shown as in the case file)";
    EXPECT_EQ(run.raw.status, expected.status) << "standard error:\n" << run.raw.err;
    EXPECT_EQ(run.raw.err, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, Transcripts, testing::ValuesIn(loadTranscripts()),
                         [](const testing::TestParamInfo<Transcript>& info) {
                             return info.param.name;
                         });

} // namespace
