// The least any program can spend on the benchmark's normal dialogue: it reads
// the answers to their end and writes the bytes catalogo-cd writes for them, a
// line per write, as the program flushes them. Its cost is the floor that the
// dialogue's cost is measured against, so that a new compiler or C library
// moves both alike.

#include <array>
#include <cerrno>
#include <cstddef>
#include <string_view>
#include <unistd.h>

namespace {

constexpr std::array<std::string_view, 3> kDiscs = {"Inserisci i dati per il CD 1\n",
                                                    "Inserisci i dati per il CD 2\n",
                                                    "Inserisci i dati per il CD 3\n"};

constexpr std::array<std::string_view, 6> kQuestions = {
    "Qual e' il titolo del Cd? \n",
    "Qual e' l'autore del Cd? \n",
    "Qual e' la durata del Cd? \n",
    "Qual e' il prezzo del Cd? \n",
    "Inserisci la percentuale di aumento del prezzo\n",
    "\n"};

// The choice and the report of the first disc, as answered in the benchmark.
constexpr std::array<std::string_view, 6> kReport = {
    "Quale CD vuoi visualizzare? (1-3)\n",
    "Il titolo del CD e' Canzoni\n",
    "L'autore del CD e' Anonimo\n",
    "La durata del CD e' di 45.5 minuti\n",
    "Il prezzo del CD e' 20 euro\n",
    "Il prezzo del CD e' aumentato del 10% e adesso costa 22 euro\n"};

bool writeAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (written < 0 && errno != EINTR) {
            return false;
        }
        bytes.remove_prefix(written < 0 ? 0 : static_cast<std::size_t>(written));
    }
    return true;
}

bool readToEnd() {
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, buffer.data(), buffer.size());
        if (got == 0) {
            return true;
        }
        if (got < 0 && errno != EINTR) {
            return false;
        }
    }
}

} // namespace

int main() {
    if (!readToEnd()) {
        return 2;
    }
    bool written = true;
    for (const std::string_view disc : kDiscs) {
        written = written && writeAll(disc);
        for (const std::string_view question : kQuestions) {
            written = written && writeAll(question);
        }
    }
    for (const std::string_view line : kReport) {
        written = written && writeAll(line);
    }
    return written ? 0 : 1;
}
