#ifndef TAVRIN3_TESTS_RUNTAVRIN3_H
#define TAVRIN3_TESTS_RUNTAVRIN3_H

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace Zorvik {
namespace tests {

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir
{
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavrin3-XXXXXX").string();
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
        std::ofstream{File(name)} << content;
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

// Names of the files in a folder, in no particular order.
inline std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator{folder})
        names.push_back(entry.path().filename().string());
    return names;
}

struct ProcessResult
{
    std::string out;
    std::string err;
    int status = -1;  // exit status, or -1 when ended by a signal
};

// Files that the run's standard streams are redirected to, as a shell's
// "<", ">" and "2>" do (output files are truncated); an empty name keeps the
// test's own standard input, and a file of the helper's own for the others.
// The descriptors in `closed` are closed instead, as a shell's "<&-", ">&-"
// and "2>&-" do.
struct Redirects
{
    std::string in;
    std::string out;
    std::string err;
    std::vector<int> closed = {};
};

// The built tavrin3 followed by the arguments.
inline std::vector<std::string> Tavrin3Command(const std::vector<std::string>& args)
{
    std::vector<std::string> all{TAVRIN3_EXECUTABLE};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

// The argument vector that execv takes for `command`, valid while the
// command's strings are.
inline std::vector<char*> ArgvOf(std::vector<std::string>& command)
{
    std::vector<char*> argv;
    for (auto& arg : command)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return argv;
}

// Starts the built tavrin3 with the arguments as a shell starts a command,
// with `sig` at its default action, the `environment` variables set and
// its standard error going to the null device; returns its process id.
inline pid_t StartTavrin3(const std::vector<std::string>& args, int sig,
                          const std::vector<std::pair<std::string, std::string>>& environment = {})
{
    std::vector<std::string> all = Tavrin3Command(args);
    const std::vector<char*> argv = ArgvOf(all);
    const pid_t pid = fork();
    if (pid == 0) {
        signal(sig, SIG_DFL);
        for (const auto& variable : environment)
            setenv(variable.first.c_str(), variable.second.c_str(), 1);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Runs the built tavrin3 with the arguments, as a user would from a shell
// whose standard output is not a terminal; a file-size limit in bytes
// (ulimit -f) applies when one is given. The result holds what the run wrote
// to its standard output and error, wherever they went.
inline ProcessResult RunTavrin3(const std::vector<std::string>& args, const Redirects& redirects,
                                long long fileSizeLimit = -1)
{
    TempDir dir;
    const std::string outPath = redirects.out.empty() ? dir.File("stdout") : redirects.out;
    const std::string errPath = redirects.err.empty() ? dir.File("stderr") : redirects.err;
    std::vector<std::string> all = Tavrin3Command(args);
    const std::vector<char*> argv = ArgvOf(all);

    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(err, 2);
        if (!redirects.in.empty()) dup2(open(redirects.in.c_str(), O_RDONLY), 0);
        for (const int fd : redirects.closed)
            close(fd);
        // Only the three standard descriptors are left open in the tool.
        close(out);
        close(err);
        if (fileSizeLimit >= 0) {
            rlimit limit{};
            limit.rlim_cur = static_cast<rlim_t>(fileSizeLimit);
            limit.rlim_max = static_cast<rlim_t>(fileSizeLimit);
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int raw = 0;
    waitpid(pid, &raw, 0);
    ProcessResult result;
    result.out = TempDir::Read(outPath);
    result.err = TempDir::Read(errPath);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

inline ProcessResult RunTavrin3(const std::vector<std::string>& args,
                                long long fileSizeLimit = -1)
{
    return RunTavrin3(args, Redirects{}, fileSizeLimit);
}

}  // namespace tests
}  // namespace Zorvik

#endif  // TAVRIN3_TESTS_RUNTAVRIN3_H
