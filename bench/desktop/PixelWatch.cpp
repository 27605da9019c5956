// The benchmark's outside eye: presses Return through XTest and reports when a
// screen area first shows other pixels, polling it every 2 ms through shared
// memory, as a person would see the answer, whatever the program does inside.
//
//   lexora-bench-pixel-watch        then one request per line on stdin:
//   press X Y W H                   answers "changed SENT SEEN SAME" or "timeout SENT"
//
// SENT and SEEN are wall-clock milliseconds (the probe's clock): the Return sent
// and the first changed poll. SAME is 1 when the first changed picture is also the
// one 500 ms later (no blank or partial frame first), else 0.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(2);
constexpr auto kGiveUp = std::chrono::seconds(5);
constexpr auto kSettled = std::chrono::milliseconds(500);

double WallMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

class Area {
public:
    Area(Display* display, int x, int y, int w, int h) : display_(display), x_(x), y_(y)
    {
        const int screen = DefaultScreen(display);
        image_ = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap,
                                 nullptr, &shm_, w, h);
        shm_.shmid = shmget(IPC_PRIVATE, image_->bytes_per_line * image_->height, IPC_CREAT | 0600);
        shm_.shmaddr = image_->data = static_cast<char*>(shmat(shm_.shmid, nullptr, 0));
        shm_.readOnly = False;
        XShmAttach(display, &shm_);
        shmctl(shm_.shmid, IPC_RMID, nullptr);  // gone once both sides detach
    }
    ~Area()
    {
        XShmDetach(display_, &shm_);
        XDestroyImage(image_);
        shmdt(shm_.shmaddr);
    }

    std::vector<char> Grab()
    {
        XShmGetImage(display_, DefaultRootWindow(display_), image_, x_, y_, AllPlanes);
        return {image_->data, image_->data + image_->bytes_per_line * image_->height};
    }

private:
    Display* display_;
    int x_;
    int y_;
    XShmSegmentInfo shm_{};
    XImage* image_;
};

void Press(Display* display)
{
    const KeyCode key = XKeysymToKeycode(display, XK_Return);
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XFlush(display);
}

}  // namespace

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || !XShmQueryExtension(display)) {
        std::fprintf(stderr, "no X display with MIT-SHM\n");
        return 1;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream request(line);
        std::string verb;
        int x = 0, y = 0, w = 0, h = 0;
        if (!(request >> verb >> x >> y >> w >> h) || verb != "press" || w <= 0 || h <= 0) {
            std::printf("bad request\n");
            std::fflush(stdout);
            continue;
        }
        Area area(display, x, y, w, h);
        const std::vector<char> before = area.Grab();
        Press(display);
        const double sent = WallMs();
        const auto start = std::chrono::steady_clock::now();
        auto next = start;
        bool changed = false;
        std::vector<char> first;
        double seen = 0;
        while (std::chrono::steady_clock::now() - start < kGiveUp) {
            next += kPollInterval;
            std::this_thread::sleep_until(next);
            first = area.Grab();
            if (first != before) {
                seen = WallMs();
                changed = true;
                break;
            }
        }
        if (!changed) {
            std::printf("timeout %.3f\n", sent);
        } else {
            std::this_thread::sleep_for(kSettled);
            std::printf("changed %.3f %.3f %d\n", sent, seen, area.Grab() == first ? 1 : 0);
        }
        std::fflush(stdout);
    }
    XCloseDisplay(display);
    return 0;
}
