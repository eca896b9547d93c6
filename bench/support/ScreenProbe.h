// What the benchmarks that watch a program's window share: the X server's
// pixels in a band of the screen (is there text, and other text than
// before), keys and pointer through XTest, child processes started and
// ended, their processor time, and medians.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// Xlib defines names that other headers use: include this header last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace tomel_bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

inline int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

inline void Settle(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// ---------------------------------------------------------------- pixels

// A rectangle of the screen, in its pixels.
struct Band {
    int x = 0, y = 0, w = 0, h = 0;
};

struct Shot {
    std::vector<std::uint8_t> ink;  // 1 where a pixel is dark
    int inkCount = 0, lightCount = 0;
    // Dark text on a light page: some ink, mostly light. An unmapped area
    // (the black root window) or an empty page does not count.
    bool HasText() const {
        const double n = static_cast<double>(ink.size());
        return n > 0 && inkCount > n * 0.01 && inkCount < n * 0.5 && lightCount > n * 0.4;
    }
    // Text that differs from `before` in a good part of its ink.
    bool OtherTextThan(const Shot& before) const {
        if (!HasText() || before.ink.size() != ink.size()) return HasText();
        int differ = 0;
        for (size_t i = 0; i < ink.size(); ++i) differ += ink[i] != before.ink[i];
        return differ > std::max(inkCount, before.inkCount) / 4;
    }
};

class Screen {
public:
    explicit Screen(Band band = {}) : display_(XOpenDisplay(nullptr)), band_(band) {}
    void Look(Band band) { band_ = band; }
    ~Screen() {
        if (display_) XCloseDisplay(display_);
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
    bool IsOpen() const { return display_ != nullptr; }
    const Band& Looked() const { return band_; }

    Shot Grab() const {
        Shot shot;
        XImage* image = XGetImage(display_, DefaultRootWindow(display_), band_.x, band_.y,
                                  static_cast<unsigned>(band_.w), static_cast<unsigned>(band_.h),
                                  AllPlanes, ZPixmap);
        if (!image) return shot;
        shot.ink.resize(static_cast<size_t>(band_.w) * static_cast<size_t>(band_.h));
        size_t at = 0;
        for (int y = 0; y < band_.h; ++y) {
            for (int x = 0; x < band_.w; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                const int r = static_cast<int>((p >> 16) & 0xff),
                          g = static_cast<int>((p >> 8) & 0xff), b = static_cast<int>(p & 0xff);
                const int lum = (r * 299 + g * 587 + b * 114) / 1000;
                shot.ink[at++] = lum < 120;
                shot.inkCount += lum < 120;
                shot.lightCount += lum > 200;
            }
        }
        XDestroyImage(image);
        return shot;
    }

    // Waits (looking every millisecond or so) until `done` holds for a shot;
    // the milliseconds since `start`, or -1 after `timeoutMs`.
    template <class Done>
    double WaitFor(Clock::time_point start, Done done, int timeoutMs = 20000) const {
        for (;;) {
            const Shot shot = Grab();
            if (done(shot)) return Ms(start);
            if (Ms(start) > timeoutMs) return -1;
            std::this_thread::sleep_for(std::chrono::microseconds(700));
        }
    }

    // The colour of one pixel of the screen, as 0xRRGGBB.
    // A pixel off the screen has no colour of its own (~0).
    unsigned long PixelAt(int x, int y) const {
        const int screen = DefaultScreen(display_);
        if (x < 0 || y < 0 || x >= DisplayWidth(display_, screen) ||
            y >= DisplayHeight(display_, screen)) {
            return ~0UL;
        }
        XImage* image =
            XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0;
        const unsigned long p = XGetPixel(image, 0, 0) & 0xffffffUL;
        XDestroyImage(image);
        return p;
    }

    // The rectangle of one colour around (x, y): as far as the colour runs
    // from there to the left, up, right and down (at most `reach` pixels).
    Band AreaAround(int x, int y, int reach = 4000) const {
        const unsigned long colour = PixelAt(x, y);
        auto run = [&](int dx, int dy) {
            int n = 0;
            while (n < reach && PixelAt(x + dx * (n + 1), y + dy * (n + 1)) == colour) ++n;
            return n;
        };
        const int left = run(-1, 0), up = run(0, -1), right = run(1, 0), down = run(0, 1);
        return {x - left, y - up, left + right + 1, up + down + 1};
    }

    void PointAt(int x, int y) {
        XTestFakeMotionEvent(display_, -1, x, y, 0);
        XFlush(display_);
    }
    void PressKey(KeySym key) {
        const KeyCode code = XKeysymToKeycode(display_, key);
        XTestFakeKeyEvent(display_, code, True, 0);
        XTestFakeKeyEvent(display_, code, False, 0);
        XFlush(display_);
    }

private:
    Display* display_;
    Band band_;
};

// ---------------------------------------------------------------- processes

struct Child {
    pid_t pid = -1;
    int input = -1;  // the child's standard input, when asked for
};

inline Child Spawn(const std::vector<std::string>& argv, bool withInput) {
    int pipeFds[2] = {-1, -1};
    if (withInput && ::pipe(pipeFds) != 0) return {};
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    Child child;
    child.pid = ::fork();
    if (child.pid == 0) {
        if (withInput) {
            ::dup2(pipeFds[0], 0);
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
        }
        ::execv(args[0], args.data());
        std::_Exit(127);
    }
    if (withInput) {
        ::close(pipeFds[0]);
        child.input = pipeFds[1];
    }
    return child;
}

inline void Send(const Child& child, const std::string& line) {
    const std::string text = line + "\n";
    (void)!::write(child.input, text.data(), text.size());
}

// Waits for the child's end, killing it after `ms`.
inline void Reap(Child& child, int ms) {
    if (child.input >= 0) ::close(child.input);
    child.input = -1;
    const auto start = Clock::now();
    while (child.pid > 0) {
        if (::waitpid(child.pid, nullptr, WNOHANG) == child.pid) break;
        if (Ms(start) > ms) {
            ::kill(child.pid, SIGKILL);
            ::waitpid(child.pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    child.pid = -1;
}

// CPU time (user and system) a process has used so far, in milliseconds;
// with `children`, that of its living child processes (a reader's web
// processes) instead. -1 when unknown.
inline double ProcessCpuMs(pid_t pid, bool children = false) {
    namespace fs = std::filesystem;
    auto read = [](const fs::path& stat, pid_t* parent) -> double {
        std::FILE* file = std::fopen(stat.c_str(), "r");
        if (!file) return -1;
        char line[2048] = {};
        const size_t n = std::fread(line, 1, sizeof line - 1, file);
        std::fclose(file);
        line[n] = 0;
        // Fields after the command's closing parenthesis: state ppid ... utime stime.
        const char* after = std::strrchr(line, ')');
        if (!after) return -1;
        char state = 0;
        long ppid = 0;
        unsigned long utime = 0, stime = 0;
        if (std::sscanf(after + 1, " %c %ld %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &state,
                        &ppid, &utime, &stime) != 4) {
            return -1;
        }
        if (parent) *parent = static_cast<pid_t>(ppid);
        return 1000.0 * static_cast<double>(utime + stime) /
               static_cast<double>(::sysconf(_SC_CLK_TCK));
    };
    if (!children) return read(fs::path("/proc") / std::to_string(pid) / "stat", nullptr);
    double sum = 0;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        pid_t parent = 0;
        const double ms = read(entry.path() / "stat", &parent);
        if (ms >= 0 && parent == pid) sum += ms;
    }
    return sum;
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace tomel_bench
