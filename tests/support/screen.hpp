// What a terminal shows for the bytes a program wrote to it, as libvterm, a
// full terminal emulator, draws them: wine's console paints its screen with
// cursor moves and erasures rather than passing the program's bytes on.
#pragma once

#include <memory>
#include <string>
#include <string_view>

struct VTerm;

namespace test {

class Screen {
public:
    // As large as the terminal the child runs on.
    Screen(int rows, int columns);

    // Draws the bytes of `output` past those drawn already: `output` is all
    // that reached the terminal so far.
    void follow(std::string_view output);

    // One line per row, blanks at the ends of rows and empty rows at the
    // bottom left out: blanks at a row's end never show.
    [[nodiscard]] std::string text() const;

private:
    struct Free {
        void operator()(VTerm* terminal) const;
    };
    std::unique_ptr<VTerm, Free> terminal_;
    int rows_;
    int columns_;
    std::size_t drawn_ = 0;
};

} // namespace test
