#pragma once

#include <chrono>
#include <optional>
#include <sys/types.h>
#include <xcb/xcb.h>

namespace nuvrela {

// Watches an X display for the first viewable top-level window that belongs
// to a given process, from outside that process.
class WindowMapWatcher
{
public:
    using Clock = std::chrono::steady_clock;

    // Connects to the display named by DISPLAY. Check isConnected() afterwards.
    WindowMapWatcher();
    ~WindowMapWatcher();
    WindowMapWatcher(const WindowMapWatcher &) = delete;
    WindowMapWatcher &operator=(const WindowMapWatcher &) = delete;

    bool isConnected() const { return m_connection != nullptr; }

    // Starts receiving map notifications for the root's children. Must be
    // called before the watched program is launched, or its map can be missed.
    void listen();

    // Waits until a window whose _NET_WM_PID is `pid` is viewable, or the
    // deadline passes, or `stillRunning` reports that the process is gone.
    // Returns the window found.
    template <typename StillRunning>
    std::optional<xcb_window_t> waitForWindowOf(pid_t pid, Clock::time_point deadline, StillRunning stillRunning)
    {
        auto nextScan = Clock::now();
        while (Clock::now() < deadline) {
            if (const auto window = nextMappedWindowOf(pid, std::chrono::milliseconds(1)))
                return window;
            // Events cover the usual case; a periodic full scan covers windows
            // whose map notification went to a window-manager frame instead.
            if (Clock::now() >= nextScan) {
                if (const auto window = scanForViewableWindowOf(pid))
                    return window;
                nextScan = Clock::now() + std::chrono::milliseconds(20);
            }
            if (!stillRunning())
                return std::nullopt;
        }
        return std::nullopt;
    }

private:
    std::optional<xcb_window_t> nextMappedWindowOf(pid_t pid, std::chrono::milliseconds wait);
    std::optional<xcb_window_t> scanForViewableWindowOf(pid_t pid);
    // The window itself or, when it is a window-manager frame, one of its children.
    std::optional<xcb_window_t> ownWindowIn(xcb_window_t window, pid_t pid);
    bool isOwnedBy(xcb_window_t window, pid_t pid);
    bool isViewable(xcb_window_t window);

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = 0;
};

} // namespace nuvrela
