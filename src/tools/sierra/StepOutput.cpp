// The output header of a tool and the timing lines of its steps.

#include <sys/ioctl.h>
#include <unistd.h>

#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>

#include "MM2Helper.h"
#include "Version.h"
#include "dataset/DataSet.h"
#include "header/ProgramEntry.h"
#include "io/BamFile.h"
#include "logging/Logging.h"
#include "sierra/ClusterTasks.h"
#include "utility/BoundedText.h"

namespace Zorvik {

namespace {

size_t TerminalLineLimit()
{
    winsize size{};
    const int width = ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
    if (width < 2) return 79;
    if (width <= 201) return static_cast<size_t>(width - 1);
    return 200;
}

void Emit(std::string text, bool verbose, bool newline)
{
    {
        Logging::LogMessage message{__FILE__, "Print", __LINE__, Logging::LogLevel::INFO,
                                    Logging::Logger::Current()};
        message << text;
    }
    if (!verbose) return;
    const size_t limit = TerminalLineLimit();
    if (text.size() < limit) text.append(limit - text.size(), ' ');
    std::cerr << text << (newline ? '\n' : '\r');
    std::cerr.flush();
}

void AppendTimer(std::ostringstream& out, Utility::Stopwatch& timer, int count)
{
    if (count != -1) out << '(' << count << ") ";
    out << timer.ElapsedTime();
    timer.Reset();
}

// The command line as a header value: a TAB, CR or LF (legal in file names)
// would split the header line, so each stands as a space there, as htslib
// writes a TAB of a command line.
std::string HeaderCommandLine(std::string commandLine)
{
    for (char& c : commandLine)
        if (c == '\t' || c == '\r' || c == '\n' || c == '\0') c = ' ';
    return commandLine;
}

}  // namespace

BAM::BamHeader ExtractHeader(const std::string& input, const std::string& commandLine,
                             const std::string& programId)
{
    const BAM::DataSet dataset{input};
    const std::vector<BAM::BamFile> files = dataset.BamFiles();
    if (files.empty())
        internal::FatalExit("ExtractHeader",
                            "No BAM files available for: " + Utility::QuotedPath(input));
    BAM::BamHeader header = files.front().Header().Clone();
    for (size_t i = 1; i < files.size(); ++i)
        header.Merge(files[i].Header());

    BAM::ProgramEntry program{programId};
    program.CommandLine(HeaderCommandLine(commandLine));
    program.Version(ProgramVersion() + " (commit " + ProgramCommit() + ")");
    header.AddProgramEntry(program);
    return header;
}

void Print(const std::string& label, bool verbose, Utility::Stopwatch& timer, bool newline,
           int count)
{
    std::ostringstream out;
    out << std::left << std::setw(25) << label << ": ";
    AppendTimer(out, timer, count);
    Emit(out.str(), verbose, newline);
}

void Print(const std::string& label, bool verbose, Utility::Stopwatch& timerA,
           Utility::Stopwatch& timerB, Utility::Stopwatch& timerC, bool newline, int countA,
           int countB, int countC)
{
    std::ostringstream out;
    out << std::left << std::setw(25) << label << ": ";
    AppendTimer(out, timerA, countA);
    // Elapsed-time texts end with a blank, so only a count needs its own.
    if (countB != -1) out << ' ';
    AppendTimer(out, timerB, countB);
    if (countC != -1) out << ' ';
    AppendTimer(out, timerC, countC);
    Emit(out.str(), verbose, newline);
}

}  // namespace Zorvik
