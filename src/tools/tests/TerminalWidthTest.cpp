#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/RunTavrin3.h"

namespace {

// Runs tavrin3 with its standard output on a terminal of the given width and
// returns what it printed there.
std::string RunOnTerminal(const std::vector<std::string>& args, unsigned short columns)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return "<no pty>";
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);  // no "\r\n" translation
    tcsetattr(slave, TCSANOW, &raw);
    winsize size{};
    size.ws_col = columns;
    size.ws_row = 50;
    ioctl(slave, TIOCSWINSZ, &size);

    std::vector<std::string> all = Zorvik::tests::Tavrin3Command(args);
    const std::vector<char*> argv = Zorvik::tests::ArgvOf(all);

    const pid_t pid = fork();
    if (pid == 0) {
        dup2(slave, 1);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 2);
        close(master);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(slave);
    std::string out;
    char buffer[4096];
    while (true) {
        const ssize_t n = read(master, buffer, sizeof(buffer));
        if (n > 0) {
            out.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;  // EIO once the child has closed the terminal
    }
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    return out;
}

}  // namespace

TEST(TerminalWidth, help_wraps_to_the_terminal_it_is_printed_on)
{
    // 40 columns: T = 39; the indentation is 28, so 11 bytes per piece.
    const std::string text = RunOnTerminal({"summarize"}, 40);
    const std::string pad(28, ' ');
    EXPECT_NE(std::string::npos, text.find("\n  -h,--help                 Output this\n" + pad + "help.\n")) << text;
    EXPECT_NE(std::string::npos, text.find("\n  -v,--verbose              Use verbose\n" + pad + "output.\n")) << text;
    std::istringstream lines{text};
    std::string line;
    bool inOptions = false;
    while (std::getline(lines, line)) {
        if (line == "Options:") inOptions = true;
        if (inOptions) {
            EXPECT_LE(line.size(), 39u) << line;
        }
    }
    // The usage line and the description are never wrapped.
    EXPECT_EQ(0u, text.find("Usage: tavrin3 summarize [options] <polished.bam|xml> <summary.csv>\n")) << text;

    // A terminal no wider than the indentation: descriptions stay on one line.
    const std::string narrow = RunOnTerminal({"summarize"}, 20);
    EXPECT_NE(std::string::npos, narrow.find("\n  --resolved-tool-contract  Use args from resolved tool contract.\n"))
        << narrow;
}
