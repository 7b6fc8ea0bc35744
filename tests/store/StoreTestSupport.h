#pragma once

#include <functional>
#include <map>
#include <string>

namespace leafyard::testing {

// A fresh folder under the system temp folder, removed with everything in it at destruction.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return _path; }
    // `name` inside the folder.
    std::string File(const std::string& name) const { return _path + "/" + name; }

private:
    std::string _path;
};

using Rows = std::map<std::string, std::string>;

// Every row of table prefs, read through a connection of its own (so it sees what is on disk,
// not the store's memory). Fails the current test when the file cannot be read.
Rows ReadRowsOnDisk(const std::string& dbPath);
// Runs SQL on the database through a connection of its own; fails the test on error.
void ExecuteOnDisk(const std::string& dbPath, const std::string& sql);

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

// Runs `body` in a forked child that ends with `_exit(body())`, skipping every destructor as a
// crash would. Returns the child's exit code, or 128 + signal when a signal ended it.
int RunInChild(const std::function<int()>& body);

}  // namespace leafyard::testing
