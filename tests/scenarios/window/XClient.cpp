#include "XClient.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

namespace test_support {

namespace {
Display* dpy(void* d) { return static_cast<Display*>(d); }

// Windows come and go while the tree is walked (a window manager reparents and
// destroys frames at any time): a request on a window just gone fails with
// BadWindow, which must not end the test process as Xlib's default handler
// would. The request's result (an empty property, no children) is what the
// callers check.
// Only around the walk: the game may run in this process with its own handler.
int ignoreGoneWindows(Display*, XErrorEvent*) { return 0; }
struct IgnoreGoneWindows {
    explicit IgnoreGoneWindows(Display* d) : d_(d), old_(XSetErrorHandler(ignoreGoneWindows)) {}
    ~IgnoreGoneWindows() {
        XSync(d_, False);
        XSetErrorHandler(old_);
    }
    Display* d_;
    int (*old_)(Display*, XErrorEvent*);
};
}  // namespace

XClient::XClient() : display_(nullptr) {
    // A display busy with clients just gone may refuse for a moment.
    for (int i = 0; i < 20 && !display_; ++i) {
        display_ = XOpenDisplay(nullptr);
        if (!display_) usleep(100 * 1000);
    }
}
XClient::~XClient() {
    if (display_) XCloseDisplay(dpy(display_));
}

void XClient::destroy(uint64_t window) {
    XDestroyWindow(dpy(display_), ::Window(window));
    XSync(dpy(display_), False);
}

void XClient::unmap(uint64_t window) {
    XUnmapWindow(dpy(display_), ::Window(window));
    XSync(dpy(display_), False);
}

void XClient::focus(uint64_t window) {
    XSetInputFocus(dpy(display_), ::Window(window), RevertToParent, CurrentTime);
    XSync(dpy(display_), False);
}

uint64_t XClient::createWindow() {
    Display* d = dpy(display_);
    ::Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 100, 100, 0, 0, 0);
    XMapRaised(d, w);
    XSync(d, False);
    return w;
}

uint64_t XClient::windowOfProcess(long pid) {
    Display* d = dpy(display_);
    IgnoreGoneWindows quiet(d);
    std::vector<::Window> todo{DefaultRootWindow(d)};
    while (!todo.empty()) {
        ::Window w = todo.back();
        todo.pop_back();
        std::vector<unsigned long> p = cardinals(w, "_NET_WM_PID");
        if (p.size() == 1 && long(p[0]) == pid) return w;
        ::Window root, parent, *children = nullptr;
        unsigned int n = 0;
        if (XQueryTree(d, w, &root, &parent, &children, &n)) {
            todo.insert(todo.end(), children, children + n);
            if (children) XFree(children);
        }
    }
    return 0;
}

void XClient::killClient(uint64_t window) {
    XKillClient(dpy(display_), ::Window(window));
    XSync(dpy(display_), False);
}

std::vector<unsigned long> XClient::cardinals(uint64_t window, const std::string& property) {
    Display* d = dpy(display_);
    Atom name = XInternAtom(d, property.c_str(), False);
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    if (XGetWindowProperty(d, ::Window(window), name, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &n,
                           &after, &data) == Success &&
        data) {
        // Xlib hands 32-bit items over as longs.
        const long* v = reinterpret_cast<const long*>(data);
        for (unsigned long i = 0; i < n; ++i) out.push_back(static_cast<unsigned long>(v[i]) & 0xffffffffUL);
        XFree(data);
    }
    return out;
}

}  // namespace test_support
