// The increased price follows one order of operations: a float quotient by
// 100, the product and the sum in double, one rounding to float at the end.
// Other formulas agree most of the time; for each, a search finds a typed price
// and percentage where its printed figure differs, and the program must print
// the stated one there.

#include "support/harness.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <sstream>

namespace {

float stated(float price, float percent) {
    const float quotient = price / 100.0F;
    return static_cast<float>(static_cast<double>(price) + static_cast<double>(quotient) * percent);
}

struct Alternative {
    const char* name;
    float (*formula)(float price, float percent);
};

void PrintTo(const Alternative& alternative, std::ostream* os) {
    *os << alternative.name;
}

const Alternative kAlternatives[] = {
    {"AllInFloat", [](float p, float i) { return p + p / 100.0F * i; }},
    {"AllInDouble",
     [](float p, float i) {
         return static_cast<float>(static_cast<double>(p) + static_cast<double>(p) / 100.0 * i);
     }},
    {"TimesOnePlusRate", [](float p, float i) { return p * (1.0F + i / 100.0F); }},
    {"TimesOnePlusRateInDouble",
     [](float p, float i) {
         return static_cast<float>(static_cast<double>(p) * (1.0 + static_cast<double>(i) / 100.0));
     }},
    {"ScaledThenDivided", [](float p, float i) { return p * (100.0F + i) / 100.0F; }},
};

std::string written(float value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// The members are read through std::optional, which cppcheck does not follow.
struct Found {
    std::string price;   // cppcheck-suppress unusedStructMember
    std::string percent; // cppcheck-suppress unusedStructMember
};

// Prices with two decimals and whole percentages, as a shop would type them.
std::optional<Found> searchDifference(const Alternative& alternative) {
    for (int cents = 1; cents < 100000; ++cents) {
        const std::string price = std::to_string(cents / 100) + "." +
                                  std::to_string(cents / 10 % 10) + std::to_string(cents % 10);
        const float p = std::strtof(price.c_str(), nullptr);
        for (int percent = 1; percent < 100; ++percent) {
            const auto i = static_cast<float>(percent);
            if (written(stated(p, i)) != written(alternative.formula(p, i))) {
                return Found{price, std::to_string(percent)};
            }
        }
    }
    return std::nullopt;
}

class IncreaseOrder : public testing::TestWithParam<Alternative> {};

TEST_P(IncreaseOrder, ProgramPrintsTheStatedFigureWhereTheAlternativeDiffers) {
    const std::optional<Found> found = searchDifference(GetParam());
    ASSERT_TRUE(found) << "no input tells this formula apart";
    const float p = std::strtof(found->price.c_str(), nullptr);
    const float i = std::strtof(found->percent.c_str(), nullptr);

    const test::Run run = test::runProgram("Prova Autore 30 " + found->price + " " +
                                           found->percent + " A B 1 2 3 C D 4 5 6 1\n");
    const std::string expected =
        test::allPrompts() + "Il titolo del CD e' Prova\n" + "L'autore del CD e' Autore\n" +
        "La durata del CD e' di 30 minuti\n" + "Il prezzo del CD e' " + written(p) + " euro\n" +
        "Il prezzo del CD e' aumentato del " + found->percent + "% e adesso costa " +
        written(stated(p, i)) + " euro\n";
    EXPECT_EQ(test::escape(expected), test::escape(run.out))
        << "price " << found->price << ", percent " << found->percent << ": the stated order gives "
        << written(stated(p, i)) << ", the alternative " << written(GetParam().formula(p, i));
    EXPECT_EQ(run.lineEndProblems, "");
    EXPECT_EQ(run.raw.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Formulas, IncreaseOrder, testing::ValuesIn(kAlternatives),
                         [](const testing::TestParamInfo<Alternative>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
