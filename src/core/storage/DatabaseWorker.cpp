#include "DatabaseWorker.h"

#include "SqliteConnection.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace nuvrela {

struct DatabaseWorker::State
{
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Task> tasks;
    bool stopping = false;
};

DatabaseWorker::DatabaseWorker()
    : m_state(std::make_shared<State>())
{
    // The thread holds its own reference to the queue, so it can outlive this
    // object when it is destroyed from inside a task.
    m_thread = std::thread([state = m_state] {
        SqliteConnection connection;
        for (;;) {
            Task task;
            {
                std::unique_lock lock(state->mutex);
                state->wake.wait(lock, [&] { return state->stopping || !state->tasks.empty(); });
                if (state->tasks.empty())
                    break;
                task = std::move(state->tasks.front());
                state->tasks.pop_front();
            }
            // Tasks report their own failures through their promise.
            try {
                task(connection);
            } catch (...) {
            }
        }
        connection.close();
    });
}

DatabaseWorker::~DatabaseWorker()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->wake.notify_one();
    if (std::this_thread::get_id() == m_thread.get_id())
        m_thread.detach();
    else
        m_thread.join();
}

void DatabaseWorker::post(Task task)
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->tasks.push_back(std::move(task));
    }
    m_state->wake.notify_one();
}

bool DatabaseWorker::isWorkerThread() const
{
    return std::this_thread::get_id() == m_thread.get_id();
}

} // namespace nuvrela
