// Catalogo CD: asks for the data of three discs, then shows the chosen one
// together with its price after the requested increase.

#include <array>
#include <cstddef>
#include <iostream>
#include <new>
#include <string>
#include <utility>

#ifdef _WIN32
// Only the console functions are needed, and std::min and std::max must stay
// usable; the C++ library may have asked for either already.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string_view>
#endif

class CD {
public:
    std::string titolo;
    std::string autore;
    // Zero until setDati: a record must never be read with indeterminate values.
    float durata = 0.0F;
    float prezzo = 0.0F;
    float incremento = 0.0F;

    void setDati(std::string a, std::string b, float c, float d, float e) {
        titolo = std::move(a);
        autore = std::move(b);
        durata = c;
        prezzo = d;
        incremento = e;
    }

    void visualizzazione() const {
        std::cout << "Il titolo del CD e' " << titolo << std::endl;
        std::cout << "L'autore del CD e' " << autore << std::endl;
        std::cout << "La durata del CD e' di " << durata << " minuti" << std::endl;
        std::cout << "Il prezzo del CD e' " << prezzo << " euro" << std::endl;
    }

    [[nodiscard]] float incrementoPrezzo() const {
        float risultato = prezzo;
        // The quotient is a float; the product and the sum are carried in double,
        // so the price is rounded to a float once, at the end.
        const double aumento = static_cast<double>(prezzo / 100.0F) * incremento;
        risultato = static_cast<float>(risultato + aumento);
        return risultato;
    }
};

// Exit statuses of a run that could not go on.
enum Uscita : int {
    uscitaScritturaFallita = 1,
    uscitaLetturaFallita = 2,
    uscitaMemoriaEsaurita = 3,
};

// A console window of its own (the program was started by a double-click or a
// shortcut) closes when the program ends, before its last lines can be read:
// there the program waits for Enter first. A console shared with a shell, or
// redirected streams, end the run at once. Gives back `stato`.
int attendiChiusura(int stato) {
#ifdef _WIN32
    HANDLE tastiera = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE schermo = GetStdHandle(STD_OUTPUT_HANDLE);
    std::array<DWORD, 2> processi{};
    DWORD modo = 0;
    if (GetConsoleProcessList(processi.data(), static_cast<DWORD>(processi.size())) != 1 ||
        GetConsoleMode(tastiera, &modo) == 0 || GetConsoleMode(schermo, &modo) == 0) {
        return stato;
    }
    // Past std::cout, which may be the stream that failed.
    const std::string_view avviso = "Premi Invio per chiudere la finestra.\r\n";
    DWORD scritti = 0;
    WriteConsoleA(schermo, avviso.data(), static_cast<DWORD>(avviso.size()), &scritti, nullptr);
    // From the console, not from std::cin, which may have ended (Ctrl+Z); and
    // a line typed ahead must not close the window before it is read.
    FlushConsoleInputBuffer(tastiera);
    // Up to Enter: a long line comes in pieces, the last one ending the line.
    constexpr DWORD spazio = 256;
    std::array<char, spazio> riga{};
    DWORD letti = 0;
    do {
        if (ReadConsoleA(tastiera, riga.data(), spazio, &letti, nullptr) == 0) {
            break;
        }
    } while (letti > 0 &&
             std::string_view(riga.data(), letti).find_first_of("\r\n") == std::string_view::npos);
#endif
    return stato;
}

// The one place where a run that cannot go on ends: says why on standard
// error, in a line of its own, and gives the exit status.
int interrompi(const char* motivo, Uscita stato) {
    // The library flushes the streams once more at exit; a stream that already
    // failed must not throw from there.
    std::cin.exceptions(std::ios::goodbit);
    std::cout.exceptions(std::ios::goodbit);
    std::cerr << motivo << std::endl;
    return attendiChiusura(stato);
}

int main() try {
    // The streams keep buffers of their own instead of going through C stdio
    // one character at a time; each line is still flushed before the next read.
    std::ios::sync_with_stdio(false);
    // A stream gone bad (a write that failed, a read error, or memory running
    // out inside an extraction, which the library only records as badbit)
    // must end the run, not pass for a short answer or a shown report.
    std::cin.exceptions(std::ios::badbit);
    std::cout.exceptions(std::ios::badbit);

    constexpr int numeroDischi = 3;
    std::array<CD, numeroDischi> dischi;

    for (std::size_t i = 0; i < dischi.size(); ++i) {
        // Zero before each read: a read that stores nothing leaves a defined value.
        std::string titolo;
        std::string autore;
        float durata = 0.0F;
        float prezzo = 0.0F;
        float incremento = 0.0F;

        std::cout << "Inserisci i dati per il CD " << i + 1 << std::endl;
        std::cout << "Qual e' il titolo del Cd? " << std::endl;
        std::cin >> titolo;
        std::cout << "Qual e' l'autore del Cd? " << std::endl;
        std::cin >> autore;
        std::cout << "Qual e' la durata del Cd? " << std::endl;
        std::cin >> durata;
        std::cout << "Qual e' il prezzo del Cd? " << std::endl;
        std::cin >> prezzo;
        std::cout << "Inserisci la percentuale di aumento del prezzo" << std::endl;
        std::cin >> incremento;

        dischi[i].setDati(std::move(titolo), std::move(autore), durata, prezzo, incremento);
        std::cout << std::endl;
    }

    std::cout << "Quale CD vuoi visualizzare? (1-" << numeroDischi << ")" << std::endl;
    int scelta = 0;
    std::cin >> scelta;

    if (scelta >= 1 && scelta <= numeroDischi) {
        const CD& disco = dischi[static_cast<std::size_t>(scelta - 1)];
        disco.visualizzazione();
        std::cout << "Il prezzo del CD e' aumentato del " << disco.incremento << "% e adesso costa "
                  << disco.incrementoPrezzo() << " euro" << std::endl;
    } else {
        std::cout << "Scelta non valida!" << std::endl;
    }
    return attendiChiusura(0);
} catch (const std::bad_alloc&) {
    return interrompi("Errore: memoria insufficiente per i dati inseriti.", uscitaMemoriaEsaurita);
} catch (const std::ios_base::failure&) {
    if (std::cout.bad()) {
        return interrompi("Errore: impossibile scrivere l'output.", uscitaScritturaFallita);
    }
    return interrompi("Errore: impossibile leggere l'input.", uscitaLetturaFallita);
}
