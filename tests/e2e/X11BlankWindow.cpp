// A small blank top-level window that another window can lose the keyboard focus to. Prints its
// id once it is mapped and stays until it is killed. Usage: X11BlankWindow
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

int main()
{
    Display* d = XOpenDisplay (nullptr);
    if (d == nullptr)
        return 2;

    const int screen = DefaultScreen (d);
    const Window w = XCreateSimpleWindow (d, RootWindow (d, screen), 0, 0, 120, 80, 0,
                                          BlackPixel (d, screen), WhitePixel (d, screen));
    XStoreName (d, w, "blank window");
    XSelectInput (d, w, StructureNotifyMask);
    XMapWindow (d, w);

    // Only a mapped window can take the focus.
    XEvent e {};
    do
        XNextEvent (d, &e);
    while (e.type != MapNotify);

    std::printf ("%lu\n", static_cast<unsigned long> (w));
    std::fflush (stdout);

    for (;;)
        XNextEvent (d, &e);
}
