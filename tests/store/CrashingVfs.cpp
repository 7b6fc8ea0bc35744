/*
 * Wraps SQLite's default VFS so that a test can end the process at a chosen write. Install fills
 * the VFS table and registers it; from then on SQLite opens files through Open, which places the
 * real file behind a wrapper and hands out crashingMethods. Those methods find the real file with
 * Real and forward to it. Arm sets a counter shared by all files and threads, and CountDown takes
 * one off it for each write or truncate.
 */
#include "tests/store/CrashingVfs.h"

#include <sqlite3.h>

#include <atomic>
#include <unistd.h>

// Every call is passed to the real VFS and the real file; only xWrite and xTruncate count down.
// The checkpointer thread writes through here too, so a crash can also land mid-checkpoint.

namespace leafyard::testing {

namespace {

// `base` must stay first: SQLite only knows the sqlite3_file pointer, and Real casts it back to
// this struct.
struct CrashingFile {
    sqlite3_file base;
    sqlite3_file* real;  // the default VFS's file, placed right after this struct
};

// Null until Install has run, which is also how Install knows it has nothing left to do.
sqlite3_vfs* realVfs = nullptr;
// SQLite keeps a pointer to this after registration, so it needs static storage.
sqlite3_vfs crashingVfs{};
// 0 means disarmed. Atomic because several threads may write at once.
std::atomic<int> writesLeft{0};

sqlite3_file* Real(sqlite3_file* file) { return reinterpret_cast<CrashingFile*>(file)->real; }

// True when this write is the one that crashes.
bool CountDown() {
    int left = writesLeft.load();
    while (left > 0) {
        // A failed exchange reloads `left`, so the loop retries with the current count. Armed with
        // 3, two calls return false, the third takes 1 to 0 and returns true, and later ones find
        // 0.
        if (writesLeft.compare_exchange_weak(left, left - 1)) return left == 1;
    }
    return false;
}

// The entries are positional, in the order sqlite3_io_methods declares them. Version 3 tells
// SQLite that the shared-memory and fetch entries are present.
const sqlite3_io_methods crashingMethods = {
    3,
    [](sqlite3_file* f) {
        sqlite3_file* real = Real(f);
        const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
        return rc;
    },
    [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) { return Real(f)->pMethods->xRead(Real(f), data, amount, offset); },
    [](sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
        if (CountDown()) {
            // A 4096-byte write leaves 2048 new bytes, a torn page. The result is ignored because
            // the process ends next.
            Real(f)->pMethods->xWrite(Real(f), data, amount / 2, offset);
            ::_exit(CrashingVfs::CrashExitCode);
        }
        return Real(f)->pMethods->xWrite(Real(f), data, amount, offset);
    },
    [](sqlite3_file* f, sqlite3_int64 size) {
        // Unlike a write, a truncate crashes before it changes anything.
        if (CountDown()) ::_exit(CrashingVfs::CrashExitCode);
        return Real(f)->pMethods->xTruncate(Real(f), size);
    },
    [](sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); },
    [](sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); },
    [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xLock(Real(f), lock); },
    [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xUnlock(Real(f), lock); },
    [](sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); },
    [](sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); },
    [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); },
    [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); },
    [](sqlite3_file* f, int page, int pageSize, int extend, void volatile** out) {
        return Real(f)->pMethods->xShmMap(Real(f), page, pageSize, extend, out);
    },
    [](sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); },
    [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); },
    [](sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); },
    [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
        return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
    },
    [](sqlite3_file* f, sqlite3_int64 offset, void* page) { return Real(f)->pMethods->xUnfetch(Real(f), offset, page); },
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* crashing = reinterpret_cast<CrashingFile*>(file);
    // The room behind the wrapper exists because Install adds the real VFS's szOsFile to its own.
    crashing->real = reinterpret_cast<sqlite3_file*>(crashing + 1);
    crashing->base.pMethods = nullptr;
    // The real VFS gets its own pointer, not the wrapper's, since its functions may read their
    // state from it.
    const int rc = realVfs->xOpen(realVfs, name, crashing->real, flags, outFlags);
    // SQLite calls xClose whenever pMethods is set, even after a failed open.
    if (crashing->real->pMethods) crashing->base.pMethods = &crashingMethods;
    return rc;
}

}  // namespace

void CrashingVfs::Install() {
    // A second pass would find this VFS as the default, and every forwarded call would then
    // recurse into itself.
    if (realVfs) return;
    realVfs = sqlite3_vfs_find(nullptr);
    // Version 2 is what lets SQLite use xCurrentTimeInt64.
    crashingVfs.iVersion = 2;
    crashingVfs.szOsFile = static_cast<int>(sizeof(CrashingFile)) + realVfs->szOsFile;
    crashingVfs.mxPathname = realVfs->mxPathname;
    crashingVfs.zName = "leafyard-crashing";
    crashingVfs.xOpen = Open;
    crashingVfs.xDelete = [](sqlite3_vfs*, const char* name, int syncDir) { return realVfs->xDelete(realVfs, name, syncDir); };
    crashingVfs.xAccess = [](sqlite3_vfs*, const char* name, int flags, int* out) { return realVfs->xAccess(realVfs, name, flags, out); };
    crashingVfs.xFullPathname = [](sqlite3_vfs*, const char* name, int size, char* out) {
        return realVfs->xFullPathname(realVfs, name, size, out);
    };
    crashingVfs.xDlOpen = [](sqlite3_vfs*, const char* name) { return realVfs->xDlOpen(realVfs, name); };
    crashingVfs.xDlError = [](sqlite3_vfs*, int size, char* out) { realVfs->xDlError(realVfs, size, out); };
    crashingVfs.xDlSym = [](sqlite3_vfs*, void* handle, const char* symbol) { return realVfs->xDlSym(realVfs, handle, symbol); };
    crashingVfs.xDlClose = [](sqlite3_vfs*, void* handle) { realVfs->xDlClose(realVfs, handle); };
    crashingVfs.xRandomness = [](sqlite3_vfs*, int size, char* out) { return realVfs->xRandomness(realVfs, size, out); };
    crashingVfs.xSleep = [](sqlite3_vfs*, int micros) { return realVfs->xSleep(realVfs, micros); };
    crashingVfs.xCurrentTime = [](sqlite3_vfs*, double* out) { return realVfs->xCurrentTime(realVfs, out); };
    crashingVfs.xGetLastError = [](sqlite3_vfs*, int size, char* out) { return realVfs->xGetLastError(realVfs, size, out); };
    crashingVfs.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* out) { return realVfs->xCurrentTimeInt64(realVfs, out); };
    // The 1 makes it the default, so stores opened by path alone use it. Registered last, once the
    // table is complete.
    sqlite3_vfs_register(&crashingVfs, 1);
}

// Replaces whatever count was left: 1 crashes the very next write.
void CrashingVfs::Arm(int writesUntilCrash) { writesLeft.store(writesUntilCrash); }

}  // namespace leafyard::testing
