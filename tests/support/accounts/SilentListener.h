#pragma once

#include <QtGlobal>

namespace nuvrela::test {

// A TCP port on 127.0.0.1 whose accept queue is full, so a new connection
// attempt hangs without being refused: a connect time-out without leaving
// the machine.
class SilentListener
{
public:
    SilentListener();
    ~SilentListener();

    bool isValid() const { return m_port != 0; }
    quint16 port() const { return m_port; }

private:
    int m_listenFd = -1;
    int m_fillers[4] = {-1, -1, -1, -1};
    quint16 m_port = 0;
};

} // namespace nuvrela::test
