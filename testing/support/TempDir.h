/*
 * Makes a uniquely named directory with mkdtemp when constructed, hands out paths inside it,
 * writes files there, and removes it recursively when destroyed; copying is deleted, so exactly
 * one object removes each folder.
 */
#ifndef TAVRIN_TESTING_SUPPORT_TEMPDIR_H
#define TAVRIN_TESTING_SUPPORT_TEMPDIR_H

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

// A fresh folder under the system temp folder, removed with its content.
class TempDir
{
public:
    TempDir()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zvbam-test-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so it needs a writable, null-terminated buffer.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) == nullptr) throw std::runtime_error{"mkdtemp failed"};
        path_ = name.data();
    }
    ~TempDir()
    {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing if removal fails.
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

    std::string Write(const std::string& name, const std::string& content) const
    {
        const std::string path = File(name);
        std::ofstream out{path, std::ios::binary};
        out << content;
        if (!out) throw std::runtime_error{"could not write " + path};
        return path;
    }

private:
    std::string path_;
};

#endif
