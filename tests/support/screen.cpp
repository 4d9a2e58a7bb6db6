/*
 * Feeds a terminal emulator a growing capture of output and reads its screen back as plain text.
 * follow() takes the whole capture each time and counts the bytes already drawn, so nothing is
 * drawn twice and a capture must never shrink or be swapped for another.
 */
#include "screen.hpp"

#include <stdexcept>
#include <vector>
#include <vterm.h>

namespace test {

void Screen::Free::operator()(VTerm* terminal) const {
    vterm_free(terminal);
}

Screen::Screen(int rows, int columns)
    : terminal_(vterm_new(rows, columns)), rows_(rows), columns_(columns) {
    if (!terminal_) {
        throw std::runtime_error("vterm_new failed");
    }
    vterm_set_utf8(terminal_.get(), 1);
    vterm_screen_reset(vterm_obtain_screen(terminal_.get()), 1);
}

void Screen::follow(std::string_view output) {
    if (output.size() > drawn_) {
        output.remove_prefix(drawn_);
        vterm_input_write(terminal_.get(), output.data(), output.size());
        drawn_ += output.size();
    }
}

std::string Screen::text() const {
    const VTermScreen* screen = vterm_obtain_screen(terminal_.get());
    // UTF-8 takes at most four bytes a cell.
    std::vector<char> row(static_cast<std::size_t>(columns_) * 4);
    std::string shown;
    std::size_t end = 0; // past the last row that shows something
    for (int number = 0; number < rows_; ++number) {
        const VTermRect rect{number, number + 1, 0, columns_};
        const std::size_t length = vterm_screen_get_text(screen, row.data(), row.size(), rect);
        std::string line(row.data(), length);
        // On a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
        // row is erased.
        line.erase(line.find_last_not_of(' ') + 1);
        shown += line + '\n';
        if (!line.empty()) {
            end = shown.size();
        }
    }
    // Cuts empty rows at the bottom only: a, empty, b, empty gives "a\n\nb\n".
    shown.resize(end);
    return shown;
}

} // namespace test
