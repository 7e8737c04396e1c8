#pragma once

#include <functional>
#include <memory>
#include <thread>

namespace nuvrela {

class SqliteConnection;

// The one thread that owns a SQLite connection and runs database tasks on it
// one at a time, in the order they were posted.
class DatabaseWorker
{
public:
    using Task = std::function<void(SqliteConnection &)>;

    DatabaseWorker();
    // Lets every task posted so far run, then closes the connection. Called on
    // the worker thread itself (the last owner went away inside a task), it
    // does not wait: the thread finishes on its own.
    ~DatabaseWorker();
    DatabaseWorker(const DatabaseWorker &) = delete;
    DatabaseWorker &operator=(const DatabaseWorker &) = delete;

    void post(Task task);
    bool isWorkerThread() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace nuvrela
