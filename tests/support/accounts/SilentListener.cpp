/*
 * Opens a listening socket, never accepts on it, and occupies its queue with non-blocking
 * connections of its own that stay open until destruction.
 */
#include "SilentListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace nuvrela::test {

SilentListener::SilentListener()
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listenFd < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    // Linux still queues a connection with a backlog of 0, hence the fillers below.
    if (::bind(m_listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(m_listenFd, 0) != 0)
        return;
    // Reads back the port the kernel chose, which the fillers connect to.
    socklen_t length = sizeof address;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&address), &length);

    // Fill the accept queue; the kernel then drops further SYNs instead of
    // answering them.
    for (int &filler : m_fillers) {
        filler = ::socket(AF_INET, SOCK_STREAM, 0);
        ::fcntl(filler, F_SETFL, O_NONBLOCK);
        ::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address);
    }
    ::usleep(50000);
    // Set last, so an early return leaves isValid() false.
    m_port = ntohs(address.sin_port);
}

SilentListener::~SilentListener()
{
    for (int filler : m_fillers) {
        if (filler >= 0)
            ::close(filler);
    }
    if (m_listenFd >= 0)
        ::close(m_listenFd);
}

} // namespace nuvrela::test
