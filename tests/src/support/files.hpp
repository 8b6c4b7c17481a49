// Temporary folders and whole-file reads and writes for tests.
#pragma once

#include <filesystem>
#include <string>

namespace mw::test {

// A fresh private folder under the system's temporary folder, removed with
// everything in it when the object goes.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "mw-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Writes the bytes, creating the parent folders.
void write_file(const std::filesystem::path& file, const std::string& bytes);
// The whole file; empty when it cannot be read.
std::string read_file(const std::filesystem::path& file);

}  // namespace mw::test
