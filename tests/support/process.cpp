#include "process.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace test {
namespace {

// How long output may still trickle in after the child has ended: helpers
// that a launcher starts can keep a copy of the pipe open for good.
constexpr milliseconds kGraceAfterExit(500);
constexpr milliseconds kPollSlice(50);

int millisUntil(Clock::time_point deadline, milliseconds cap = milliseconds(60000)) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::clamp(left, milliseconds(0), cap).count());
}

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// Reads what `fd` holds now; closes it at the end of the stream.
void drain(int& fd, std::string& into) {
    std::array<char, 65536> chunk{};
    while (fd >= 0) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n > 0) {
            into.append(chunk.data(), static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            return;
        } else {
            closeFd(fd);
        }
    }
}

// A harness started with a standard descriptor closed would hand that number
// out for a pipe, and the child's dup2 onto it would then be a no-op that
// leaves the pipe closed at exec. Filling the gaps with /dev/null prevents it.
void openStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) < 0 && ::open("/dev/null", O_RDWR) < 0) {
            throw std::runtime_error("cannot open /dev/null");
        }
    }
}

void makePipe(std::array<int, 2>& ends) {
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe2 failed");
    }
}

[[noreturn]] void fail(const char* what) {
    // Nothing to do if even this write fails: the exit status says it all.
    [[maybe_unused]] const ssize_t written = ::write(2, what, std::strlen(what));
    ::_exit(127);
}

// Runs in the forked child: only async-signal-safe calls from here on. `in`,
// `out` and `err` become its standard streams, but for those `redirects`
// sends elsewhere.
[[noreturn]] void becomeChild(const std::vector<char*>& argv, const Redirects& redirects, int in,
                              int out, int err) {
    if (redirects.terminal) {
        // A session of its own with the terminal as its controlling one, as a
        // login shell has; what it starts there can then be ended as a group.
        if (::setsid() < 0 || ::ioctl(in, TIOCSCTTY, 0) < 0) {
            fail("cannot take the terminal\n");
        }
        // A Windows console takes Ctrl+Z as a key that ends the input; a Unix
        // terminal would stop the program instead.
        termios settings{};
        if (::tcgetattr(in, &settings) == 0) {
            settings.c_cc[VSUSP] = _POSIX_VDISABLE;
            ::tcsetattr(in, TCSANOW, &settings);
        }
    }
    if (redirects.stdinPath) {
        in = ::open(redirects.stdinPath->c_str(), O_RDONLY);
        if (in < 0) {
            fail("cannot open the input file\n");
        }
    }
    if (redirects.stdoutPath) {
        out = ::open(redirects.stdoutPath->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0) {
            fail("cannot open the output file\n");
        }
    }
    if (::dup2(in, 0) < 0 || ::dup2(err, 2) < 0) {
        fail("dup2 failed\n");
    }
    if (redirects.closeStdout) {
        ::close(1);
    } else if (::dup2(out, 1) < 0) {
        fail("dup2 failed\n");
    }
    if (redirects.addressSpaceLimit) {
        const rlimit limit{*redirects.addressSpaceLimit, *redirects.addressSpaceLimit};
        if (::setrlimit(RLIMIT_AS, &limit) != 0) {
            fail("setrlimit failed\n");
        }
    }
    // The harness ignores SIGPIPE; the program must meet a closed pipe as usual.
    ::signal(SIGPIPE, SIG_DFL);
    ::execvp(argv[0], argv.data());
    fail("exec failed\n");
}

} // namespace

Child::Child(const std::vector<std::string>& command, const Redirects& redirects) {
    if (command.empty()) {
        throw std::invalid_argument("no command to run");
    }
    // A child that stops reading must show up as a failed write, not kill the harness.
    ::signal(SIGPIPE, SIG_IGN);
    openStandardDescriptors();

    // execvp takes char*: the words, each ending in its '\0', in one buffer
    // of the parent's own, which argv points into.
    std::string words;
    for (const std::string& word : command) {
        words.append(word).push_back('\0');
    }
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    char* next = words.data();
    std::transform(command.begin(), command.end(), std::back_inserter(argv),
                   [&next](const std::string& word) {
                       char* start = next;
                       next += word.size() + 1;
                       return start;
                   });
    argv.push_back(nullptr);

    std::array<int, 2> in{-1, -1};
    std::array<int, 2> out{-1, -1};
    std::array<int, 2> err{-1, -1};
    terminal_ = redirects.terminal;
    if (terminal_) {
        // Tall and wide: nothing scrolls or wraps, so the screen holds the whole run.
        winsize size{};
        size.ws_row = 100;
        size.ws_col = 132;
        int master = -1;
        int slave = -1;
        if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
            throw std::runtime_error("openpty failed");
        }
        ::fcntl(master, F_SETFD, FD_CLOEXEC);
        ::fcntl(slave, F_SETFD, FD_CLOEXEC);
        // Keys go in and the screen comes out through the one master side.
        in = {slave, ::fcntl(master, F_DUPFD_CLOEXEC, 0)};
        out = {master, slave};
        err = {-1, slave};
    } else {
        makePipe(in);
        makePipe(out);
        makePipe(err);
    }

    pid_ = ::fork();
    if (pid_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        becomeChild(argv, redirects, in[0], out[1], err[1]);
    }
    ::close(in[0]);
    if (!terminal_) {
        ::close(out[1]);
        ::close(err[1]);
    }
    in_ = in[1];
    outFd_ = out[0];
    errFd_ = err[0];
    if (redirects.stdinPath) {
        closeFd(in_);
    }
    // On a terminal the master side stays open: the screen is read from it.
    if (!terminal_ && (redirects.stdoutPath || redirects.closeStdout || redirects.readerGone)) {
        closeFd(outFd_);
    }
    for (const int fd : {in_, outFd_, errFd_}) {
        if (fd >= 0) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        }
    }
}

Child::~Child() {
    closeFd(in_);
    closeFd(outFd_);
    closeFd(errFd_);
    stop();
}

bool Child::pump(Clock::time_point deadline, bool wantWrite) {
    std::array<pollfd, 3> fds{{{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}, {-1, POLLOUT, 0}}};
    if (wantWrite) {
        fds[2].fd = in_;
    }
    if (fds[0].fd < 0 && fds[1].fd < 0 && fds[2].fd < 0) {
        return false;
    }
    const int ready = ::poll(fds.data(), fds.size(), millisUntil(deadline));
    if (ready > 0) {
        drain(outFd_, out_);
        drain(errFd_, err_);
    }
    return true;
}

bool Child::send(std::string_view data, Clock::time_point deadline) {
    while (!data.empty()) {
        if (in_ < 0 || Clock::now() >= deadline) {
            return false;
        }
        const ssize_t n = ::write(in_, data.data(), data.size());
        if (n > 0) {
            data.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            closeFd(in_); // the child no longer reads
            return false;
        } else {
            pump(deadline, true);
        }
    }
    return true;
}

void Child::closeInput() {
    closeFd(in_);
}

std::optional<std::string> Child::nextLine(Clock::time_point deadline) {
    for (;;) {
        const std::size_t end = out_.find('\n', taken_);
        if (end != std::string::npos) {
            std::string line = out_.substr(taken_, end + 1 - taken_);
            taken_ = end + 1;
            return line;
        }
        if (outFd_ < 0 || Clock::now() >= deadline) {
            return std::nullopt;
        }
        pump(deadline, false);
    }
}

bool Child::quietFor(milliseconds period) {
    const auto deadline = Clock::now() + period;
    while (out_.size() == taken_ && Clock::now() < deadline && pump(deadline, false)) {
    }
    return out_.size() == taken_;
}

bool Child::running() {
    if (status_ || pid_ < 0) {
        return false;
    }
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid != pid_) {
        return true;
    }
    status_ = info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
    return false;
}

bool Child::passesKeysOn() const {
    termios settings{};
    return terminal_ && outFd_ >= 0 && ::tcgetattr(outFd_, &settings) == 0 &&
           (settings.c_lflag & ICANON) == 0;
}

void Child::stop() {
    if (pid_ > 0) {
        // Still unreaped, so the number is the child's, and on a terminal the
        // group's that it leads.
        ::kill(terminal_ ? -pid_ : pid_, SIGKILL);
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
}

Outcome Child::finish(Clock::time_point deadline) {
    closeInput();
    Outcome outcome;
    std::optional<Clock::time_point> exitedAt;
    for (;;) {
        const auto now = Clock::now();
        if (!exitedAt && !running()) {
            exitedAt = now;
        }
        const bool outputEnded = outFd_ < 0 && errFd_ < 0;
        if (exitedAt && (outputEnded || now - *exitedAt > kGraceAfterExit)) {
            break;
        }
        if (now >= deadline) {
            outcome.timedOut = true;
            break;
        }
        if (!pump(std::min(deadline, now + kPollSlice), false)) {
            std::this_thread::sleep_for(kPollSlice);
        }
    }
    stop();
    closeFd(outFd_);
    closeFd(errFd_);
    outcome.out = std::move(out_);
    outcome.err = std::move(err_);
    outcome.status = status_.value_or(-1);
    return outcome;
}

Outcome run(const std::vector<std::string>& command, std::string_view input, milliseconds timeout,
            const Redirects& redirects) {
    const auto deadline = Clock::now() + timeout;
    Child child(command, redirects);
    child.send(input, deadline);
    return child.finish(deadline);
}

} // namespace test
