/*
 * Drives KeyValueStore through its public calls and checks each result twice where a file is
 * involved: by what the store answers, and by what separate reads of the database file find.
 * Changes collect in memory until Flush carries them into SQLite, so many tests run set, flush,
 * look at the file, close, reopen. The fixture gives each test a folder of its own and an emptied
 * log, which makes counts of errors and warnings meaningful. Later groups feed the store unusable
 * files, failing writes and older table layouts, then watch the write-ahead log and the memory
 * that long values take.
 */
#include "engine/store/KeyValueStore.h"

#include "engine/core/Log.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/FileSizeLimit.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

namespace {

using engine::KeyValueStore;
using engine::Log;
using engine::LogLevel;
using leafyard::testing::ExecuteOnDisk;
using leafyard::testing::ReadFileBytes;
using leafyard::testing::ReadRowsOnDisk;
using leafyard::testing::Rows;
using leafyard::testing::TempFolder;
using leafyard::testing::WriteFileBytes;

// A deterministic text of `size` printable bytes that differs with `seed`.
std::string Filler(std::size_t size, unsigned seed) {
    // The same size and seed give the same text, so a test can call this again for the expected
    // value instead of keeping a copy. The output can contain a single quote and a backslash.
    std::string text(size, ' ');
    // Unsigned arithmetic wraps by definition, so the products may overflow without harm. The + 1
    // gives seed 0 a non-zero start.
    unsigned state = seed * 2654435761u + 1;
    for (char& c : text) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat quickly, so the higher ones are used. The range
        // is '!' (33) to 'z' (122). With seed 0 the first state is 1103527590, shifted it is
        // 16838, modulo 90 that is 8, and the character is ')'.
        c = static_cast<char>('!' + (state >> 16) % 90);
    }
    return text;
}

// Shared base of the tests. The log is global to the process, so it is emptied before each test;
// otherwise an error counted in one test would show up in the next.
class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override { Log::Clear(); }
    std::string DbPath() const { return _folder.File("leafyard.sqlite3"); }

    // Outlives the stores, which are locals of the test bodies: they close their files before this
    // member is destroyed.
    TempFolder _folder;
};

// ---- Memory semantics, the same for both kinds of store ------------------------------------

enum class StoreKind { InMemory, OnDisk };

// Runs one test body against both kinds of store, which must be indistinguishable as far as reads,
// writes and deletes go.
class KeyValueStoreKindTest : public KeyValueStoreTest, public ::testing::WithParamInterface<StoreKind> {
protected:
    // Each parameter runs in a fresh fixture, so the on-disk variant starts without a file.
    std::unique_ptr<KeyValueStore> Make() {
        return GetParam() == StoreKind::InMemory ? KeyValueStore::InMemory() : KeyValueStore::Open(DbPath());
    }
};

TEST_P(KeyValueStoreKindTest, WritesAndDeletesAreReadBackBeforeAnyFlush) {
    auto store = Make();
    EXPECT_FALSE(store->HasKey("Quillmoor.PlayerInfo.v1"));
    EXPECT_EQ(store->GetString("Quillmoor.PlayerInfo.v1"), "");
    EXPECT_EQ(store->GetString("Quillmoor.PlayerInfo.v1", "{}"), "{}");

    store->SetString("Quillmoor.PlayerInfo.v1", R"({"coins":5})");
    // Two writes of one key before a flush: the later one has to win.
    store->SetString("Quillmoor.PlayerInfo.v1", R"({"coins":7})");
    store->SetString("empty", "");
    EXPECT_TRUE(store->HasKey("Quillmoor.PlayerInfo.v1"));
    EXPECT_EQ(store->GetString("Quillmoor.PlayerInfo.v1", "{}"), R"({"coins":7})");
    // An empty value is a value: the default does not replace it.
    EXPECT_TRUE(store->HasKey("empty"));
    EXPECT_EQ(store->GetString("empty", "fallback"), "");

    store->DeleteKey("Quillmoor.PlayerInfo.v1");
    // Deleting a key that was never set is allowed and logs no error, which the count at the end
    // confirms.
    store->DeleteKey("never.set");
    EXPECT_FALSE(store->HasKey("Quillmoor.PlayerInfo.v1"));
    EXPECT_EQ(store->GetString("Quillmoor.PlayerInfo.v1", "gone"), "gone");

    store->SetString("a", "1");
    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_FALSE(store->HasKey("empty"));
    // A key set after DeleteAll must survive it, both in memory and through the flush below.
    store->SetString("b", "2");
    EXPECT_EQ(store->GetString("b"), "2");
    EXPECT_TRUE(store->Flush());
    EXPECT_FALSE(store->HasPendingChanges());
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

// GoogleTest puts the parameter name into the test name, so it may hold only letters, digits and
// underscores. The instantiation also covers tests of this fixture defined further down, since the
// two are matched when the tests are registered.
INSTANTIATE_TEST_SUITE_P(BothKinds, KeyValueStoreKindTest, ::testing::Values(StoreKind::InMemory, StoreKind::OnDisk),
                         [](const auto& testInfo) { return testInfo.param == StoreKind::InMemory ? "InMemory" : "OnDisk"; });

// Without a file a flush has nothing to write, yet it still succeeds and clears the pending state,
// so callers need not treat this kind of store differently.
TEST_F(KeyValueStoreTest, InMemoryStoreHasNoFileAndFlushesTrivially) {
    auto store = KeyValueStore::InMemory();
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_EQ(store->FilePath(), "");
    store->SetString("k", "v");
    EXPECT_TRUE(store->HasPendingChanges());
    EXPECT_TRUE(store->Flush());
    EXPECT_FALSE(store->HasPendingChanges());
    EXPECT_EQ(store->GetString("k"), "v");
}

// ---- What reaches the file, and when --------------------------------------------------------

TEST_F(KeyValueStoreTest, FlushWritesRowsAndADeletedKeyLeavesTheFileOnlyAtFlush) {
    auto store = KeyValueStore::Open(DbPath());
    // Stops here if the store fell back to memory, because the checks of the file below would then
    // fail for an unrelated reason.
    ASSERT_TRUE(store->IsPersistent());
    EXPECT_EQ(store->FilePath(), DbPath());
    store->SetString("a", "1");
    store->SetString("b", "2");
    EXPECT_EQ(ReadRowsOnDisk(DbPath()), Rows{}) << "nothing reaches the file before Flush";
    ASSERT_TRUE(store->Flush());
    EXPECT_EQ(ReadRowsOnDisk(DbPath()), (Rows{{"a", "1"}, {"b", "2"}}));

    store->DeleteKey("a");
    store->SetString("b", "3");
    // Both the delete and the new value are still pending, so the file shows the state of the
    // previous flush.
    EXPECT_EQ(ReadRowsOnDisk(DbPath()), (Rows{{"a", "1"}, {"b", "2"}}));
    ASSERT_TRUE(store->Flush());
    EXPECT_EQ(ReadRowsOnDisk(DbPath()), (Rows{{"b", "3"}}));
}

// Covers the order inside a flush: the clearing has to reach the table before the keys set after
// it, or "a" and "c" would be wiped along with the old rows.
TEST_F(KeyValueStoreTest, DeleteAllEmptiesTheTableAndKeepsKeysSetAfterIt) {
    {
        auto store = KeyValueStore::Open(DbPath());
        store->SetString("a", "1");
        store->SetString("b", "2");
        ASSERT_TRUE(store->Flush());
        store->DeleteAll();
        store->SetString("c", "3");
        store->SetString("a", "4");
        // The two rows are the old "a" and "b"; DeleteAll has touched memory alone so far.
        EXPECT_EQ(ReadRowsOnDisk(DbPath()).size(), 2u);
        ASSERT_TRUE(store->Flush());
        EXPECT_EQ(ReadRowsOnDisk(DbPath()), (Rows{{"a", "4"}, {"c", "3"}}));
    }
    auto reopened = KeyValueStore::Open(DbPath());
    EXPECT_FALSE(reopened->HasKey("b"));
    EXPECT_EQ(reopened->GetString("a"), "4");
    EXPECT_EQ(reopened->GetString("c"), "3");
}

// The destructor does not flush. It logs a warning and lets the pending changes go, so whoever
// owns a store must call Flush before closing it.
TEST_F(KeyValueStoreTest, ClosingWithoutFlushDropsTheChangesSinceTheLastFlush) {
    {
        auto store = KeyValueStore::Open(DbPath());
        store->SetString("kept", "flushed");
        ASSERT_TRUE(store->Flush());
        // Overwrites a flushed key, so the reopened store shows whether the old value came back
        // and not merely that the key exists.
        store->SetString("kept", "not flushed");
        store->SetString("lost", "not flushed");
    }
    EXPECT_TRUE(Log::Contains(LogLevel::Warning, "never flushed"));
    auto reopened = KeyValueStore::Open(DbPath());
    EXPECT_EQ(reopened->GetString("kept"), "flushed");
    EXPECT_FALSE(reopened->HasKey("lost"));
}

// Triggers in the file record every row the store's flushes touch.
TEST_F(KeyValueStoreTest, FlushWritesOnlyTheKeysChangedSinceTheLastFlush) {
    // The table is made before the store opens the file, so that the triggers are in place for the
    // first flush.
    ExecuteOnDisk(DbPath(),
                  "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;"
                  "CREATE TABLE touched(n INTEGER PRIMARY KEY, what TEXT);"
                  "CREATE TRIGGER ins AFTER INSERT ON prefs BEGIN INSERT INTO touched(what) VALUES('insert ' || new.key); END;"
                  "CREATE TRIGGER upd AFTER UPDATE ON prefs BEGIN INSERT INTO touched(what) VALUES('update ' || new.key); END;"
                  "CREATE TRIGGER del AFTER DELETE ON prefs BEGIN INSERT INTO touched(what) VALUES('delete ' || old.key); END;");
    // Reads the record through its own connection. Ordering by n returns the lines in the order in
    // which the triggers fired.
    auto touched = [this] {
        std::vector<std::string> lines;
        sqlite3* db = nullptr;
        sqlite3_open(DbPath().c_str(), &db);
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT what FROM touched ORDER BY n", -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) lines.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return lines;
    };
    using Lines = std::vector<std::string>;

    auto store = KeyValueStore::Open(DbPath());
    ASSERT_TRUE(store->IsPersistent());
    for (const char* key : {"a", "b", "c", "d"}) store->SetString(key, "1");
    ASSERT_TRUE(store->Flush());
    EXPECT_EQ(touched(), (Lines{"insert a", "insert b", "insert c", "insert d"}));

    store->SetString("b", "2");      // changed
    store->SetString("c", "1");      // same value: nothing to write
    store->DeleteKey("d");           // deleted
    store->SetString("e", "x");      // set and deleted again before the flush: a no-op delete
    store->DeleteKey("e");
    store->SetString("a", "tmp");    // changed and changed back: written once, harmlessly
    store->SetString("a", "1");
    ASSERT_TRUE(store->Flush());
    // Row triggers fire per affected row, so deleting "e", which never reached the table, adds no
    // line. The list is compared in order, which also pins the order of the writes: a, b, then d.
    EXPECT_EQ(touched(), (Lines{"insert a", "insert b", "insert c", "insert d", "update a", "update b", "delete d"}));

    ASSERT_TRUE(store->Flush());
    // Four inserts, two updates and one delete make seven lines.
    EXPECT_EQ(touched().size(), 7u) << "a flush with nothing pending writes nothing";
}

TEST_F(KeyValueStoreTest, FlushWithNothingPendingLeavesTheFilesAlone) {
    auto store = KeyValueStore::Open(DbPath());
    store->SetString("a", std::string(100000, 'a'));
    ASSERT_TRUE(store->Flush());
    // Done before the first measurement: a checkpoint that copied the log later would change the
    // main file and look like a write made by the empty flushes.
    ASSERT_TRUE(store->Checkpoint());
    struct stat dbBefore{}, walBefore{};
    ASSERT_EQ(::stat(DbPath().c_str(), &dbBefore), 0);
    // The log is expected to exist while the store is open, and it is compared as well, because a
    // needless commit would show there before it shows in the main file.
    ASSERT_EQ(::stat((DbPath() + "-wal").c_str(), &walBefore), 0);
    const std::string bytesBefore = ReadFileBytes(DbPath());

    store->SetString("a", std::string(100000, 'a'));  // the value it already has
    EXPECT_FALSE(store->HasPendingChanges());
    ASSERT_TRUE(store->Flush());
    ASSERT_TRUE(store->Flush());

    struct stat dbAfter{}, walAfter{};
    ASSERT_EQ(::stat(DbPath().c_str(), &dbAfter), 0);
    ASSERT_EQ(::stat((DbPath() + "-wal").c_str(), &walAfter), 0);
    EXPECT_EQ(ReadFileBytes(DbPath()), bytesBefore);
    // Nanoseconds and seconds are compared separately, since both parts must agree for the times
    // to be equal.
    EXPECT_EQ(dbAfter.st_mtim.tv_nsec, dbBefore.st_mtim.tv_nsec);
    EXPECT_EQ(dbAfter.st_mtim.tv_sec, dbBefore.st_mtim.tv_sec);
    EXPECT_EQ(walAfter.st_size, walBefore.st_size);
    EXPECT_EQ(walAfter.st_mtim.tv_nsec, walBefore.st_mtim.tv_nsec);
    EXPECT_EQ(walAfter.st_mtim.tv_sec, walBefore.st_mtim.tv_sec);
}

TEST_F(KeyValueStoreTest, MissingParentFoldersAreCreated) {
    // Several levels are missing at once, and one of the names contains a space.
    const std::string path = _folder.File("saves/profile one/nested/leafyard.sqlite3");
    auto store = KeyValueStore::Open(path);
    ASSERT_TRUE(store->IsPersistent());
    store->SetString("k", "v");
    ASSERT_TRUE(store->Flush());
    EXPECT_EQ(ReadRowsOnDisk(path), (Rows{{"k", "v"}}));
}

TEST_F(KeyValueStoreTest, ValuesOfEveryKindRoundTripThroughTheFile) {
    std::string everyByteButNul;
    // The counter is an int because a char could not reach 256. Bytes from 128 up, in this order,
    // are not valid UTF-8, so the case also shows that text is stored without being checked or
    // converted.
    for (int byte = 1; byte < 256; ++byte) everyByteButNul += static_cast<char>(byte);
    // Quotes and SQL in keys and values would break the statements if they were pasted into the
    // SQL text instead of being bound.
    const Rows cases = {
        {"quotes", R"(it's "quoted" ''; DROP TABLE prefs; --)"},
        {"key with 'quote'; DROP TABLE prefs; --", "the key is data too"},
        {"json", R"({"name":"Pip","path":"C:\\yard\\leaf","tab":"\t"})"},
        {"lines", "first\nsecond\r\nthird\t\x01\x1f"},
        {"bytes", everyByteButNul},
        {"chinese", "落叶归根，院子扫得干干净净。"},
        {"键名.中文", "🍂 emoji and 中文 mixed"},
        {"empty", ""},
        {"Quillmoor.LeafWorld.v1.MenLang", Filler(2 * 1024 * 1024, 7)},
    };
    {
        auto store = KeyValueStore::Open(DbPath());
        for (const auto& [key, value] : cases) store->SetString(key, value);
        ASSERT_TRUE(store->Flush());
    }
    // Compared whole, not printed: a mismatch would dump the 2 MB value.
    EXPECT_TRUE(ReadRowsOnDisk(DbPath()) == cases);
    auto reopened = KeyValueStore::Open(DbPath());
    ASSERT_TRUE(reopened->IsPersistent());
    for (const auto& [key, value] : cases) {
        EXPECT_TRUE(reopened->HasKey(key)) << key;
        // The default differs from every stored value, so a lost "empty" key would return
        // "missing" and not pass as "".
        EXPECT_TRUE(reopened->GetString(key, "missing") == value) << key;
    }
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

// ---- Files the store must not use -----------------------------------------------------------

struct UnusableFileCase {
    // Becomes part of the test name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // Puts the unusable file or folder at the given path, before the store under test opens it.
    std::function<void(const std::string& path)> make;
    const char* reason;  // a fragment of the error line
};

// GoogleTest finds this by argument-dependent lookup and prints the case name; without it the
// parameter would appear as a dump of its bytes.
void PrintTo(const UnusableFileCase& c, std::ostream* out) { *out << c.name; }

// Writes four values of 300,000 bytes, so the file is over 1.2 MB and can be cut or damaged far
// behind its header. The store closes on return, which leaves the rows in the main file for
// callers that read its bytes.
std::string MakeSampleDatabase(const std::string& path) {
    auto store = KeyValueStore::Open(path);
    for (unsigned i = 0; i < 4; ++i) store->SetString("area" + std::to_string(i), Filler(300000, i));
    store->Flush();
    return path;
}

class UnusableFileTest : public KeyValueStoreTest, public ::testing::WithParamInterface<UnusableFileCase> {};

// A rejected file costs persistence but not function: the store answers from memory, while Flush
// and Checkpoint report false. What was at the path must be the same afterwards.
TEST_P(UnusableFileTest, LogsOneErrorWorksInMemoryAndNeverWritesTheFile) {
    const std::string path = DbPath();
    GetParam().make(path);
    const bool isFolder = std::filesystem::is_directory(path);
    // A folder has no bytes to compare; it is checked for being empty at the end instead.
    const std::string bytesBefore = isFolder ? std::string() : ReadFileBytes(path);
    // Some makers open a store themselves, and lines logged by that must not count towards the
    // single error expected from the open below.
    Log::Clear();
    {
        auto store = KeyValueStore::Open(path);
        EXPECT_FALSE(store->IsPersistent());
        EXPECT_EQ(store->FilePath(), path);
        // Ends the test if there is no error, because the failure messages below take the last log
        // line, which has to exist.
        ASSERT_EQ(Log::Count(LogLevel::Error), 1u);
        EXPECT_TRUE(Log::Contains(LogLevel::Error, path)) << Log::Lines().back().text;
        EXPECT_TRUE(Log::Contains(LogLevel::Error, GetParam().reason)) << Log::Lines().back().text;
        EXPECT_FALSE(store->HasKey("area0")) << "nothing is loaded from a rejected file";

        store->SetString("Quillmoor.PlayerInfo.v1", "{}");
        store->SetString("area0", "new");
        EXPECT_EQ(store->GetString("Quillmoor.PlayerInfo.v1"), "{}");
        // "area0" is also a key in the sample databases, so set and delete are seen to work on a
        // name that the rejected file may contain.
        store->DeleteKey("area0");
        EXPECT_FALSE(store->HasKey("area0"));
        EXPECT_FALSE(store->Flush());
        EXPECT_FALSE(store->Checkpoint());
        EXPECT_EQ(store->GetString("Quillmoor.PlayerInfo.v1"), "{}");
    }
    // Counted after the store has closed, so the destructor is included.
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u) << "flushes of a rejected file add no more errors";
    if (isFolder) {
        // An empty folder shows that no database, log or other file was created inside it.
        EXPECT_TRUE(std::filesystem::is_empty(path));
    } else {
        EXPECT_EQ(ReadFileBytes(path), bytesBefore);
    }
}

// The cases fail at different depths. Garbage is long enough for a header but begins with the
// wrong bytes. TooShort has the 15 visible characters of SQLite's 16-byte signature and nothing
// else. The next ones have a valid header over missing or damaged pages, and the last ones are
// sound databases whose prefs is not the expected table.
const UnusableFileCase UnusableFiles[] = {
    {"Garbage", [](const std::string& p) { WriteFileBytes(p, Filler(8192, 3)); }, "not a SQLite database"},
    {"TooShort", [](const std::string& p) { WriteFileBytes(p, "SQLite format 3"); }, "too short"},
    {"TruncatedToHalf",
     [](const std::string& p) {
         MakeSampleDatabase(p);
         const std::string bytes = ReadFileBytes(p);
         // The first page survives with its page count, which now promises about twice as many
         // pages as the file holds.
         WriteFileBytes(p, bytes.substr(0, bytes.size() / 2));
     },
     "truncated"},
    {"TruncatedMidPage",
     [](const std::string& p) {
         MakeSampleDatabase(p);
         // With pages of 65,536 bytes this keeps page 1 and the first 4,464 bytes of page 2, so
         // the file does not end on a page boundary.
         WriteFileBytes(p, ReadFileBytes(p).substr(0, 70000));
     },
     "truncated"},
    {"DamagedPages",
     [](const std::string& p) {
         MakeSampleDatabase(p);
         std::string bytes = ReadFileBytes(p);
         // Page 2 (from byte 65536) is the table's root: scribble over its b-tree header.
         bytes.replace(65536, 4096, Filler(4096, 9));
         // The length and the first page are unchanged, so neither a size check nor a look at the
         // header can find this damage; the pages themselves have to be examined.
         WriteFileBytes(p, bytes);
     },
     "damaged"},
    {"Folder", [](const std::string& p) { std::filesystem::create_directory(p); }, "folder"},
    {"TableOfAnotherShape",
     [](const std::string& p) { ExecuteOnDisk(p, "CREATE TABLE prefs(id INTEGER PRIMARY KEY, data BLOB); INSERT INTO prefs VALUES(1, 'x');"); },
     "another shape"},
    {"TableWithoutPrimaryKey",
     [](const std::string& p) { ExecuteOnDisk(p, "CREATE TABLE prefs(key TEXT, value TEXT); INSERT INTO prefs VALUES('area0', 'x');"); },
     "another shape"},
    {"TableWithExtraColumn",
     [](const std::string& p) { ExecuteOnDisk(p, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT, stamp INTEGER NOT NULL)"); },
     "another shape"},
    {"PrefsIsAView",
     [](const std::string& p) { ExecuteOnDisk(p, "CREATE TABLE t(key TEXT PRIMARY KEY, value TEXT); CREATE VIEW prefs AS SELECT * FROM t;"); },
     "not a table"},
};

INSTANTIATE_TEST_SUITE_P(Files, UnusableFileTest, ::testing::ValuesIn(UnusableFiles),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(KeyValueStoreTest, FolderThatCannotBeMadeFallsBackToMemory) {
    // A plain file stands where the path needs a folder, so creating the parent must fail whatever
    // the permissions are.
    WriteFileBytes(_folder.File("plain-file"), "not a folder");
    const std::string path = _folder.File("plain-file/leafyard.sqlite3");
    auto store = KeyValueStore::Open(path);
    EXPECT_FALSE(store->IsPersistent());
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "cannot be made"));
    store->SetString("k", "v");
    EXPECT_EQ(store->GetString("k"), "v");
    EXPECT_FALSE(store->Flush());
    EXPECT_EQ(ReadFileBytes(_folder.File("plain-file")), "not a folder");
}

TEST_F(KeyValueStoreTest, ExistingTableOfTheRightShapeIsAdopted) {
    // Made by hand in rollback-journal mode with default pages, as another tool might.
    ExecuteOnDisk(DbPath(), "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL);"
                            "CREATE TABLE other(x); INSERT INTO prefs VALUES('a', '1');");
    // The additional table does not matter: the store judges prefs by itself and leaves the rest
    // of the schema out of the decision.
    auto store = KeyValueStore::Open(DbPath());
    ASSERT_TRUE(store->IsPersistent());
    EXPECT_EQ(store->GetString("a"), "1");
    store->SetString("b", "2");
    ASSERT_TRUE(store->Flush());
    EXPECT_EQ(ReadRowsOnDisk(DbPath()), (Rows{{"a", "1"}, {"b", "2"}}));
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

// How the rows of table prefs are kept: "rowid" or "key" (WITHOUT ROWID), read through a
// connection of its own.
std::string RowLayoutOnDisk(const std::string& dbPath) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    // Preparing is enough, the statement is not run: a WITHOUT ROWID table has no rowid column, so
    // SQLite refuses the query. Any other failure, such as a missing table, also ends up as "key".
    const bool rowids = sqlite3_prepare_v2(db, "SELECT rowid FROM prefs LIMIT 0", -1, &statement, nullptr) == SQLITE_OK;
    // After a failed prepare the pointer is null, which sqlite3_finalize accepts.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rowids ? "rowid" : "key";
}

// Saves written before kept the rows in the key's own b-tree, where a write of a long value
// reads the values it is compared with; the store moves them into a rowid table once.
// A filler that can stand in a quoted SQL literal.
std::string SqlSafeFiller(std::size_t size, unsigned seed) {
    std::string text = Filler(size, seed);
    // One character replaces one, so the length stays as asked. The result may differ from Filler
    // with the same arguments, so expected values must come from this function too.
    for (char& c : text) c = c == '\'' ? 'q' : c;
    return text;
}

// The page size comes first because it can no longer be changed once the database is in WAL mode.
// The text ends with a semicolon so that tests can append their own INSERT.
constexpr const char* OlderLayout =
    "PRAGMA page_size=65536; PRAGMA journal_mode=WAL;"
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;";

TEST_F(KeyValueStoreTest, ANewFileKeepsItsRowsInARowidTable) {
    auto store = KeyValueStore::Open(DbPath());
    store->SetString("a", "1");
    ASSERT_TRUE(store->Flush());
    EXPECT_EQ(RowLayoutOnDisk(DbPath()), "rowid");
}

TEST_F(KeyValueStoreTest, RowsOfAnOlderFileMoveToARowidTableWithEveryValueIntact) {
    const std::string longText = SqlSafeFiller(300000, 4);
    ExecuteOnDisk(DbPath(), std::string(OlderLayout) + "INSERT INTO prefs VALUES('short', 'x'), ('empty', ''), ('long', '" +
                                longText + "');");
    // Confirms the starting point; otherwise a file already in the rowid layout would make the
    // test pass without any move.
    ASSERT_EQ(RowLayoutOnDisk(DbPath()), "key");
    {
        auto store = KeyValueStore::Open(DbPath());
        ASSERT_TRUE(store->IsPersistent());
        // Nothing has been set or flushed yet, so the move is the work of Open itself.
        EXPECT_EQ(RowLayoutOnDisk(DbPath()), "rowid");
        EXPECT_TRUE(store->GetString("long") == longText);
        EXPECT_EQ(store->GetString("short"), "x");
        EXPECT_TRUE(store->HasKey("empty"));
        EXPECT_TRUE(ReadRowsOnDisk(DbPath()) == (Rows{{"empty", ""}, {"long", longText}, {"short", "x"}}));
        // Replaces a moved row and adds a new one, to show that the table takes writes after the
        // move.
        store->SetString("long", Filler(300000, 5));
        store->SetString("new", "y");
        ASSERT_TRUE(store->Flush());
    }
    auto reopened = KeyValueStore::Open(DbPath());
    EXPECT_TRUE(reopened->GetString("long") == Filler(300000, 5));
    EXPECT_EQ(reopened->GetString("new"), "y");
    EXPECT_EQ(reopened->GetString("short"), "x");
    // The log has not been cleared since the start of the test, so this covers the move, the flush
    // and the reopening.
    EXPECT_EQ(Log::Count(LogLevel::Warning) + Log::Count(LogLevel::Error), 0u);
    // A quick check of the whole file after the move, through SQLite's own eyes.
    sqlite3* db = nullptr;
    sqlite3_open_v2(DbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr);
    // A sound file yields one row with the text "ok"; without a row there would be no column to
    // read below.
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);
}

// ---- Flushes that fail ------------------------------------------------------------------------

using engine::testing::FileSizeLimit;

// A flush is all or nothing. The changes that fail to reach the file stay readable in memory and
// go out with a later flush, without the caller setting them again.
TEST_F(KeyValueStoreTest, FlushThatCannotWriteKeepsEveryChangePendingForTheNextFlush) {
    auto store = KeyValueStore::Open(DbPath());
    store->SetString("small", "before");
    store->SetString("doomed", "before");
    ASSERT_TRUE(store->Flush());
    ASSERT_TRUE(store->Checkpoint());
    const std::string big = Filler(2 * 1024 * 1024, 11);
    store->SetString("small", "after");
    store->SetString("big", big);
    // One update, one insert and one delete are now pending, which is where the 3 in the expected
    // error line comes from.
    store->DeleteKey("doomed");
    {
        // The files are a few hundred KB; the 2 MB value cannot fit under a 1 MB limit.
        FileSizeLimit limit(1024 * 1024);
        if (!limit.Applied()) GTEST_SKIP() << "cannot lower RLIMIT_FSIZE here";
        EXPECT_FALSE(store->Flush());
    }
    EXPECT_EQ(Log::Count(LogLevel::Error), 1u);
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "3 change(s) stay pending"));
    EXPECT_TRUE(store->HasPendingChanges());
    EXPECT_EQ(store->GetString("small"), "after");
    EXPECT_TRUE(store->GetString("big") == big);
    EXPECT_FALSE(store->HasKey("doomed"));
    // "small" alone would have fitted under the limit, yet its old value is still there: the whole
    // transaction was rolled back.
    EXPECT_EQ(ReadRowsOnDisk(DbPath()), (Rows{{"doomed", "before"}, {"small", "before"}})) << "the failed flush left nothing";

    // The limit ended with the block above, so the same pending changes can now be written.
    ASSERT_TRUE(store->Flush());
    EXPECT_FALSE(store->HasPendingChanges());
    EXPECT_TRUE(ReadRowsOnDisk(DbPath()) == (Rows{{"big", big}, {"small", "after"}}));
}

// A failed move is not a reason to reject the file. The store logs a warning, stays persistent and
// goes on with the older table.
TEST_F(KeyValueStoreTest, AMoveToTheRowidTableThatCannotBeWrittenLeavesTheOlderTableWorking) {
    const std::string longText = SqlSafeFiller(2 * 1024 * 1024, 6);
    // Truncating the log gives the move an empty one to start from, with the rows already in the
    // main file.
    ExecuteOnDisk(DbPath(), std::string(OlderLayout) + "INSERT INTO prefs VALUES('short', 'x'), ('long', '" + longText + "');" +
                                "PRAGMA wal_checkpoint(TRUNCATE);");
    {
        // Copying the 2 MB value into the log cannot fit under a 1 MB limit.
        FileSizeLimit limit(1024 * 1024);
        if (!limit.Applied()) GTEST_SKIP() << "cannot lower RLIMIT_FSIZE here";
        auto store = KeyValueStore::Open(DbPath());
        ASSERT_TRUE(store->IsPersistent());
        EXPECT_TRUE(Log::Contains(LogLevel::Warning, "older table layout"));
        EXPECT_TRUE(store->GetString("long") == longText);
        store->SetString("short", "y");
        // The short row needs little space in the log, so this flush fits under the limit that
        // stopped the move.
        EXPECT_TRUE(store->Flush());
    }
    EXPECT_EQ(RowLayoutOnDisk(DbPath()), "key");
    EXPECT_TRUE(ReadRowsOnDisk(DbPath()) == (Rows{{"long", longText}, {"short", "y"}}));
    // Without the limit the next start moves them.
    auto reopened = KeyValueStore::Open(DbPath());
    EXPECT_EQ(RowLayoutOnDisk(DbPath()), "rowid");
    EXPECT_TRUE(ReadRowsOnDisk(DbPath()) == (Rows{{"long", longText}, {"short", "y"}}));
}

TEST_F(KeyValueStoreTest, FlushAfterTheFileWasRemovedOrReplacedFailsAndKeepsChanges) {
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced" : "removed");
        Log::Clear();
        // Both passes use the same path, so each has to begin without a database from the one
        // before.
        std::filesystem::remove_all(DbPath());
        auto store = KeyValueStore::Open(DbPath());
        store->SetString("a", "1");
        ASSERT_TRUE(store->Flush());
        // On POSIX systems removing a file leaves open descriptors valid. SQLite could go on
        // writing to a file that no longer has a name, so the flush has to notice by looking at
        // the path.
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(DbPath() + suffix);
        // An empty file under the old name: the path exists again but is not the file the store
        // opened.
        if (replace) WriteFileBytes(DbPath(), "");
        store->SetString("a", "2");
        EXPECT_FALSE(store->Flush());
        EXPECT_TRUE(Log::Contains(LogLevel::Error, replace ? "replaced" : "gone")) << Log::Lines().back().text;
        EXPECT_TRUE(store->HasPendingChanges());
        EXPECT_EQ(store->GetString("a"), "2");
        if (replace) {
            EXPECT_EQ(ReadFileBytes(DbPath()), "") << "the stranger's file is not written";
        }
    }
}

// ---- The write-ahead log ----------------------------------------------------------------------

// The main file alone, as a copy without its log: what a checkpoint has put there.
Rows RowsInMainFileOnly(const TempFolder& folder, const std::string& dbPath) {
    const std::string copy = folder.File("copy.sqlite3");
    // A log left from an earlier copy would be read together with the new bytes and falsify the
    // result.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(copy + suffix);
    WriteFileBytes(copy, ReadFileBytes(dbPath));
    sqlite3* db = nullptr;
    Rows rows;
    // The copied header may say WAL mode, in which SQLite needs a log and its index beside the
    // file even for reading, so it must be able to create them.
    if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &statement, nullptr) == SQLITE_OK) {
            // An error ends the loop just as the last row does. A copy taken in the middle of a
            // checkpoint can therefore give few rows or none, and the polling caller simply tries
            // again.
            while (sqlite3_step(statement) == SQLITE_ROW) {
                rows.emplace(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                             reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
            }
        }
        sqlite3_finalize(statement);
    }
    // Called after a failed open as well, since SQLite usually hands back a connection then too.
    sqlite3_close(db);
    return rows;
}

TEST_F(KeyValueStoreTest, BackgroundCheckpointsKeepTheLogAboutOneSaveLong) {
    constexpr int Saves = 20;
    constexpr std::size_t ValueBytes = 1024 * 1024;
    auto store = KeyValueStore::Open(DbPath());
    for (int save = 0; save < Saves; ++save) {
        const std::string value = Filler(ValueBytes, static_cast<unsigned>(save));
        store->SetString("area", value);
        ASSERT_TRUE(store->Flush());
        // Wait (bounded) for the background copy to put this save into the main file.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool copied = false;
        while (!copied && std::chrono::steady_clock::now() < deadline) {
            const Rows rows = RowsInMainFileOnly(_folder, DbPath());
            // The key is looked up first because at() throws when it is missing. Comparing the
            // whole value tells this save from the previous one, which used another seed.
            copied = rows.count("area") && rows.at("area") == value;
            if (!copied) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(copied) << "save " << save << " never reached the main file";
    }
    // Each save appends 17 frames of 64 KB (16 overflow pages + the leaf) plus headers, about
    // 1.1 MB; once a checkpoint has copied it, the next save starts the log over. Without
    // checkpoints 20 saves would leave a log of about 22 MB.
    EXPECT_LT(std::filesystem::file_size(DbPath() + "-wal"), 3u * 1024 * 1024);
}

TEST_F(KeyValueStoreTest, ClosingPutsEverythingIntoTheMainFile) {
    {
        auto store = KeyValueStore::Open(DbPath());
        store->SetString("a", Filler(500000, 1));
        ASSERT_TRUE(store->Flush());
        store->SetString("b", "2");
        ASSERT_TRUE(store->Flush());
    }
    // Either outcome of closing is accepted: the log is gone, or it is there and empty.
    EXPECT_FALSE(std::filesystem::exists(DbPath() + "-wal") && std::filesystem::file_size(DbPath() + "-wal") > 0);
    EXPECT_TRUE(RowsInMainFileOnly(_folder, DbPath()) == (Rows{{"a", Filler(500000, 1)}, {"b", "2"}}));
}

}  // namespace

// ---- Long values live in the file alone once they are there --------------------------------

TEST_F(KeyValueStoreTest, LongValuesAreHeldByTheFileAloneOnceFlushedAndReadBackWhenAsked) {
    const std::string longText = Filler(200000, 1);
    const std::string otherText = Filler(200000, 2);  // same length, other bytes
    // What an empty store reports serves as the baseline, so the limits below measure the values
    // and not any fixed overhead.
    const std::size_t emptyBytes = KeyValueStore::InMemory()->ResidentValueBytes();
    {
        auto store = KeyValueStore::Open(DbPath());
        store->SetString("long", longText);
        store->SetString("short", "kept");
        EXPECT_GE(store->ResidentValueBytes(), longText.size());  // not flushed: memory holds it
        ASSERT_TRUE(store->Flush());
        // 200,000 bytes are gone from memory; the short value stays.
        EXPECT_LT(store->ResidentValueBytes(), emptyBytes + KeyValueStore::ResidentValueLimitBytes);
        EXPECT_TRUE(store->HasKey("long"));
        // The value is no longer resident, so this has to fetch it from the file.
        EXPECT_EQ(store->GetString("long"), longText);
        EXPECT_EQ(store->GetString("short"), "kept");

        // The same text again is no change; another of the same length is one.
        store->SetString("long", longText);
        EXPECT_FALSE(store->HasPendingChanges());
        // Equal length means that the size cannot reveal the change; the contents have to count.
        store->SetString("long", otherText);
        EXPECT_TRUE(store->HasPendingChanges());
        EXPECT_EQ(store->GetString("long"), otherText);
        ASSERT_TRUE(store->Flush());
        EXPECT_EQ(store->GetString("long"), otherText);
        // The hash taken when it was compared with the value before is the one it keeps.
        store->SetMovedString("long", std::string(otherText));
        EXPECT_FALSE(store->HasPendingChanges());
        store->SetString("long", longText);
        EXPECT_TRUE(store->HasPendingChanges());
        // Returns to the text the file already has, so the reopened store below must find
        // otherText whichever way the flush treats it.
        store->SetString("long", otherText);
        ASSERT_TRUE(store->Flush());
    }
    // Opening leaves the long value in the file too, and reads it on demand.
    auto reopened = KeyValueStore::Open(DbPath());
    EXPECT_LT(reopened->ResidentValueBytes(), emptyBytes + KeyValueStore::ResidentValueLimitBytes);
    EXPECT_EQ(reopened->GetString("long"), otherText);
    // The reopened store has not been given this text before, and still recognises it as equal to
    // the one in the file.
    reopened->SetString("long", otherText);
    EXPECT_FALSE(reopened->HasPendingChanges());
    // Deletes a value that memory does not hold; reads must stop finding it at once, although the
    // row stays in the file until the flush.
    reopened->DeleteKey("long");
    EXPECT_FALSE(reopened->HasKey("long"));
    EXPECT_EQ(reopened->GetString("long", "gone"), "gone");
    ASSERT_TRUE(reopened->Flush());
    EXPECT_EQ(ReadRowsOnDisk(DbPath()).count("long"), 0u);
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

// SQLite's page cache may hold the whole file while a flush writes it, but not between
// flushes: a game that saves a large yard now and then would otherwise keep a copy of its save
// in memory, growing with the file. What is flushed still reads back.
TEST_F(KeyValueStoreTest, BetweenFlushesSQLiteKeepsNoCopyOfTheFile) {
    auto store = KeyValueStore::Open(DbPath());
    const auto flushOfEight = [&](int salt) {
        for (int i = 0; i < 8; ++i) store->SetString("area" + std::to_string(i), Filler(1000000, salt + i));
        // A failing ASSERT returns from the lambda alone, so the test body carries on after it.
        ASSERT_TRUE(store->Flush());
    };
    flushOfEight(1);
    // What stays is its bookkeeping and the background checkpoint's small cache of its own.
    EXPECT_LT(sqlite3_memory_used(), 3000000) << "after writing 8 MB";
    // The first round used seeds 1 to 8 and this one uses 20 to 27, so no value repeats and none
    // is skipped as unchanged.
    flushOfEight(20);  // every value replaced: the old pages are freed and the new ones written
    EXPECT_LT(sqlite3_memory_used(), 3000000) << "after replacing 8 MB";
    for (int i = 0; i < 8; ++i) EXPECT_EQ(store->GetString("area" + std::to_string(i)), Filler(1000000, 20 + i)) << i;
    EXPECT_EQ(Log::Count(LogLevel::Error), 0u);
}

// A stamp lets a caller detect a changed value without comparing texts. Zero stands for an absent
// key, and setting an equal value keeps the stamp.
TEST_P(KeyValueStoreKindTest, TheValueStampChangesWithEveryChangeOfTheValueAndOnlyThen) {
    auto store = Make();
    EXPECT_EQ(store->ValueStamp("a"), 0u);
    store->SetString("a", Filler(10000, 3));
    const std::uint64_t first = store->ValueStamp("a");
    EXPECT_NE(first, 0u);
    store->SetString("a", Filler(10000, 3));  // the same value
    EXPECT_EQ(store->ValueStamp("a"), first);
    ASSERT_TRUE(store->Flush());
    EXPECT_EQ(store->ValueStamp("a"), first);  // flushing (and leaving it to the file) is no change
    store->SetString("a", Filler(10000, 3));
    EXPECT_EQ(store->ValueStamp("a"), first);
    store->SetString("a", "other");
    const std::uint64_t second = store->ValueStamp("a");
    EXPECT_NE(second, first);
    store->DeleteKey("a");
    EXPECT_EQ(store->ValueStamp("a"), 0u);
    // The text is the same as at the start, but the key was deleted in between, so it counts as a
    // new value with a new stamp.
    store->SetString("a", Filler(10000, 3));
    EXPECT_NE(store->ValueStamp("a"), first);  // never reused
    EXPECT_NE(store->ValueStamp("a"), second);
    store->DeleteAll();
    EXPECT_EQ(store->ValueStamp("a"), 0u);
    // Another store never hands out the same stamp.
    auto other = KeyValueStore::InMemory();
    // Stamps can therefore be compared even after one store has been exchanged for another.
    other->SetString("a", "x");
    EXPECT_NE(other->ValueStamp("a"), first);
    EXPECT_NE(other->ValueStamp("a"), second);
}
