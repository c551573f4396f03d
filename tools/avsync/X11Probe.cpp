// Kept apart from everything else: Xlib's macros (None, Bool, Status...)
// collide with C++ names in JUCE.

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace
{
int ignoreXError (Display*, XErrorEvent*) { return 0; }
} // namespace

void prepareX11ForProbe()
{
    XInitThreads();
    XSetErrorHandler (ignoreXError);
}

/** The brightness (0..255, the mean of red, green and blue) of the screen's pixel at x, y, read
    from the root window through a connection of the calling thread's own (opened on its first
    call): what the display shows, after the program's painting and the server's. -1 when it
    cannot be read. */
int screenBrightnessAt (int x, int y)
{
    thread_local Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return -1;
    XImage* image = XGetImage (display, DefaultRootWindow (display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return -1;
    const unsigned long pixel = XGetPixel (image, 0, 0);
    XDestroyImage (image);
    const int red = (int) ((pixel >> 16) & 0xff), green = (int) ((pixel >> 8) & 0xff), blue = (int) (pixel & 0xff);
    return (red + green + blue) / 3;
}
