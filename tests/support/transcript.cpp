/*
 * Turns case files into transcripts and writes a program's result back into them. Parsing goes
 * line by line through header, input and output in that order, decoding data lines with unescape()
 * and expanding the two markers in place. Rewriting goes the other way: it keeps the header and
 * input lines but for the status, and encodes the new output afresh. Both rest on the same marker
 * names and on allPrompts(), so a change to the format has to be made on both sides.
 */
#include "transcript.hpp"

#include "harness.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test {
namespace {

// Neither marker ends in $ or %, so no data line can be mistaken for one: a program line reading
// @prompts stands in the file as @prompts$.
const std::string kWorkedExampleMarker = "@worked-example";
const std::string kPromptsMarker = "@prompts";

std::filesystem::path casesDir() {
    return CATALOGO_CASES_DIR;
}

std::vector<std::string> readLines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + file.string());
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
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
        // A backslash at the very end gives a NUL here, which no case takes, so it is reported as
        // an unknown escape; the escape \0 is matched by the digit '0' instead.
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
            // \xE9 gives 14 * 16 + 9 = 233; a missing digit counted as -1 above, just like a wrong
            // one.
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

// `bytes` as data lines of a case, each ending in `$`, or `%` for a last line
// without a line end.
std::string dataLines(std::string_view bytes) {
    std::string text = escape(bytes);
    if (!text.empty() && text.back() != '\n') {
        text += "%\n";
    }
    return text;
}

} // namespace

const std::vector<std::string>& workedExampleAnswers() {
    // Read on the first call and kept for the rest of the run; should reading throw, the next call
    // tries again.
    static const std::vector<std::string> answers =
        readLines(casesDir() / "worked-example.answers");
    return answers;
}

Transcript parseTranscript(const std::filesystem::path& file) {
    Transcript transcript;
    transcript.file = file;
    transcript.name = file.stem().string();
    // GoogleTest takes only letters, digits and underscores in a parameter's name, so
    // worked-example becomes worked_example. Two stems that differ only in - and _ would clash.
    std::replace(transcript.name.begin(), transcript.name.end(), '-', '_');

    enum class Section { header, input, output } section = Section::header;
    bool sectionClosed = false; // a `%` line must be its section's last
    int number = 0;
    for (const std::string& line : readLines(file)) {
        const std::string where = file.filename().string() + ":" + std::to_string(++number);
        // A section name counts only where it is due: a second stdin: line is taken as data and
        // fails for want of a closing $ or %.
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
        } else if (sectionClosed) {
            throw std::runtime_error(where + ": data after a line that ends in %");
        } else if (section == Section::input && line == kWorkedExampleMarker) {
            for (const std::string& answer : workedExampleAnswers()) {
                transcript.input += answer + "\n";
            }
        } else if (section == Section::output && line == kPromptsMarker) {
            transcript.output += allPrompts();
        } else {
            std::string& into = section == Section::input ? transcript.input : transcript.output;
            into += unescape(line, where);
            // unescape() has thrown on an empty line, so back() has a character to read.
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
    for (const auto& entry : std::filesystem::directory_iterator(casesDir())) {
        if (entry.path().extension() == ".case") {
            transcripts.push_back(parseTranscript(entry.path()));
        }
    }
    // Directory order is unspecified; sorting keeps the tests in the same order from run to run.
    std::sort(transcripts.begin(), transcripts.end(),
              [](const Transcript& a, const Transcript& b) { return a.name < b.name; });
    return transcripts;
}

Transcript loadTranscript(const std::string& stem) {
    return parseTranscript(casesDir() / (stem + ".case"));
}

void rewriteTranscript(const Transcript& transcript, const std::string& output, int status) {
    std::ostringstream text;
    bool statusWritten = false;
    const std::vector<std::string> lines = readLines(transcript.file);
    auto line = lines.begin();
    for (; line != lines.end() && *line != "stdout:"; ++line) {
        const bool isStatus = line->rfind("status: ", 0) == 0;
        // The new status takes the place of the first status line, or goes just before stdin: when
        // the header has none.
        if (!statusWritten && (isStatus || *line == "stdin:")) {
            text << "status: " << status << '\n';
            statusWritten = true;
        }
        if (!isStatus) {
            text << *line << '\n';
        }
    }
    text << "stdout:\n";
    const std::string prompts = allPrompts();
    // Output shorter than the prompts compares unequal, so a program that stopped early has its
    // text written out in full, without the marker.
    if (output.compare(0, prompts.size(), prompts) == 0) {
        text << kPromptsMarker << '\n'
             << dataLines(std::string_view(output).substr(prompts.size()));
    } else {
        text << dataLines(output);
    }
    // Opening with trunc empties the case, so this has to come after its lines were read and the
    // whole text built.
    std::ofstream(transcript.file, std::ios::binary | std::ios::trunc) << text.str();
}

} // namespace test
