#ifndef ZVCORE_TESTS_TEMPDIR_H
#define ZVCORE_TESTS_TEMPDIR_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace Zorvik {
namespace tests {

// A fresh folder under the system's temporary folder, removed with its
// contents at the end of the test.
class TempDir
{
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zvcore-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string File(const std::string& name) const { return (path_ / name).string(); }

    std::string Write(const std::string& name, const std::string& content) const
    {
        std::ofstream out{File(name)};
        out << content;
        return File(name);
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream in{path};
        return {std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
    }

private:
    std::filesystem::path path_;
};

}  // namespace tests
}  // namespace Zorvik

#endif  // ZVCORE_TESTS_TEMPDIR_H
