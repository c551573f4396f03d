// Kept apart from JUCE and GoogleTest: Xlib's macros (None, Bool, Status...)
// collide with their names.

#include "tests/support/XDesktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace xdesktop
{
namespace
{
struct Connection
{
    Display* display = XOpenDisplay (nullptr);

    Connection() = default;
    /** Tries again until the deadline: an X server on a loaded machine can refuse a new
        connection for a moment (the window manager's own start sees it too). */
    explicit Connection (std::chrono::steady_clock::time_point until)
    {
        while (display == nullptr && std::chrono::steady_clock::now() < until)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
            display = XOpenDisplay (nullptr);
        }
    }
    Connection (const Connection&) = delete;
    Connection& operator= (const Connection&) = delete;
    ~Connection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }
};

// Starts a program from an argument vector (no shell); returns its pid or -1.
int spawn (std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);
    pid_t pid = -1;
    return posix_spawnp (&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? (int) pid : -1;
}

bool run (std::vector<std::string> args)
{
    const int pid = spawn (std::move (args));
    if (pid < 0)
        return false;
    int status = 0;
    return waitpid (pid, &status, 0) == pid && WIFEXITED (status) && WEXITSTATUS (status) == 0;
}

std::vector<unsigned long> windowListProperty (Display* display, ::Window window, const char* name, Atom type)
{
    std::vector<unsigned long> result;
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty (display, window, XInternAtom (display, name, False), 0, 4096, False, type, &actualType, &format, &count, &after,
                            &data)
            == Success
        && data != nullptr)
    {
        if (format == 32)
            for (unsigned long i = 0; i < count; ++i)
                result.push_back (reinterpret_cast<unsigned long*> (data)[i]);
        XFree (data);
    }
    return result;
}
::Window topLevelAncestor (Display* display, ::Window window)
{
    ::Window current = window;
    for (;;)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, current, &root, &parent, &children, &count) == 0)
            break;
        if (children != nullptr)
            XFree (children);
        if (parent == root || parent == 0)
            break;
        current = parent;
    }
    return current;
}

// Whether the window manager frames a small window within the time left: it has then taken
// over the display and answers what it is asked (naming itself comes earlier in its start). A
// window mapped before it takes over may stay unmanaged, so each try is a new window.
bool framesAWindow (std::chrono::steady_clock::time_point until)
{
    Connection c (until);
    if (c.display == nullptr)
        return false;
    const auto root = DefaultRootWindow (c.display);
    while (std::chrono::steady_clock::now() < until)
    {
        const auto probe = XCreateSimpleWindow (c.display, root, 0, 0, 10, 10, 0, 0, 0);
        XMapWindow (c.display, probe);
        XSync (c.display, False);
        const auto tryUntil = std::min (until, std::chrono::steady_clock::now() + std::chrono::milliseconds (500));
        bool framed = false;
        while (! framed && std::chrono::steady_clock::now() < tryUntil)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
            framed = topLevelAncestor (c.display, probe) != probe;
        }
        XDestroyWindow (c.display, probe);
        XSync (c.display, False);
        if (framed)
            return true;
    }
    return false;
}

bool pointerIsAt (int x, int y)
{
    Connection c;
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    return c.display != nullptr
           && XQueryPointer (c.display, DefaultRootWindow (c.display), &root, &child, &rootX, &rootY, &windowX, &windowY, &mask) != 0
           && rootX == x && rootY == y;
}
} // namespace

bool click (int x, int y, int button)
{
    return movePointer (x, y) && run ({ "xdotool", "click", std::to_string (button) });
}

bool typeText (const char* text)
{
    return run ({ "xdotool", "type", "--delay", "20", "--", text });
}

bool pressKeys (const std::string& keys)
{
    return run ({ "xdotool", "key", keys });
}

bool keyDown (const std::string& key)
{
    return run ({ "xdotool", "keydown", key });
}

bool keyUp (const std::string& key)
{
    return run ({ "xdotool", "keyup", key });
}

bool raise (unsigned long window)
{
    return run ({ "xdotool", "windowraise", std::to_string (window) });
}

bool moveWindow (unsigned long window, int x, int y)
{
    return run ({ "xdotool", "windowmove", "--sync", std::to_string (window), std::to_string (x), std::to_string (y) });
}

bool activate (unsigned long window)
{
    return run ({ "xdotool", "windowactivate", "--sync", std::to_string (window) });
}

bool movePointer (int x, int y)
{
    // A synchronous move to where the pointer already is waits for a motion that never comes
    // (for many seconds, and the click after it lands late).
    if (pointerIsAt (x, y))
        return true;
    return run ({ "xdotool", "mousemove", "--sync", std::to_string (x), std::to_string (y) });
}

bool isViewable (unsigned long window)
{
    Connection c;
    XWindowAttributes attributes;
    return c.display != nullptr && window != 0 && XGetWindowAttributes (c.display, window, &attributes) != 0
           && attributes.map_state == IsViewable;
}

std::vector<unsigned long> childrenOf (unsigned long window)
{
    Connection c;
    std::vector<unsigned long> found;
    if (c.display == nullptr || window == 0)
        return found;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (c.display, window, &root, &parent, &children, &count) != 0 && children != nullptr)
    {
        found.assign (children, children + count);
        XFree (children);
    }
    return found;
}

bool expose (unsigned long window)
{
    Connection c;
    if (c.display == nullptr || window == 0)
        return false;
    // A zero width and height clear the whole window; with exposures on, the server then sends it
    // an Expose for the area, which the window's owner handles as a redraw.
    XClearArea (c.display, window, 0, 0, 0, 0, True);
    XSync (c.display, False);
    return true;
}

Box frameOf (unsigned long window)
{
    Connection c;
    Box box;
    if (c.display == nullptr || window == 0)
        return box;
    const auto current = topLevelAncestor (c.display, window);
    XWindowAttributes attributes;
    if (XGetWindowAttributes (c.display, current, &attributes) != 0)
        box = { attributes.x, attributes.y, attributes.width + 2 * attributes.border_width, attributes.height + 2 * attributes.border_width };
    return box;
}

Box originOf (unsigned long window)
{
    Connection c;
    Box box;
    ::Window child = 0;
    XWindowAttributes attributes;
    if (c.display != nullptr && window != 0 && XGetWindowAttributes (c.display, window, &attributes) != 0
        && XTranslateCoordinates (c.display, window, DefaultRootWindow (c.display), 0, 0, &box.x, &box.y, &child) != 0)
    {
        box.width = attributes.width;
        box.height = attributes.height;
    }
    return box;
}

bool announcePosition (unsigned long window)
{
    Connection c;
    ::Window child = 0;
    XWindowAttributes attributes;
    XEvent event {};
    if (c.display == nullptr || window == 0 || XGetWindowAttributes (c.display, window, &attributes) == 0
        || XTranslateCoordinates (c.display, window, DefaultRootWindow (c.display), 0, 0, &event.xconfigure.x, &event.xconfigure.y, &child) == 0)
        return false;
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.display = c.display;
    event.xconfigure.event = window;
    event.xconfigure.window = window;
    event.xconfigure.width = attributes.width;
    event.xconfigure.height = attributes.height;
    event.xconfigure.border_width = attributes.border_width;
    event.xconfigure.above = 0;
    event.xconfigure.override_redirect = attributes.override_redirect;
    const bool sent = XSendEvent (c.display, window, False, StructureNotifyMask, &event) != 0;
    XSync (c.display, False);
    return sent;
}

std::vector<unsigned long> stackingOrder()
{
    Connection c;
    if (c.display == nullptr)
        return {};
    return windowListProperty (c.display, DefaultRootWindow (c.display), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
}

std::vector<unsigned long> topLevelOrder()
{
    Connection c;
    std::vector<unsigned long> order;
    if (c.display == nullptr)
        return order;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (c.display, DefaultRootWindow (c.display), &root, &parent, &children, &count) != 0 && children != nullptr)
    {
        order.assign (children, children + count);
        XFree (children);
    }
    return order;
}

unsigned long topLevelOf (unsigned long window)
{
    Connection c;
    return c.display != nullptr && window != 0 ? topLevelAncestor (c.display, window) : 0;
}

ForeignWindow::ForeignWindow (int x, int y, int width, int height)
{
    auto* d = XOpenDisplay (nullptr);
    display = d;
    if (d == nullptr)
        return;
    const int screen = DefaultScreen (d);
    id = XCreateSimpleWindow (d, RootWindow (d, screen), x, y, (unsigned) width, (unsigned) height, 0, BlackPixel (d, screen),
                              WhitePixel (d, screen));
    XStoreName (d, id, "Another program");
    XMapRaised (d, id);
    XFlush (d);
}

ForeignWindow::~ForeignWindow()
{
    auto* d = static_cast<Display*> (display);
    if (d == nullptr)
        return;
    if (id != 0)
        XDestroyWindow (d, id);
    XCloseDisplay (d);
}

bool holdsInputFocus (unsigned long window)
{
    Connection c;
    if (c.display == nullptr || window == 0)
        return false;
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus (c.display, &focus, &revert);
    // The focus window or one of its ancestors.
    for (::Window current = focus; current != 0 && current != PointerRoot;)
    {
        if (current == window)
            return true;
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (c.display, current, &root, &parent, &children, &count) == 0)
            break;
        if (children != nullptr)
            XFree (children);
        if (parent == root)
            break;
        current = parent;
    }
    return false;
}

static bool windowManagerRunning (Display* display)
{
    const auto check = windowListProperty (display, DefaultRootWindow (display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (check.empty())
        return false;
    // A stale property of a window manager that has gone names a window that no longer exists.
    XWindowAttributes attributes;
    return XGetWindowAttributes (display, check[0], &attributes) != 0;
}

bool windowManagerRunning()
{
    Connection c;
    return c.display != nullptr && windowManagerRunning (c.display);
}

std::unique_ptr<Openbox> openboxWhenAsked()
{
    const char* wm = std::getenv ("ZANTU_TEST_WM");
    if (wm == nullptr || std::string (wm) != "openbox")
        return nullptr;
    return std::make_unique<Openbox>();
}

Openbox::Openbox()
{
    // One already running serves as well.
    running = windowManagerRunning();
    if (running)
        return;
    // A loaded machine may take a while to start it; one that gave up at its start (a loaded
    // X server can refuse a connection) is started again. Its name on the root window is
    // looked for on one connection (each new one costs the server work too).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds (30);
    Connection c (until);
    bool named = false;
    for (int starts = 0; c.display != nullptr && ! named && starts < 10 && std::chrono::steady_clock::now() < until; ++starts)
    {
        pid = spawn ({ "openbox", "--sm-disable" });
        int status = 0;
        while (pid > 0 && ! named && std::chrono::steady_clock::now() < until)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
            if (waitpid (pid, &status, WNOHANG) == pid)
            {
                pid = -1;
                break;
            }
            named = windowManagerRunning (c.display);
        }
    }
    running = named && framesAWindow (until);
}

Openbox::~Openbox()
{
    if (pid <= 0)
        return;
    // A stopped process would not end.
    kill (pid, SIGCONT);
    kill (pid, SIGTERM);
    int status = 0;
    waitpid (pid, &status, 0);
    // Gone when its check window is.
    for (int i = 0; i < 100 && windowManagerRunning(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
}

bool Openbox::pause()
{
    return running && pid > 0 && kill (pid, SIGSTOP) == 0;
}

bool Openbox::resume()
{
    return running && pid > 0 && kill (pid, SIGCONT) == 0;
}
} // namespace xdesktop
