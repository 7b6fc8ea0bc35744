#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace engine {

// Copies committed pages from a database's write-ahead log into the database file on a thread
// of its own, so a save never pays for that copy (and its disk sync) inside a frame. It owns a
// second connection to the file and touches nothing else; the store asks for a checkpoint after
// each flush. Failures are kept as text for the owner to log, since the log is not thread-safe.
class WalCheckpointer {
public:
    // Opens its own connection to the WAL-mode database at `filePath` and starts the thread;
    // null when that connection cannot be opened.
    static std::unique_ptr<WalCheckpointer> Start(const std::string& filePath);
    // Waits for a checkpoint under way, stops the thread and closes the connection.
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Asks for a checkpoint soon; requests made while one runs fold into one more run.
    void Request();
    // Blocks until no checkpoint is asked for or running.
    void WaitUntilIdle();
    // The reason the last checkpoint failed, empty when none failed since the previous call.
    std::string TakeFailure();

private:
    explicit WalCheckpointer(sqlite3* db);
    void Run();

    sqlite3* _db;                      // used only by the worker thread once it runs
    std::mutex _mutex;
    std::condition_variable _changed;  // a request, the end of a run, or stop
    bool _requested = false;
    bool _running = false;
    bool _stopping = false;
    std::string _failure;
    std::thread _thread;  // declared last: starts only after the fields above exist
};

}  // namespace engine
