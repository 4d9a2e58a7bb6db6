// Starts the program under test as a child process, the way a user's shell
// would: its standard streams on pipes, or on a pseudo-terminal of its own.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace test {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Where the child's standard streams go when not to a pipe.
struct Redirects {
    // The streams not sent to a file share one pseudo-terminal, whose screen
    // is what the child writes, and where typed keys are what it reads.
    bool terminal = false;
    std::optional<std::string> stdinPath;           // opened for reading
    std::optional<std::string> stdoutPath;          // opened for writing, made empty
    bool closeStdout = false;                       // the child starts with descriptor 1 closed
    bool readerGone = false;                        // nobody reads the child's output pipe
    std::optional<unsigned long> addressSpaceLimit; // RLIMIT_AS, in bytes
};

struct Outcome {
    std::string out;
    std::string err;
    int status = -1; // the exit status, or 128 + the signal that ended the child
    bool timedOut = false;
};

// One running child. Output is collected as it arrives; the child is killed
// and reaped when the object goes away, and on a terminal so is everything
// it started there.
class Child {
public:
    explicit Child(const std::vector<std::string>& command, const Redirects& redirects = {});
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    Child(Child&&) = delete;
    Child& operator=(Child&&) = delete;

    // Writes all of `data` to the child's standard input (on a terminal: types
    // it), reading its output meanwhile so that neither side can block the
    // other. Returns false when the child stopped reading (it ended, or closed
    // its input) before taking it all.
    bool send(std::string_view data, Clock::time_point deadline);
    void closeInput();

    // Waits until standard output holds a whole line that was not taken yet, and
    // returns it with its line end; nothing when the deadline passes or the output ends.
    std::optional<std::string> nextLine(Clock::time_point deadline);

    // Output that arrived but was not taken as a line yet.
    [[nodiscard]] std::string pendingOutput() const { return out_.substr(taken_); }

    // Everything the child wrote so far (on a terminal: what reached it).
    [[nodiscard]] const std::string& output() const { return out_; }

    // Takes in what arrives before `deadline`; false once nothing more can come.
    bool waitForOutput(Clock::time_point deadline) { return pump(deadline, false); }

    // Whether the child still runs. It stays unreaped until the object goes
    // away, so that its process group cannot be another's when it is ended.
    bool running();

    // On a terminal: whether the terminal passes each key on as it comes, with
    // no line editing of its own (the child asked for that).
    [[nodiscard]] bool passesKeysOn() const;

    // Reads output for `period`, and says whether the child wrote nothing past
    // the lines taken: a line that came with the last one counts too.
    bool quietFor(milliseconds period);

    // Closes the input, collects everything until the child ends, and reaps it.
    Outcome finish(Clock::time_point deadline);

private:
    // Moves whatever is readable into the buffers; waits at most until `deadline`
    // for something to happen. Returns false once nothing more can come.
    bool pump(Clock::time_point deadline, bool wantWrite);
    // Kills the child (on a terminal, its whole process group) and reaps it.
    void stop();

    bool terminal_ = false;
    pid_t pid_ = -1;
    int in_ = -1;
    int outFd_ = -1;
    int errFd_ = -1;
    std::string out_;
    std::string err_;
    std::size_t taken_ = 0;
    std::optional<int> status_;
};

// Runs `command` with `input` on its standard input and collects everything it
// writes until it ends or `timeout` passes.
Outcome run(const std::vector<std::string>& command, std::string_view input,
            milliseconds timeout = milliseconds(20000), const Redirects& redirects = {});

} // namespace test
