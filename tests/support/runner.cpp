// Test runner: GoogleTest's options first, then the program to drive.
#include "harness.hpp"

#include <gtest/gtest.h>
#include <iostream>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::string problem;
    if (!test::configure(argc, argv, problem)) {
        std::cerr << problem << '\n';
        return 2;
    }
    return RUN_ALL_TESTS();
}
