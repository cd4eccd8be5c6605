// Asks a top-level window to close the way a window manager's close button does:
// a WM_DELETE_WINDOW client message. Usage: X11CloseWindow <window id> | --intern
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>

int main (int argc, char** argv)
{
    if (argc < 2)
        return 2;

    Display* d = XOpenDisplay (nullptr);
    if (d == nullptr)
        return 2;

    // Without a window manager nobody has created the protocol atoms, and the toolkit only
    // announces protocols whose atoms exist: "--intern" creates them before the app starts.
    if (std::strcmp (argv[1], "--intern") == 0)
    {
        XInternAtom (d, "WM_PROTOCOLS", False);
        XInternAtom (d, "WM_DELETE_WINDOW", False);
        XInternAtom (d, "WM_TAKE_FOCUS", False);
        XInternAtom (d, "_NET_WM_PING", False);
        XCloseDisplay (d);
        return 0;
    }

    const auto w = static_cast<Window> (std::strtoul (argv[1], nullptr, 0));
    if (w == 0)
    {
        XCloseDisplay (d);
        return 1;
    }

    XEvent e {};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom (d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long> (XInternAtom (d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent (d, w, False, NoEventMask, &e);
    XFlush (d);
    XCloseDisplay (d);
    return 0;
}
