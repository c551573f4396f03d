// Whether the X display offers GLX. Kept apart from the framework's headers,
// whose names clash with Xlib's macros. Asked once, on the message thread.

#include <GL/glx.h>
#include <X11/Xlib.h>

namespace VisualiserUi
{
bool displayHasOpenGL()
{
    static const bool available = []
    {
        Display* display = XOpenDisplay (nullptr);
        if (display == nullptr)
            return false;
        int errorBase = 0, eventBase = 0;
        const bool found = glXQueryExtension (display, &errorBase, &eventBase) != 0;
        XCloseDisplay (display);
        return found;
    }();
    return available;
}
} // namespace VisualiserUi
