// Catalogo CD: asks for the data of three discs, then shows the chosen one
// together with its price after the requested increase.

#include <array>
#include <cstddef>
#include <iostream>
#include <new>
#include <string>
#include <utility>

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

// The one place where a run that cannot go on ends: says why on standard
// error, in a line of its own, and gives the exit status.
int interrompi(const char* motivo, Uscita stato) {
    // The library flushes the streams once more at exit; a stream that already
    // failed must not throw from there.
    std::cin.exceptions(std::ios::goodbit);
    std::cout.exceptions(std::ios::goodbit);
    std::cerr << motivo << std::endl;
    return stato;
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
    return 0;
} catch (const std::bad_alloc&) {
    return interrompi("Errore: memoria insufficiente per i dati inseriti.", uscitaMemoriaEsaurita);
} catch (const std::ios_base::failure&) {
    if (std::cout.bad()) {
        return interrompi("Errore: impossibile scrivere l'output.", uscitaScritturaFallita);
    }
    return interrompi("Errore: impossibile leggere l'input.", uscitaLetturaFallita);
}
