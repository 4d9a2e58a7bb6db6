// Random answers, well-formed or not: whatever is typed, the dialogue runs to
// its end with status 0, writes every prompt in order, and ends with either a
// report or the invalid-choice message.
//
// The inputs follow from the seed in the environment variable CATALOGO_SEED.
// CTest passes the CMake cache variable of the same name, a fixed number by
// default, so that a failure repeats as it is. To explore, configure with
// -DCATALOGO_SEED=random, or run the test binary by hand without the variable
// (or with CATALOGO_SEED=random); the seed used is printed, and
// CATALOGO_SEED=N repeats that run.

#include "support/harness.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace {

constexpr int kMaxInputs = 300;
constexpr std::chrono::seconds kTimeBudget(60);

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Whether `text` can have been read as a word from `typed`: a word read
// starts after white space or where a number read stopped, and ends at white
// space or the end of input, so it is the end of a typed word.
bool endsATypedWord(std::string_view typed, std::string_view text) {
    if (std::any_of(text.begin(), text.end(), isBlank)) {
        return false;
    }
    for (std::size_t end = text.size(); end <= typed.size(); ++end) {
        const bool wordEnds =
            end > 0 && !isBlank(typed[end - 1]) && (end == typed.size() || isBlank(typed[end]));
        if (wordEnds && typed.compare(end - text.size(), text.size(), text) == 0) {
            return true;
        }
    }
    return false;
}

// A float as the default stream format writes it: at most six significant
// digits, no trailing zeros, an exponent of at least two digits.
bool isDefaultFloat(std::string_view text) {
    if (!text.empty() && text.front() == '-') {
        text.remove_prefix(1);
    }
    if (text == "inf" || text == "nan") {
        return true;
    }
    const std::size_t e = text.find('e');
    std::string_view mantissa = text.substr(0, e);
    if (e != std::string_view::npos) {
        const std::string_view exponent = text.substr(e + 1);
        if (exponent.size() < 3 || (exponent[0] != '+' && exponent[0] != '-') ||
            exponent.find_first_not_of("0123456789", 1) != std::string_view::npos) {
            return false;
        }
    }
    const std::size_t point = mantissa.find('.');
    if (point != std::string_view::npos &&
        (point + 1 == mantissa.size() || mantissa.back() == '0')) {
        return false;
    }
    std::size_t digits = 0;
    bool leading = true;
    for (const char c : mantissa) {
        if (c == '.') {
            continue;
        }
        if (c < '0' || c > '9') {
            return false;
        }
        leading = leading && c == '0';
        digits += leading ? 0 : 1;
    }
    return !mantissa.empty() && digits <= 6;
}

struct Input {
    std::string text;
    // For an input of well-formed answers and a valid choice: the chosen
    // disc's title and author, which must come back byte for byte.
    std::optional<std::array<std::string, 2>> chosenTexts;
};

class Generator {
public:
    explicit Generator(std::uint64_t seed) : random_(seed) {}

    Input next() { return below(3) == 0 ? wellFormed() : anything(); }

private:
    std::size_t below(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }

    template <std::size_t N> std::string pick(const std::array<std::string_view, N>& choices) {
        return std::string(choices.at(below(N)));
    }

    std::string word() {
        // Every byte but white space: NUL, backslash, non-ASCII included.
        static const std::string bytes = [] {
            std::string all;
            for (int c = 0; c < 256; ++c) {
                if (!isBlank(static_cast<char>(c))) {
                    all += static_cast<char>(c);
                }
            }
            return all;
        }();
        const std::size_t length = below(40) == 0 ? 1 + below(300000) : 1 + below(12);
        std::string text(length, 'x');
        std::generate(text.begin(), text.end(), [this] { return bytes[below(bytes.size())]; });
        return text;
    }

    std::string number() {
        const long whole = static_cast<long>(below(100000)) - (below(4) == 0 ? 50000 : 0);
        switch (below(4)) {
        case 0:
            return std::to_string(whole);
        case 1:
            return std::to_string(whole) + "." + std::to_string(below(1000));
        case 2:
            return std::to_string(whole) + "e" + std::to_string(static_cast<int>(below(20)) - 10);
        default:
            return "+" + std::to_string(below(100)) + ".5";
        }
    }

    std::string malformed() {
        static const std::array<std::string_view, 16> forms = {
            "12,5",  "-",      "+",
            "e5",    "1e",     "1e+",
            "1e999", "-1e999", "99999999999999999999999",
            "0x1A",  "nan",    "inf",
            ".",     "--1",    "1.2.3",
            "3e-999"};
        return pick(forms);
    }

    std::string blank() {
        static const std::array<std::string_view, 7> blanks = {" ",    "\n",     "\n",  "\t",
                                                               "\r\n", "  \n\n", "\v\f"};
        return pick(blanks);
    }

    Input wellFormed() {
        Input input;
        std::array<std::array<std::string, 2>, 3> texts;
        for (auto& disc : texts) {
            for (std::string& text : disc) {
                text = word();
                input.text += text + blank();
            }
            for (int i = 0; i < 3; ++i) {
                input.text += number() + blank();
            }
        }
        const std::size_t choice = below(3);
        input.text += std::to_string(choice + 1) + blank();
        input.chosenTexts = texts[choice];
        return input;
    }

    Input anything() {
        Input input;
        const std::size_t answers = 10 + below(10);
        for (std::size_t i = 0; i < answers; ++i) {
            switch (below(4)) {
            case 0:
                input.text += word();
                break;
            case 1:
                input.text += malformed();
                break;
            default:
                input.text += number();
                break;
            }
            input.text += blank();
        }
        if (below(3) == 0) {
            input.text.resize(below(input.text.size() + 1)); // cut anywhere
        }
        return input;
    }

    std::mt19937_64 random_;
};

// Checks one line of the report, `prefix` + a value + `suffix`, and returns the value.
std::optional<std::string> field(std::string_view& tail, std::string_view prefix,
                                 std::string_view suffix) {
    const std::size_t end = tail.find('\n');
    if (end == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view line = tail.substr(0, end);
    tail.remove_prefix(end + 1);
    if (line.size() < prefix.size() + suffix.size() || line.substr(0, prefix.size()) != prefix ||
        line.substr(line.size() - suffix.size()) != suffix) {
        return std::nullopt;
    }
    return std::string(line.substr(prefix.size(), line.size() - prefix.size() - suffix.size()));
}

// What is wrong with the output for `input`, or nothing.
std::string problemWith(const Input& input, const test::Run& run) {
    if (run.raw.timedOut) {
        return "did not end";
    }
    if (run.raw.status != 0 || !run.raw.err.empty()) {
        return "status " + std::to_string(run.raw.status) + ", stderr " + test::escape(run.raw.err);
    }
    const std::string prompts = test::allPrompts();
    if (run.out.compare(0, prompts.size(), prompts) != 0) {
        return "the prompts differ; they came as:\n" +
               test::escape(run.out.substr(0, prompts.size()));
    }
    std::string_view tail(run.out);
    tail.remove_prefix(prompts.size());
    if (tail == "Scelta non valida!\n") {
        return input.chosenTexts ? "a valid choice was refused" : "";
    }
    const auto title = field(tail, "Il titolo del CD e' ", "");
    const auto author = field(tail, "L'autore del CD e' ", "");
    const auto duration = field(tail, "La durata del CD e' di ", " minuti");
    const auto price = field(tail, "Il prezzo del CD e' ", " euro");
    const auto increaseAndNewPrice = field(tail, "Il prezzo del CD e' aumentato del ", " euro");
    if (!title || !author || !duration || !price || !increaseAndNewPrice || !tail.empty()) {
        return "neither a report nor the message: " + test::escape(run.out.substr(prompts.size()));
    }
    constexpr std::string_view nowCosts = "% e adesso costa ";
    const std::size_t split = increaseAndNewPrice->find(nowCosts);
    if (!isDefaultFloat(*duration) || !isDefaultFloat(*price) || split == std::string::npos ||
        !isDefaultFloat(increaseAndNewPrice->substr(0, split)) ||
        !isDefaultFloat(increaseAndNewPrice->substr(split + nowCosts.size()))) {
        return "a number is not in the default format: " +
               test::escape(run.out.substr(prompts.size()));
    }
    if (!endsATypedWord(input.text, *title) || !endsATypedWord(input.text, *author)) {
        return "a title or author that was never typed";
    }
    if (input.chosenTexts &&
        (*title != (*input.chosenTexts)[0] || *author != (*input.chosenTexts)[1])) {
        return "the chosen disc's texts did not come back byte for byte";
    }
    return "";
}

// The seed in CATALOGO_SEED: a number, or `random` (as when it is not set) for a new one.
std::optional<std::uint64_t> seedFromEnvironment() {
    const char* value = std::getenv("CATALOGO_SEED");
    const std::string_view text = value != nullptr ? value : "random";
    if (text == "random") {
        return std::random_device{}();
    }
    std::uint64_t seed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return seed;
}

TEST(Robustness, AnyInputEndsInAReportOrTheMessage) {
    const std::optional<std::uint64_t> chosen = seedFromEnvironment();
    ASSERT_TRUE(chosen) << "CATALOGO_SEED must be a number or random";
    const std::uint64_t seed = *chosen;
    RecordProperty("seed", std::to_string(seed));
    Generator generator(seed);

    const auto stop = test::Clock::now() + kTimeBudget;
    int inputs = 0;
    for (; inputs < kMaxInputs && test::Clock::now() < stop; ++inputs) {
        const Input input = generator.next();
        const std::string problem = problemWith(input, test::runProgram(input.text));
        ASSERT_EQ(problem, "") << "seed " << seed << ", input " << inputs
                               << " (repeat with CATALOGO_SEED=" << seed
                               << " in the test's environment, or configure with -DCATALOGO_SEED="
                               << seed << "): " << test::escape(input.text.substr(0, 2000));
    }
    std::cout << "seed " << seed << ": " << inputs << " inputs\n";
}

} // namespace
