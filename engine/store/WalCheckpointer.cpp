#include "engine/store/WalCheckpointer.h"

#include <sqlite3.h>

// A PASSIVE checkpoint never waits for locks and never blocks the store's writer: a flush that
// lands while a checkpoint runs simply appends to the log, and the next run copies it too. When a
// run has copied everything, the store's next write starts the log over from its beginning, so
// the log stays about one save long instead of growing with every save.
//
// A run that finds the file busy (another connection checkpointing or recovering it: the store
// closing, another program reading the save) has lost nothing: the frames stay in the log and
// the next run, or the checkpoint at close, copies them. That is not reported as a failure.

namespace engine {

std::unique_ptr<WalCheckpointer> WalCheckpointer::Start(const std::string& filePath) {
    sqlite3* db = nullptr;
    // NOMUTEX: the connection is used by one thread at a time, so SQLite's own lock is waste.
    const int rc = sqlite3_open_v2(filePath.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    // The store's connection checkpoints at close; this one must not race it to do so.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // NORMAL: sync the log before copying and the file after, which is what makes a flush
    // durable against power loss once its checkpoint is done.
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    return std::unique_ptr<WalCheckpointer>(new WalCheckpointer(db));
}

WalCheckpointer::WalCheckpointer(sqlite3* db) : _db(db), _thread([this] { Run(); }) {}

WalCheckpointer::~WalCheckpointer() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _changed.notify_all();
    _thread.join();
    sqlite3_close_v2(_db);
}

void WalCheckpointer::Request() {
    {
        std::lock_guard lock(_mutex);
        _requested = true;
    }
    _changed.notify_all();
}

void WalCheckpointer::WaitUntilIdle() {
    std::unique_lock lock(_mutex);
    _changed.wait(lock, [this] { return _stopping || (!_requested && !_running); });
}

std::string WalCheckpointer::TakeFailure() {
    std::lock_guard lock(_mutex);
    std::string failure;
    failure.swap(_failure);
    return failure;
}

void WalCheckpointer::Run() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _changed.wait(lock, [this] { return _requested || _stopping; });
        // A request still open at stop is left to the store, which checkpoints when it closes.
        if (_stopping) break;
        _requested = false;
        _running = true;
        lock.unlock();
        int logFrames = 0;
        int copiedFrames = 0;
        const int rc = sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copiedFrames);
        const bool busy = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
        std::string failure = rc == SQLITE_OK || busy ? std::string() : std::string(sqlite3_errmsg(_db));
        lock.lock();
        _running = false;
        if (!failure.empty()) _failure = std::move(failure);
        _changed.notify_all();
    }
    _running = false;
    _changed.notify_all();
}

}  // namespace engine
