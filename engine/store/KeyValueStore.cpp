#include "engine/store/KeyValueStore.h"

#include "engine/core/Log.h"
#include "engine/store/WalCheckpointer.h"

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <utility>

// Memory is the truth. Every key lives in `_values`, and so does every value but the long ones
// that have reached the file: those are read back from it when asked for (`_inFileOnly`), so a
// large save is not held twice, once by the game that wrote it and once here. `_dirty` names the keys set or deleted since
// the last flush, so a flush writes only those rows and a flush with nothing dirty never opens a
// transaction. A failed flush rolls back and leaves `_dirty` as it was, so the next one retries.
//
// On disk: WAL journal with synchronous=NORMAL. A commit appends the new pages to the log with a
// checksummed commit frame, so a crash at any point leaves the previous commit or the new one.
// NORMAL skips the sync at commit (about 16 ms for a 14 MB save on this disk); the background
// checkpoint syncs the log before copying it, so a power cut can lose at most the saves of the
// last few tens of milliseconds, never mix them. The automatic checkpoint is off because it runs
// inside the commit that crosses its threshold. WalCheckpointer copies the log into the file on
// its own thread after each flush (about 30 ms for 14 MB, off the frame), and the destructor
// checkpoints what is left.
//
// Measured for a save of 7 x 2 MB, all changed: plain SQLite takes about 160 ms (rollback
// journal) or 140 ms (WAL with the automatic checkpoint); this store about 14 ms. What got it
// there: the checkpoint moved off the frame; 64 KB pages instead of 4 KB (3,584 log frames
// become 224, each written with two system calls); a page cache large enough to hold the save,
// because freeing the old value's overflow pages reads every one of them; and UPDATE-then-INSERT
// instead of an upsert, which read the old 2 MB value first. The first save after the game
// starts still reads those pages from disk and takes about 27 ms. secure_delete is turned off as
// well: Debian builds SQLite with it on, and zeroing freed pages buys nothing for save text.
// Keeping the rows in a rowid table rather than in the key's own b-tree (see RowColumns) took
// the 7 x 2 MB flush from 13-14 ms to 8-9 ms, and a million-leaf save's from 0.43 s to 0.1 s.
//
// Nothing is written before the file has been checked: its header is read by hand first (so a
// short file is reported as truncated, not merely "malformed"), then SQLite checks the b-trees
// and the table's shape. Only then is the journal mode switched, which may rewrite the header. The
// size check is skipped while a log beside the file still holds pages: a crash in the middle of
// a checkpoint leaves exactly such a short file, and it is whole when read with its log.

namespace engine {

namespace {

constexpr std::string_view TableName = "prefs";
constexpr std::size_t SqliteHeaderBytes = 100;
constexpr std::array<char, 16> SqliteMagic = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                              'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
// journal_size_limit: after the log starts over, a log left bigger than this by an unusually
// large save is cut back to it.
constexpr std::int64_t LogSizeLimitBytes = 32 * 1024 * 1024;

// Value stamps of every store of the process come from one counter, so a stamp taken from one
// store never matches another's.
std::atomic<std::uint64_t> g_lastValueStamp{0};

// A 64-bit hash that tells a value kept in the file alone from a new one without reading it
// back; the values hashed are whole saves, so it takes 32 bytes a step in four independent
// lanes.
std::uint64_t HashOf(std::string_view text) {
    constexpr std::uint64_t K1 = 0xff51afd7ed558ccdull;
    constexpr std::uint64_t K2 = 0xc4ceb9fe1a85ec53ull;
    const auto mix = [](std::uint64_t lane, std::uint64_t word) {
        lane ^= word * K1;
        return ((lane << 29) | (lane >> 35)) * K2;
    };
    std::uint64_t lanes[4] = {0x9e3779b97f4a7c15ull ^ text.size(), 0xbf58476d1ce4e5b9ull, 0x94d049bb133111ebull,
                              0x2545f4914f6cdd1dull};
    const char* p = text.data();
    std::size_t i = 0;
    for (; i + 32 <= text.size(); i += 32) {
        std::uint64_t words[4];
        std::memcpy(words, p + i, 32);
        for (int k = 0; k < 4; ++k) lanes[k] = mix(lanes[k], words[k]);
    }
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, p + i, 8);
        lanes[0] = mix(lanes[0], word);
    }
    std::uint64_t tail = 0;
    if (i < text.size()) std::memcpy(&tail, p + i, text.size() - i);
    std::uint64_t hash = mix(lanes[0], tail);
    for (int k = 1; k < 4; ++k) hash = mix(hash, lanes[k]);
    hash ^= hash >> 33;
    hash *= K2;
    hash ^= hash >> 33;
    return hash;
}

std::uint32_t ReadBigEndian(const unsigned char* bytes, int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
}

// True when a write-ahead log or rollback journal beside the file still holds pages. Then the
// file alone may legitimately be shorter than its header says: a checkpoint writes page 1 (with
// the new page count) before the pages after it, and the log still has them all.
bool HasJournal(const std::string& filePath) {
    std::error_code error;
    for (const char* suffix : {"-wal", "-journal"}) {
        if (std::filesystem::file_size(filePath + suffix, error) > 0 && !error) return true;
        error.clear();
    }
    return false;
}

// Empty when the first bytes of a non-empty file look like a whole SQLite database.
std::string CheckHeader(const std::string& filePath, std::uintmax_t fileSize) {
    if (fileSize < SqliteHeaderBytes) {
        return "it is " + std::to_string(fileSize) + " bytes long, too short for a SQLite database";
    }
    std::ifstream in(filePath, std::ios::binary);
    std::array<unsigned char, SqliteHeaderBytes> header{};
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) {
        return std::string("it cannot be read: ") + std::strerror(errno);
    }
    if (std::memcmp(header.data(), SqliteMagic.data(), SqliteMagic.size()) != 0) {
        return "it is not a SQLite database (wrong header)";
    }
    std::uint32_t pageSize = ReadBigEndian(header.data() + 16, 2);
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) {
        return "it is not a SQLite database (bad page size " + std::to_string(pageSize) + ")";
    }
    // The page count in the header counts only when the change counter matches the
    // version-valid-for number; older writers left it stale.
    const std::uint32_t pageCount = ReadBigEndian(header.data() + 28, 4);
    const bool pageCountValid =
        pageCount != 0 && ReadBigEndian(header.data() + 24, 4) == ReadBigEndian(header.data() + 92, 4);
    const std::uintmax_t expectedSize = static_cast<std::uintmax_t>(pageCount) * pageSize;
    // With a journal beside it, SQLite's own check of the b-trees (through the journal) decides.
    if (HasJournal(filePath)) return {};
    if ((pageCountValid && fileSize < expectedSize) || fileSize % pageSize != 0) {
        return "the database is truncated (" + std::to_string(fileSize) + " bytes" +
               (pageCountValid ? ", its header says " + std::to_string(expectedSize) : std::string()) + ")";
    }
    return {};
}

std::string Describe(sqlite3* db, std::string_view what) {
    return std::string(what) + ": " + sqlite3_errmsg(db);
}

// Runs SQL without parameters; empty on success, otherwise what failed.
std::string Execute(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return {};
    std::string reason = std::string(sql) + ": " + (message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return reason;
}

// The first column of the first row of `sql`, or empty.
std::string QueryText(sqlite3* db, const char* sql, int* resultCode) {
    sqlite3_stmt* statement = nullptr;
    std::string text;
    int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW) {
            const unsigned char* value = sqlite3_column_text(statement, 0);
            if (value) text.assign(reinterpret_cast<const char*>(value), static_cast<std::size_t>(sqlite3_column_bytes(statement, 0)));
            rc = SQLITE_OK;
        } else if (rc == SQLITE_DONE) {
            rc = SQLITE_OK;
        }
    }
    sqlite3_finalize(statement);
    if (resultCode) *resultCode = rc;
    return text;
}

// Why the existing table `prefs` cannot hold our rows, or empty when it can: it must be a table
// with exactly the columns key and value, key alone being the primary key.
std::string CheckTableShape(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info(?1)", -1, &statement, nullptr) != SQLITE_OK) {
        return Describe(db, "cannot read the shape of table prefs");
    }
    sqlite3_bind_text(statement, 1, TableName.data(), static_cast<int>(TableName.size()), SQLITE_STATIC);
    int columns = 0;
    bool keyIsPrimary = false;
    bool hasValue = false;
    bool otherPrimary = false;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        ++columns;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        const char* name = text ? text : "";
        const bool primary = sqlite3_column_int(statement, 1) != 0;
        if (sqlite3_stricmp(name, "key") == 0) {
            keyIsPrimary = primary;
        } else {
            hasValue = hasValue || sqlite3_stricmp(name, "value") == 0;
            otherPrimary = otherPrimary || primary;
        }
    }
    const bool stepFailed = rc != SQLITE_DONE;
    sqlite3_finalize(statement);
    if (stepFailed) return Describe(db, "cannot read the shape of table prefs");
    if (columns != 2 || !keyIsPrimary || !hasValue || otherPrimary) {
        return "its table prefs has another shape (expected key TEXT PRIMARY KEY, value TEXT NOT NULL)";
    }
    return {};
}

// The table as the store makes it. Rows are found through the key's index and kept in a table
// ordered by rowid, so the b-tree's inner pages hold rowids alone. Files written before kept the
// rows in the key's own b-tree (WITHOUT ROWID), where every step of a search compares whole
// rows, reading each long value from its overflow pages, and the inner pages hold whole copies
// of some rows: writing a million-leaf save took 0.43 s there against 0.1 s here.
constexpr const char* RowColumns = "(key TEXT PRIMARY KEY, value TEXT NOT NULL)";

// False for a table kept in its key's b-tree (WITHOUT ROWID); the shape check has made sure
// there is no column named rowid.
bool HasRowids(sqlite3* db) {
    sqlite3_stmt* statement = nullptr;
    const bool rowids = sqlite3_prepare_v2(db, "SELECT rowid FROM prefs LIMIT 0", -1, &statement, nullptr) == SQLITE_OK;
    sqlite3_finalize(statement);
    return rowids;
}

}  // namespace

KeyValueStore::KeyValueStore(Backing backing, std::string filePath)
    : _backing(backing), _filePath(std::move(filePath)) {}

std::unique_ptr<KeyValueStore> KeyValueStore::InMemory() {
    return std::unique_ptr<KeyValueStore>(new KeyValueStore(Backing::Memory, {}));
}

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::string& filePath) {
    std::unique_ptr<KeyValueStore> store(new KeyValueStore(Backing::Database, filePath));
    const std::string reason = store->OpenDatabase();
    if (!reason.empty()) {
        // Unusable before closing, so the close does not checkpoint into the rejected file.
        store->_backing = Backing::Unusable;
        store->CloseDatabase();
        store->_values.clear();
        if (store->LoadReadOnly()) {
            // An intact save in a folder that cannot be written (or a file another program holds
            // locked) still loads: a player who copied a save somewhere read-only gets it back.
            store->_backing = Backing::ReadOnly;
            Log::Warning("Save file '" + filePath + "' cannot be written (" + reason +
                         "); it is loaded read-only and progress will not be kept.");
            return store;
        }
        store->_values.clear();
        store->_inFileOnly.clear();
        store->_stamps.clear();
        Log::Error("Save file '" + filePath + "' cannot be used: " + reason +
                   ". Progress is kept in memory only and the file is left untouched.");
    }
    return store;
}

std::string KeyValueStore::OpenDatabase() {
    namespace fs = std::filesystem;
    if (_filePath.empty()) return "no file path was given";
    const fs::path path(_filePath);
    std::error_code error;
    const fs::file_status status = fs::status(path, error);  // a missing file is no error here
    const bool exists = fs::exists(status);
    if (fs::is_directory(status)) return "it is a folder";
    if (exists && !fs::is_regular_file(status)) return "it is not a regular file";
    error.clear();
    const std::uintmax_t fileSize = exists ? fs::file_size(path, error) : 0;
    if (error) return "its size cannot be read: " + error.message();
    if (fileSize > 0) {
        if (std::string reason = CheckHeader(_filePath, fileSize); !reason.empty()) return reason;
    }
    if (!exists && path.has_parent_path()) {
        fs::create_directories(path.parent_path(), error);
        if (error) return "its folder '" + path.parent_path().string() + "' cannot be made: " + error.message();
    }

    // NOMUTEX: one thread uses this connection; the checkpointer has a connection of its own.
    const int openFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(_filePath.c_str(), &_db, openFlags, nullptr) != SQLITE_OK) {
        return _db ? Describe(_db, "SQLite cannot open it") : "SQLite cannot open it: out of memory";
    }
    sqlite3_extended_result_codes(_db, 1);
    sqlite3_busy_timeout(_db, BusyTimeoutMs);

    const bool fresh = fileSize == 0;
    if (!fresh) {
        int rc = SQLITE_OK;
        const std::string verdict = QueryText(_db, "PRAGMA quick_check(1)", &rc);
        const int primary = rc & 0xff;
        if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
            return std::string("the database is damaged (") + sqlite3_errmsg(_db) + ")";
        }
        if (rc != SQLITE_OK) return Describe(_db, "SQLite cannot read it");
        if (verdict != "ok") {
            // The report spans lines; the log line must stay one.
            std::string report = verdict;
            for (char& c : report) c = c == '\n' ? ' ' : c;
            return "the database is damaged (" + report + ")";
        }
    }
    int rc = SQLITE_OK;
    const std::string kind = QueryText(_db, "SELECT type FROM sqlite_schema WHERE name = 'prefs' COLLATE NOCASE", &rc);
    if (rc != SQLITE_OK) return Describe(_db, "SQLite cannot read its schema");
    if (!kind.empty() && kind != "table") return "its prefs is a " + kind + ", not a table";
    if (kind == "table") {
        if (std::string reason = CheckTableShape(_db); !reason.empty()) return reason;
        if (std::string reason = ReadRows(); !reason.empty()) return reason;
    }

    // The file has passed every check; from here on the store may write to it.
    if (fresh) {
        const std::string pageSize = "PRAGMA page_size=" + std::to_string(PageSizeBytes);
        if (std::string reason = Execute(_db, pageSize.c_str()); !reason.empty()) return reason;
    }
    const std::string journalMode = QueryText(_db, "PRAGMA journal_mode=WAL", &rc);
    if (rc != SQLITE_OK) return Describe(_db, "cannot switch it to write-ahead logging");
    const bool walMode = sqlite3_stricmp(journalMode.c_str(), "wal") == 0;
    if (!walMode) {
        Log::Warning("Save file '" + _filePath + "' stays in " + journalMode +
                     " journal mode; saves are still atomic but slower.");
    }
    // NORMAL is safe only with the log; a rollback journal needs FULL to survive a power cut.
    const std::string settings = std::string(walMode ? "PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0;"
                                                     : "PRAGMA synchronous=FULL;") +
                                 " PRAGMA secure_delete=OFF; PRAGMA cache_size=-" + std::to_string(PageCacheKiB) +
                                 "; PRAGMA journal_size_limit=" + std::to_string(LogSizeLimitBytes) + ";";
    if (std::string reason = Execute(_db, settings.c_str()); !reason.empty()) return reason;
    if (kind.empty()) {
        const std::string create = std::string("CREATE TABLE IF NOT EXISTS prefs") + RowColumns;
        if (std::string reason = Execute(_db, create.c_str()); !reason.empty()) return reason;
    }
    const bool moved = !kind.empty() && !HasRowids(_db) && MoveRowsToRowidTable();
    if (std::string reason = PrepareStatements(); !reason.empty()) return reason;

    struct stat fileInfo{};
    if (::stat(_filePath.c_str(), &fileInfo) != 0) return std::string("it cannot be found after opening: ") + std::strerror(errno);
    _fileDevice = fileInfo.st_dev;
    _fileInode = fileInfo.st_ino;
    if (walMode) _checkpointer = WalCheckpointer::Start(_filePath);
    // The move left a copy of every row in the log.
    if (moved && _checkpointer) _checkpointer->Request();
    if (walMode && !_checkpointer) {
        // Without the background copy the log must not grow forever: let SQLite checkpoint.
        Execute(_db, "PRAGMA wal_autocheckpoint=1000");
    }
    return {};
}

bool KeyValueStore::LoadReadOnly() {
    std::error_code error;
    if (!std::filesystem::is_regular_file(_filePath, error)) return false;
    // A URI, so the file can be opened read-only without its log (immutable) when the folder
    // does not let SQLite make the log's index; '?', '#' and '%' in the path are escaped.
    std::string uri = "file:";
    for (const char c : _filePath) {
        if (c == '?' || c == '#' || c == '%') {
            static constexpr char hex[] = "0123456789abcdef";
            uri += '%';
            uri += hex[(static_cast<unsigned char>(c) >> 4) & 15];
            uri += hex[static_cast<unsigned char>(c) & 15];
        } else {
            uri += c;
        }
    }
    for (const char* query : {"?mode=ro", "?mode=ro&immutable=1"}) {
        _values.clear();
        const std::string name = uri + query;
        const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(name.c_str(), &_db, flags, nullptr) == SQLITE_OK) {
            int rc = SQLITE_OK;
            const std::string verdict = QueryText(_db, "PRAGMA quick_check(1)", &rc);
            const std::string kind =
                rc == SQLITE_OK && verdict == "ok"
                    ? QueryText(_db, "SELECT type FROM sqlite_schema WHERE name = 'prefs' COLLATE NOCASE", &rc)
                    : std::string();
            bool loaded = rc == SQLITE_OK && verdict == "ok" && kind == "table" && CheckTableShape(_db).empty() &&
                          ReadRows().empty();
            if (loaded && !_inFileOnly.empty()) {
                // The file is closed again below, so a save opened read-only keeps even its long
                // values in memory: there is no file to read them back from later.
                sqlite3_stmt* select = nullptr;
                loaded = sqlite3_prepare_v2(_db, "SELECT value FROM prefs WHERE key = ?1", -1, &select, nullptr) == SQLITE_OK;
                for (auto it = _inFileOnly.begin(); loaded && it != _inFileOnly.end(); ++it) {
                    sqlite3_bind_text64(select, 1, it->first.data(), it->first.size(), SQLITE_STATIC, SQLITE_UTF8);
                    const auto* text = sqlite3_step(select) == SQLITE_ROW
                                           ? reinterpret_cast<const char*>(sqlite3_column_text(select, 0))
                                           : nullptr;
                    if (text) {
                        _values.insert_or_assign(it->first, std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(select, 0))));
                    } else {
                        loaded = false;
                    }
                    sqlite3_reset(select);
                }
                sqlite3_finalize(select);
                _inFileOnly.clear();
            }
            sqlite3_close_v2(_db);
            _db = nullptr;
            if (loaded) return true;
        } else {
            sqlite3_close_v2(_db);
            _db = nullptr;
        }
    }
    _values.clear();
    return false;
}

std::string KeyValueStore::ReadRows() {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(_db, "SELECT key, value FROM prefs", -1, &statement, nullptr) != SQLITE_OK) {
        return Describe(_db, "cannot read table prefs");
    }
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        const auto keyBytes = static_cast<std::size_t>(sqlite3_column_bytes(statement, 0));
        const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        const auto valueBytes = static_cast<std::size_t>(sqlite3_column_bytes(statement, 1));
        if (!key || !value) continue;  // only a table made by hand can hold NULLs
        std::string name(key, keyBytes);
        if (valueBytes > ResidentValueLimitBytes) {
            _values.insert_or_assign(name, std::string());
            _inFileOnly.insert_or_assign(name, InFileValue{valueBytes, HashOf(std::string_view(value, valueBytes))});
        } else {
            _values.insert_or_assign(name, std::string(value, valueBytes));
        }
        Restamp(name);
    }
    std::string reason = rc == SQLITE_DONE ? std::string() : Describe(_db, "cannot read table prefs");
    sqlite3_finalize(statement);
    return reason;
}

std::string KeyValueStore::PrepareStatements() {
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&_updateRow, "UPDATE prefs SET value = ?2 WHERE key = ?1"},
        {&_insertRow, "INSERT INTO prefs(key, value) VALUES(?1, ?2)"},
        {&_deleteRow, "DELETE FROM prefs WHERE key = ?1"},
        {&_deleteAllRows, "DELETE FROM prefs"},
    };
    for (const auto& [statement, sql] : statements) {
        if (sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr) != SQLITE_OK) {
            return Describe(_db, std::string("cannot prepare '") + sql + "'");
        }
    }
    return {};
}

// Moves the rows of a file written before into a table with rowids, in one transaction: a crash
// or a failure leaves the old table as it was, and the store then works on it as before, only
// slower. A table that another program gave triggers or indexes of its own is left alone, since
// moving the rows would drop them.
bool KeyValueStore::MoveRowsToRowidTable() {
    int rc = SQLITE_OK;
    const std::string others = QueryText(
        _db, "SELECT count(*) FROM sqlite_schema WHERE tbl_name = 'prefs' COLLATE NOCASE AND type <> 'table'", &rc);
    if (rc != SQLITE_OK || others != "0") return false;
    const std::string move = std::string("BEGIN IMMEDIATE; CREATE TABLE prefs_moving") + RowColumns +
                             "; INSERT INTO prefs_moving(key, value) SELECT key, value FROM prefs;"
                             " DROP TABLE prefs; ALTER TABLE prefs_moving RENAME TO prefs; COMMIT;";
    if (std::string reason = Execute(_db, move.c_str()); !reason.empty()) {
        if (!sqlite3_get_autocommit(_db)) Execute(_db, "ROLLBACK");
        Log::Warning("Save file '" + _filePath + "': its rows stay in the older table layout (" + reason +
                     "); saves work, only slower.");
        return false;
    }
    return true;
}

void KeyValueStore::CloseDatabase() {
    _checkpointer.reset();
    for (sqlite3_stmt* statement : {_updateRow, _insertRow, _deleteRow, _deleteAllRows, _selectValue}) {
        sqlite3_finalize(statement);
    }
    _updateRow = _insertRow = _deleteRow = _deleteAllRows = _selectValue = nullptr;
    if (!_db) return;
    if (_backing == Backing::Database) {
        // Leaves the data in the file itself and the log empty, so a copy of the file alone is
        // a whole save.
        sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    } else {
        // A file that failed its checks is never written, not even by the checkpoint at close.
        sqlite3_db_config(_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    sqlite3_close_v2(_db);
    _db = nullptr;
}

KeyValueStore::~KeyValueStore() {
    if (_backing == Backing::Database && HasPendingChanges()) {
        Log::Warning("Save file '" + _filePath + "' closed with " + std::to_string(_dirty.size() + (_clearPending ? 1 : 0)) +
                     " change(s) never flushed; they are dropped.");
    }
    CloseDatabase();
}

bool KeyValueStore::HasKey(std::string_view key) const { return _values.find(key) != _values.end(); }

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const auto found = _values.find(key);
    if (found == _values.end()) return std::string(defaultValue);
    if (_inFileOnly.find(key) != _inFileOnly.end()) {
        std::string value;
        if (ReadValueFromFile(key, value)) return value;
        return std::string(defaultValue);
    }
    return found->second;
}

bool KeyValueStore::ReadValueFromFile(std::string_view key, std::string& value) const {
    if (!_db) return false;
    if (!_selectValue &&
        sqlite3_prepare_v3(_db, "SELECT value FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &_selectValue,
                           nullptr) != SQLITE_OK) {
        Log::Error("Save file '" + _filePath + "': " + Describe(_db, "cannot prepare reading a value"));
        return false;
    }
    sqlite3_bind_text64(_selectValue, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    const int rc = sqlite3_step(_selectValue);
    bool read = false;
    if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_selectValue, 0));
        if (text) {
            value.assign(text, static_cast<std::size_t>(sqlite3_column_bytes(_selectValue, 0)));
            read = true;
        }
    }
    if (!read) {
        Log::Error("Save file '" + _filePath + "': the value of '" + std::string(key) + "' cannot be read back (" +
                   (rc == SQLITE_ROW || rc == SQLITE_DONE ? std::string("its row is gone") : std::string(sqlite3_errmsg(_db))) +
                   ")");
    }
    sqlite3_reset(_selectValue);
    sqlite3_clear_bindings(_selectValue);
    return read;
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    std::optional<std::uint64_t> hash;
    if (HoldsAlready(key, value, hash)) return;
    SetChanged(key, std::string(value), hash);
}

void KeyValueStore::SetMovedString(std::string_view key, std::string&& value) {
    std::optional<std::uint64_t> hash;
    if (HoldsAlready(key, value, hash)) return;
    SetChanged(key, std::move(value), hash);
}

// The store holds `value` under `key` already: in memory, or in the file (read back only when
// the length and hash say it may be the same value). Then the file holds it too, or a dirty
// mark already covers it. `valueHash` gets the hash of `value` when it was taken.
bool KeyValueStore::HoldsAlready(std::string_view key, std::string_view value, std::optional<std::uint64_t>& valueHash) const {
    const auto found = _values.find(key);
    if (found == _values.end()) return false;
    const auto inFile = _inFileOnly.find(key);
    if (inFile == _inFileOnly.end()) return found->second == value;
    if (inFile->second.bytes != value.size()) return false;
    valueHash = HashOf(value);
    std::string held;
    return inFile->second.hash == *valueHash && ReadValueFromFile(key, held) && held == value;
}

void KeyValueStore::SetChanged(std::string_view key, std::string&& value, std::optional<std::uint64_t> valueHash) {
    const auto found = _values.find(key);
    if (found != _values.end()) {
        if (const auto inFile = _inFileOnly.find(key); inFile != _inFileOnly.end()) _inFileOnly.erase(inFile);
        found->second = std::move(value);
    } else {
        _values.emplace(std::string(key), std::move(value));
    }
    // A long value's hash, once taken, is kept for the moment it leaves memory.
    const auto known = _heldValueHashes.find(key);
    if (valueHash) {
        if (known != _heldValueHashes.end()) {
            known->second = *valueHash;
        } else {
            _heldValueHashes.emplace(std::string(key), *valueHash);
        }
    } else if (known != _heldValueHashes.end()) {
        _heldValueHashes.erase(known);
    }
    Restamp(key);
    if (_dirty.find(key) == _dirty.end()) _dirty.emplace(key);
}

void KeyValueStore::DeleteKey(std::string_view key) {
    const auto found = _values.find(key);
    // Absent in memory means absent on disk after the next flush already.
    if (found == _values.end()) return;
    _values.erase(found);
    if (const auto inFile = _inFileOnly.find(key); inFile != _inFileOnly.end()) _inFileOnly.erase(inFile);
    if (const auto known = _heldValueHashes.find(key); known != _heldValueHashes.end()) _heldValueHashes.erase(known);
    Restamp(key);
    if (_dirty.find(key) == _dirty.end()) _dirty.emplace(key);
}

void KeyValueStore::DeleteAll() {
    if (_values.empty() && !HasPendingChanges()) return;
    _values.clear();
    _inFileOnly.clear();
    _heldValueHashes.clear();
    _stamps.clear();
    _dirty.clear();
    _clearPending = true;
}

void KeyValueStore::Restamp(std::string_view key) {
    const auto stamp = _stamps.find(key);
    if (_values.find(key) == _values.end()) {
        if (stamp != _stamps.end()) _stamps.erase(stamp);
        return;
    }
    const std::uint64_t next = g_lastValueStamp.fetch_add(1, std::memory_order_relaxed) + 1;
    if (stamp != _stamps.end()) {
        stamp->second = next;
    } else {
        _stamps.emplace(std::string(key), next);
    }
}

std::uint64_t KeyValueStore::ValueStamp(std::string_view key) const {
    const auto stamp = _stamps.find(key);
    return stamp != _stamps.end() ? stamp->second : 0;
}

std::size_t KeyValueStore::ResidentValueBytes() const {
    std::size_t bytes = 0;
    for (const auto& [key, value] : _values) bytes += value.capacity();
    return bytes;
}

void KeyValueStore::EvictFlushedValues(const KeySet& flushed) {
    for (const std::string& key : flushed) {
        const auto found = _values.find(key);
        if (found == _values.end() || found->second.size() <= ResidentValueLimitBytes) continue;
        std::uint64_t hash = 0;
        if (const auto known = _heldValueHashes.find(key); known != _heldValueHashes.end()) {
            hash = known->second;
            _heldValueHashes.erase(known);
        } else {
            hash = HashOf(found->second);
        }
        _inFileOnly.insert_or_assign(key, InFileValue{found->second.size(), hash});
        std::string().swap(found->second);
    }
}

bool KeyValueStore::HasPendingChanges() const { return _clearPending || !_dirty.empty(); }

bool KeyValueStore::IsPersistent() const { return _backing == Backing::Database; }

const std::string& KeyValueStore::FilePath() const { return _filePath; }

bool KeyValueStore::FileIsStillOurs(std::string& reason) const {
    struct stat fileInfo{};
    if (::stat(_filePath.c_str(), &fileInfo) != 0) {
        reason = std::string("the file is gone (") + std::strerror(errno) + ")";
        return false;
    }
    if (fileInfo.st_dev != _fileDevice || fileInfo.st_ino != _fileInode) {
        reason = "the file was replaced by another one since it was opened";
        return false;
    }
    return true;
}

std::string KeyValueStore::WritePending() {
    if (std::string reason = Execute(_db, "BEGIN IMMEDIATE"); !reason.empty()) return reason;
    auto run = [](sqlite3_stmt* statement, std::string_view key, const std::string* value) {
        sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
        if (value) sqlite3_bind_text64(statement, 2, value->data(), value->size(), SQLITE_STATIC, SQLITE_UTF8);
        const int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return rc == SQLITE_DONE;
    };
    if (_clearPending && sqlite3_step(_deleteAllRows) != SQLITE_DONE) {
        sqlite3_reset(_deleteAllRows);
        return Describe(_db, "cannot empty table prefs");
    }
    sqlite3_reset(_deleteAllRows);
    for (const std::string& key : _dirty) {
        const auto found = _values.find(key);
        if (found == _values.end()) {
            if (!run(_deleteRow, key, nullptr)) return Describe(_db, "cannot delete '" + key + "'");
            continue;
        }
        if (!run(_updateRow, key, &found->second)) return Describe(_db, "cannot write '" + key + "'");
        if (sqlite3_changes(_db) == 0 && !run(_insertRow, key, &found->second)) {
            return Describe(_db, "cannot write '" + key + "'");
        }
    }
    return Execute(_db, "COMMIT");
}

bool KeyValueStore::Flush() {
    switch (_backing) {
        case Backing::Memory:
            _dirty.clear();
            _clearPending = false;
            return true;
        case Backing::Unusable:
        case Backing::ReadOnly: return false;  // said once at open
        case Backing::Database: break;
    }
    if (_checkpointer) {
        if (std::string failure = _checkpointer->TakeFailure(); !failure.empty()) {
            Log::Warning("Save file '" + _filePath + "': background checkpoint failed: " + failure);
        }
    }
    if (!HasPendingChanges()) return true;
    std::string reason;
    if (FileIsStillOurs(reason)) reason = WritePending();
    if (!reason.empty()) {
        if (!sqlite3_get_autocommit(_db)) Execute(_db, "ROLLBACK");
        Log::Error("Saving to '" + _filePath + "' failed: " + reason + ". " +
                   std::to_string(_dirty.size() + (_clearPending ? 1 : 0)) + " change(s) stay pending for the next save.");
        return false;
    }
    EvictFlushedValues(_dirty);
    _dirty.clear();
    _clearPending = false;
    // What was just written is in the log and the system's file cache; a copy in SQLite's own
    // cache would stay with the game until it quits and grow with the save file. The next
    // flush reads back the few pages it needs.
    sqlite3_db_release_memory(_db);
    if (_checkpointer) _checkpointer->Request();
    return true;
}

bool KeyValueStore::Checkpoint() {
    if (_backing != Backing::Database) return _backing == Backing::Memory;
    if (_checkpointer) _checkpointer->WaitUntilIdle();
    if (sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) != SQLITE_OK) {
        Log::Error("Save file '" + _filePath + "': " + Describe(_db, "checkpoint failed"));
        return false;
    }
    return true;
}

}  // namespace engine
