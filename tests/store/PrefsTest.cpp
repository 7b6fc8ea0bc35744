#include "engine/store/Prefs.h"

#include "engine/store/KeyValueStore.h"
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace {

using engine::KeyValueStore;
using engine::Prefs;
using leafyard::testing::ReadRowsOnDisk;
using leafyard::testing::Rows;
using leafyard::testing::TempFolder;

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Prefs::SetStore(nullptr);
        Prefs::DeleteAll();
    }
    // Leaves no pointer to a test's own store behind.
    void TearDown() override { Prefs::SetStore(nullptr); }
};

TEST_F(PrefsTest, CallsWorkInMemoryBeforeAnyStoreIsInstalled) {
    EXPECT_FALSE(Prefs::Store().IsPersistent());
    EXPECT_EQ(Prefs::GetString("Quillmoor.PlayerInfo.v1", "{}"), "{}");
    Prefs::SetString("Quillmoor.PlayerInfo.v1", R"({"coins":1})");
    EXPECT_TRUE(Prefs::HasKey("Quillmoor.PlayerInfo.v1"));
    EXPECT_EQ(Prefs::GetString("Quillmoor.PlayerInfo.v1"), R"({"coins":1})");
    EXPECT_TRUE(Prefs::Flush());
    Prefs::DeleteKey("Quillmoor.PlayerInfo.v1");
    EXPECT_FALSE(Prefs::HasKey("Quillmoor.PlayerInfo.v1"));
}

TEST_F(PrefsTest, InstalledStoreReceivesEveryCallAndUninstallingFallsBack) {
    TempFolder folder;
    const std::string path = folder.File("leafyard.sqlite3");
    Prefs::SetString("stand-in only", "1");
    auto store = KeyValueStore::Open(path);
    // Prefs gets a plain pointer; the unique_ptr here still owns the store.
    Prefs::SetStore(store.get());
    EXPECT_EQ(&Prefs::Store(), store.get());
    EXPECT_FALSE(Prefs::HasKey("stand-in only"));

    Prefs::SetString("a", "1");
    Prefs::SetString("b", "2");
    Prefs::DeleteKey("b");
    EXPECT_EQ(store->GetString("a"), "1");
    EXPECT_TRUE(Prefs::Flush());
    EXPECT_EQ(ReadRowsOnDisk(path), (Rows{{"a", "1"}}));
    Prefs::DeleteAll();
    EXPECT_TRUE(Prefs::Flush());
    EXPECT_EQ(ReadRowsOnDisk(path), Rows{});

    Prefs::SetStore(nullptr);
    EXPECT_NE(&Prefs::Store(), store.get());
    EXPECT_EQ(Prefs::GetString("stand-in only"), "1");
}

}  // namespace
