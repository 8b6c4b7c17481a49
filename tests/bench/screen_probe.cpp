// Starts a program on the X display and watches a rectangle of the screen
// until it shows what is asked for, then ends the program. Built and driven by
// startup.bench.mjs; both sides of that comparison go through this one poller,
// so its own costs fall on both alike.
//
//   screen_probe capture X Y W H OUT.ppm STABLE_MS TIMEOUT_MS -- program args...
//     waits until the rectangle holds a picture (more than a few colours) that
//     stays the same for STABLE_MS, and writes it to OUT.ppm.
//   screen_probe wait X Y W H REF.ppm TIMEOUT_MS -- program args...
//     prints the milliseconds from the start of the program until the
//     rectangle matches REF.ppm (97% of its pixels within a small distance).
//
// Exit status 0 on success, 1 on a timeout (with the best match so far on
// stderr), 2 on bad arguments.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// Packed 0xRRGGBB per pixel, row by row.
using Picture = std::vector<unsigned>;

Picture grab(Display* display, const Rect& r) {
    Picture out;
    XImage* image = XGetImage(display, DefaultRootWindow(display), r.x, r.y, r.w, r.h, AllPlanes, ZPixmap);
    if (image == nullptr) return out;
    out.reserve(static_cast<std::size_t>(r.w) * r.h);
    for (int y = 0; y < r.h; ++y) {
        for (int x = 0; x < r.w; ++x) out.push_back(static_cast<unsigned>(XGetPixel(image, x, y)) & 0xFFFFFF);
    }
    XDestroyImage(image);
    return out;
}

bool write_ppm(const std::string& path, const Rect& r, const Picture& p) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << r.w << ' ' << r.h << "\n255\n";
    for (unsigned px : p) {
        const char rgb[3] = {static_cast<char>(px >> 16), static_cast<char>(px >> 8), static_cast<char>(px)};
        out.write(rgb, 3);
    }
    return static_cast<bool>(out);
}

bool read_ppm(const std::string& path, const Rect& r, Picture& p) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    if (magic != "P6" || w != r.w || h != r.h || max != 255) return false;
    p.resize(static_cast<std::size_t>(w) * h);
    for (auto& px : p) {
        unsigned char rgb[3];
        if (!in.read(reinterpret_cast<char*>(rgb), 3)) return false;
        px = (unsigned{rgb[0]} << 16) | (unsigned{rgb[1]} << 8) | rgb[2];
    }
    return true;
}

// The share of pixels within a small colour distance of the reference's.
double match(const Picture& a, const Picture& b) {
    if (a.size() != b.size() || a.empty()) return 0;
    std::size_t same = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        int d = 0;
        for (int shift : {0, 8, 16}) d += std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF));
        if (d <= 48) ++same;
    }
    return static_cast<double>(same) / static_cast<double>(a.size());
}

std::size_t colours(const Picture& p) {
    std::set<unsigned> seen;
    for (unsigned px : p) {
        seen.insert(px);
        if (seen.size() > 64) break;
    }
    return seen.size();
}

pid_t start(char** argv) {
    pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execvp(argv[0], argv);
        _exit(127);
    }
    return pid;
}

// Ends the program and everything it started (the web view's processes).
void stop(pid_t pid) {
    kill(-pid, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            kill(-pid, SIGKILL);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

}  // namespace

int main(int argc, char** argv) {
    int dash = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            dash = i;
            break;
        }
    }
    if (dash == 0 || dash + 1 >= argc || dash < 8) {
        std::fprintf(stderr, "usage: screen_probe capture|wait X Y W H FILE [STABLE_MS] TIMEOUT_MS -- program args...\n");
        return 2;
    }
    const std::string mode = argv[1];
    const Rect rect{std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5])};
    const std::string file = argv[6];
    const bool capture = mode == "capture";
    if ((capture && dash != 9) || (!capture && (mode != "wait" || dash != 8))) {
        std::fprintf(stderr, "screen_probe: wrong arguments for %s\n", mode.c_str());
        return 2;
    }
    const double stable_ms = capture ? std::atof(argv[7]) : 0;
    const double timeout_ms = std::atof(argv[dash - 1]);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "screen_probe: cannot open the display\n");
        return 2;
    }
    Picture reference;
    if (!capture && !read_ppm(file, rect, reference)) {
        std::fprintf(stderr, "screen_probe: %s is not a %dx%d PPM\n", file.c_str(), rect.w, rect.h);
        return 2;
    }

    const Clock::time_point t0 = Clock::now();
    const pid_t pid = start(argv + dash + 1);
    int status = 1;
    double best = 0;
    Picture last;
    Clock::time_point last_change = t0;
    while (ms_since(t0) < timeout_ms) {
        Picture now = grab(display, rect);
        if (capture) {
            if (now != last) {
                last = now;
                last_change = Clock::now();
            } else if (colours(now) > 8 && ms_since(last_change) >= stable_ms) {
                status = write_ppm(file, rect, now) ? 0 : 1;
                break;
            }
        } else {
            const double share = match(now, reference);
            if (share >= 0.97) {
                std::printf("%.1f\n", ms_since(t0));
                status = 0;
                break;
            }
            if (share > best) best = share;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    if (status != 0 && !capture) std::fprintf(stderr, "screen_probe: no match within %.0f ms (best %.3f)\n", timeout_ms, best);
    if (status != 0 && capture) std::fprintf(stderr, "screen_probe: the picture did not settle within %.0f ms\n", timeout_ms);
    stop(pid);
    XCloseDisplay(display);
    return status;
}
