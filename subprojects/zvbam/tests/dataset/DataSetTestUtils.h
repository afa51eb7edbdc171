#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace Zorvik {
namespace BAM {
namespace tests {

inline std::string DataSetFixture(const std::string& name)
{
    return std::string{TAVRIN_SOURCE_DIR} + "/subprojects/zvbam/tests/data/dataset/" + name;
}

inline std::string ReadFileText(const std::string& path)
{
    std::ifstream in{path, std::ios::binary};
    if (!in) throw std::runtime_error{"test could not read " + path};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void WriteFileText(const std::string& path, const std::string& text)
{
    std::ofstream out{path, std::ios::binary | std::ios::trunc};
    if (!out) throw std::runtime_error{"test could not write " + path};
    out << text;
}

// A fresh folder under the system temp folder, removed with its content.
class TempDir
{
public:
    TempDir()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zvbam-dataset-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error{"mkdtemp failed"};
        path_ = pattern;
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Runs the working directory switch for one scope (tests that exercise
// relative paths); restores the previous directory on exit.
class ScopedWorkingDirectory
{
public:
    explicit ScopedWorkingDirectory(const std::string& path)
        : previous_{std::filesystem::current_path()}
    {
        std::filesystem::current_path(path);
    }
    ~ScopedWorkingDirectory()
    {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }

private:
    std::filesystem::path previous_;
};

// True when xmllint accepts the file as well-formed XML without a single
// complaint. xmllint exits with 0 on namespace errors (an undeclared prefix,
// a name such as ":Name"), so its messages are checked as well.
inline bool XmllintAccepts(const std::string& path)
{
    char messages[] = "/tmp/zvbam-dataset-xmllint-XXXXXX";
    const int fd = mkstemp(messages);
    if (fd < 0) throw std::runtime_error{"mkstemp failed"};
    close(fd);
    const std::string command = std::string{XMLLINT_EXECUTABLE} + " --noout '" + path +
                                "' 2>'" + std::string{messages} + "'";
    const bool exitedCleanly = std::system(command.c_str()) == 0;
    std::ifstream in{messages};
    const bool silent = in.peek() == std::ifstream::traits_type::eof();
    in.close();
    std::remove(messages);
    return exitedCleanly && silent;
}

inline bool XmllintAcceptsText(const std::string& xml)
{
    char pattern[] = "/tmp/zvbam-dataset-xml-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0) throw std::runtime_error{"mkstemp failed"};
    close(fd);
    WriteFileText(pattern, xml);
    const bool ok = XmllintAccepts(pattern);
    std::remove(pattern);
    return ok;
}

// Replaces unique ids and time stamps by fixed marks so that documents built
// at different times compare equal.
inline std::string MaskIdsAndTimes(const std::string& xml)
{
    static const std::regex uuid{"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"};
    static const std::regex iso{"[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]{3})?Z"};
    static const std::regex stamp{"-[0-9]{6}_[0-9]{6}[0-9]{0,3}\""};
    std::string masked = std::regex_replace(xml, uuid, "UUID");
    masked = std::regex_replace(masked, iso, "ISOTIME");
    return std::regex_replace(masked, stamp, "-STAMP\"");
}

}  // namespace tests
}  // namespace BAM
}  // namespace Zorvik
