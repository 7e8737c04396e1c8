/*
 * Finds a process's window on an X display by matching the _NET_WM_PID property and the map state.
 * listen() subscribes to changes among the root's children; after that, nextMappedWindowOf reads
 * map events while scanForViewableWindowOf walks the current children. Both hand each candidate to
 * ownWindowIn, which also looks one level below it. All queries share one connection and wait for
 * their replies. Apart from the destructor, the methods use that connection unchecked, so it must
 * have been opened successfully.
 */
#include "WindowMapWatcher.h"

#include <cstdlib>
#include <cstring>
#include <poll.h>

namespace nuvrela {

namespace {
// xcb replies are malloc'ed; this frees them on scope exit.
template <typename T>
struct Reply
{
    T *value;
    explicit Reply(T *v)
        : value(v)
    {
    }
    ~Reply() { std::free(value); }
    Reply(const Reply &) = delete;
    Reply &operator=(const Reply &) = delete;
    T *operator->() const { return value; }
    explicit operator bool() const { return value != nullptr; }
};
} // namespace

WindowMapWatcher::WindowMapWatcher()
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_root = screens.data->root;
    static const char name[] = "_NET_WM_PID";
    // The 0 asks the server to create the atom if no client has yet, so the lookup works before
    // the watched program starts. The length leaves out the terminating null. If this fails,
    // m_pidAtom stays 0 and isOwnedBy matches nothing.
    Reply atom(xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, sizeof(name) - 1, name), nullptr));
    if (atom)
        m_pidAtom = atom->atom;
}

WindowMapWatcher::~WindowMapWatcher()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

void WindowMapWatcher::listen()
{
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    // xcb buffers requests; without the flush the subscription could still be unsent when the
    // program is launched.
    xcb_flush(m_connection);
}

std::optional<xcb_window_t> WindowMapWatcher::nextMappedWindowOf(pid_t pid, std::chrono::milliseconds wait)
{
    // The queue is checked before sleeping, because an event xcb has already read no longer makes
    // the descriptor readable.
    xcb_generic_event_t *event = xcb_poll_for_event(m_connection);
    if (!event) {
        pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(wait.count()));
        event = xcb_poll_for_event(m_connection);
    }
    std::optional<xcb_window_t> found;
    while (event) {
        // The top bit marks events sent by another client and is masked off before comparing the
        // type.
        if (!found && (event->response_type & ~0x80) == XCB_MAP_NOTIFY) {
            const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
            found = ownWindowIn(map->window, pid);
        }
        std::free(event);
        // Stops at the first match and leaves later events queued; otherwise it drains the queue
        // without waiting again.
        event = found ? nullptr : xcb_poll_for_event(m_connection);
    }
    return found;
}

std::optional<xcb_window_t> WindowMapWatcher::scanForViewableWindowOf(pid_t pid)
{
    Reply tree(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
    if (!tree)
        return std::nullopt;
    const xcb_window_t *children = xcb_query_tree_children(tree.value);
    const int count = xcb_query_tree_children_length(tree.value);
    for (int i = 0; i < count; ++i) {
        if (const auto window = ownWindowIn(children[i], pid))
            return window;
    }
    return std::nullopt;
}

std::optional<xcb_window_t> WindowMapWatcher::ownWindowIn(xcb_window_t window, pid_t pid)
{
    // A viewable window has all its ancestors mapped, so an unviewable frame rules out its
    // children too.
    if (!isViewable(window))
        return std::nullopt;
    if (isOwnedBy(window, pid))
        return window;
    Reply tree(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
    if (!tree)
        return std::nullopt;
    const xcb_window_t *children = xcb_query_tree_children(tree.value);
    const int count = xcb_query_tree_children_length(tree.value);
    for (int i = 0; i < count; ++i) {
        if (isOwnedBy(children[i], pid) && isViewable(children[i]))
            return children[i];
    }
    return std::nullopt;
}

bool WindowMapWatcher::isOwnedBy(xcb_window_t window, pid_t pid)
{
    if (!m_pidAtom)
        return false;
    // Asks for one 32-bit unit. A window without the property yields an empty value, and one
    // already destroyed yields no reply; both count as not owned.
    Reply property(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!property || xcb_get_property_value_length(property.value) < 4)
        return false;
    uint32_t owner = 0;
    std::memcpy(&owner, xcb_get_property_value(property.value), sizeof(owner));
    return owner == static_cast<uint32_t>(pid);
}

bool WindowMapWatcher::isViewable(xcb_window_t window)
{
    Reply attributes(xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window),
                                                     nullptr));
    // A window can be mapped yet unviewable while an ancestor is unmapped, so only the viewable
    // state is accepted.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

} // namespace nuvrela
