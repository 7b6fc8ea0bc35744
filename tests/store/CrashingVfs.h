#pragma once

namespace leafyard::testing {

// A SQLite VFS over the default one that, once armed, ends the process in the middle of the Nth
// write to any file: the first half of that write's bytes reach the file, then `_exit`. Only
// for forked children: installing it makes it the default VFS of the whole process.
class CrashingVfs {
public:
    // Registers the VFS as SQLite's default (once per process).
    static void Install();
    // Crash during the `writesUntilCrash`th write (or truncate) from now on; 0 disarms.
    static void Arm(int writesUntilCrash);

    static constexpr int CrashExitCode = 86;  // what the process exits with when it "crashes"
};

}  // namespace leafyard::testing
