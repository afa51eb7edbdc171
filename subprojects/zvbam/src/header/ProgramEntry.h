#ifndef ZVBAM_HEADER_PROGRAMENTRY_H
#define ZVBAM_HEADER_PROGRAMENTRY_H

#include <map>
#include <string>

namespace Zorvik {
namespace BAM {

/// One @PG line of a SAM header: the program that produced or changed a file.
class ProgramEntry
{
public:
    static ProgramEntry FromSamText(const std::string& samText);

    ProgramEntry();
    explicit ProgramEntry(std::string id);

    const std::string& CommandLine() const;
    const std::string& Description() const;
    const std::string& Id() const;
    const std::string& Name() const;
    const std::string& PreviousProgramId() const;
    const std::string& Version() const;
    const std::map<std::string, std::string>& CustomTags() const;

    ProgramEntry& CommandLine(std::string commandLine);
    ProgramEntry& Description(std::string description);
    ProgramEntry& Id(std::string id);
    ProgramEntry& Name(std::string name);
    ProgramEntry& PreviousProgramId(std::string id);
    ProgramEntry& Version(std::string version);
    ProgramEntry& CustomTags(std::map<std::string, std::string> custom);

    /// The @PG line without a line end. Throws std::runtime_error when a
    /// value holds a TAB, CR, LF or NUL (it would break the header apart).
    std::string ToSamText() const;

private:
    std::string commandLine_;
    std::string description_;
    std::string id_;
    std::string name_;
    std::string previousProgramId_;
    std::string version_;
    std::map<std::string, std::string> custom_;
};

}  // namespace BAM
}  // namespace Zorvik

#endif
