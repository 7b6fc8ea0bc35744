/*
 * Lets the store's tests work on a database from outside the store: a scratch folder to hold it,
 * SQLite connections opened and closed within one call, whole-file byte copies, and a forked child
 * whose body can end without cleanup. The folder, database and fork helpers report trouble through
 * ADD_FAILURE, which marks the test failed but lets it run on, so a caller must expect an empty
 * result or -1 after such a failure.
 */
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace leafyard::testing {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "leafyard-store-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable copy that ends in NUL.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) ADD_FAILURE() << "mkdtemp failed for " << pattern;
    _path = buffer.data();
}

TempFolder::~TempFolder() {
    // With an error_code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

Rows ReadRowsOnDisk(const std::string& dbPath) {
    Rows rows;
    sqlite3* db = nullptr;
    // Read-write without create: a read-only connection cannot open a WAL file whose -shm is gone.
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << dbPath << ": " << sqlite3_errmsg(db);
        // SQLite usually hands back a handle even when opening fails; it holds the message read
        // above and still has to be closed.
        sqlite3_close(db);
        return rows;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot read prefs in " << dbPath << ": " << sqlite3_errmsg(db);
    } else {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // The length comes from SQLite, so a key or value with a NUL byte inside is read
            // whole.
            rows.emplace(std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                                     static_cast<std::size_t>(sqlite3_column_bytes(statement, 0))),
                         std::string(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)),
                                     static_cast<std::size_t>(sqlite3_column_bytes(statement, 1))));
        }
    }
    // The statement goes first, because sqlite3_close refuses while one is open. After a failed
    // prepare it is null, which finalize accepts.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}

void ExecuteOnDisk(const std::string& dbPath, const std::string& sql) {
    sqlite3* db = nullptr;
    // Unlike ReadRowsOnDisk, this creates the database when the file is missing.
    if (sqlite3_open(dbPath.c_str(), &db) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << dbPath << ": " << sqlite3_errmsg(db);
    } else {
        char* message = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << (message ? message : "");
        }
        sqlite3_free(message);
    }
    sqlite3_close(db);
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

int RunInChild(const std::function<int()>& body) {
    // Text still buffered would be copied into the child and could be written twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "fork failed";
        return -1;
    }
    if (child == 0) ::_exit(body());
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A child killed by SIGKILL (9) gives 137.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

}  // namespace leafyard::testing
