#include "X11Windows.h"
#include "ShellProcess.h"

#ifdef QV_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <deque>
#endif

namespace os {

#ifdef QV_HAVE_X11

namespace {

bool g_xError = false;

int recordError(Display *, XErrorEvent *)
{
    g_xError = true;
    return 0;
}

// One connection for one call, with X errors recorded instead of ending the process.
class Connection {
public:
    Connection()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            return;
        m_display = XOpenDisplay(nullptr);
        if (m_display) {
            g_xError = false;
            m_oldHandler = XSetErrorHandler(recordError);
        }
    }
    ~Connection()
    {
        if (m_display) {
            XSync(m_display, False);
            XCloseDisplay(m_display);
            XSetErrorHandler(m_oldHandler);
        }
    }
    Display *display() const { return m_display; }

private:
    Display *m_display = nullptr;
    XErrorHandler m_oldHandler = nullptr;
};

bool classMatches(Display *dpy, Window w, const QByteArray &wanted)
{
    XClassHint hint{nullptr, nullptr};
    if (!XGetClassHint(dpy, w, &hint))
        return false;
    const bool match = (hint.res_class && qstricmp(hint.res_class, wanted.constData()) == 0)
                       || (hint.res_name && qstricmp(hint.res_name, wanted.constData()) == 0);
    if (hint.res_name)
        XFree(hint.res_name);
    if (hint.res_class)
        XFree(hint.res_class);
    return match;
}

int mapState(Display *dpy, Window w, bool *ok)
{
    XWindowAttributes attrs;
    g_xError = false;
    *ok = XGetWindowAttributes(dpy, w, &attrs) != 0 && !g_xError;
    return *ok ? attrs.map_state : IsUnmapped;
}

} // namespace

bool XDisplayAvailable()
{
    Connection c;
    return c.display() != nullptr;
}

WindowId FindWindowByClass(const QString &className)
{
    if (className.isEmpty())
        return 0;
    Connection c;
    Display *dpy = c.display();
    if (!dpy)
        return 0;
    const QByteArray wanted = className.toLocal8Bit();
    std::deque<Window> queue;
    for (int s = 0; s < ScreenCount(dpy); ++s)
        queue.push_back(RootWindow(dpy, s));
    int visited = 0;
    while (!queue.empty() && visited < 200000) {
        const Window w = queue.front();
        queue.pop_front();
        ++visited;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        g_xError = false;
        if (!XQueryTree(dpy, w, &root, &parent, &children, &count) || g_xError)
            continue; // gone meanwhile
        for (unsigned int i = 0; i < count; ++i) {
            if (classMatches(dpy, children[i], wanted)) {
                const Window found = children[i];
                XFree(children);
                return WindowId(found);
            }
            queue.push_back(children[i]);
        }
        if (children)
            XFree(children);
    }
    return 0;
}

bool ShowWindow(WindowId window, int showCmd)
{
    if (window == 0)
        return false;
    Connection c;
    Display *dpy = c.display();
    if (!dpy)
        return false;
    bool ok = false;
    const bool wasVisible = mapState(dpy, Window(window), &ok) == IsViewable;
    if (!ok)
        return false;
    switch (showCmd) {
    case SW_HIDE:
        XWithdrawWindow(dpy, Window(window), DefaultScreen(dpy));
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        XIconifyWindow(dpy, Window(window), DefaultScreen(dpy));
        break;
    default:
        XMapWindow(dpy, Window(window));
        break;
    }
    XSync(dpy, False);
    return wasVisible;
}

bool IsWindowVisible(WindowId window)
{
    if (window == 0)
        return false;
    Connection c;
    Display *dpy = c.display();
    if (!dpy)
        return false;
    bool ok = false;
    return mapState(dpy, Window(window), &ok) == IsViewable && ok;
}

#else // no libX11 at build time

bool XDisplayAvailable() { return false; }
WindowId FindWindowByClass(const QString &) { return 0; }
bool ShowWindow(WindowId, int) { return false; }
bool IsWindowVisible(WindowId) { return false; }

#endif

} // namespace os
