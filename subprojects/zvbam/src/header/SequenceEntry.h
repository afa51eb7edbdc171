#ifndef ZVBAM_HEADER_SEQUENCEENTRY_H
#define ZVBAM_HEADER_SEQUENCEENTRY_H

#include <map>
#include <string>

namespace Zorvik {
namespace BAM {

/// One @SQ line of a SAM header: a reference sequence.
class SequenceEntry
{
public:
    static SequenceEntry FromSamText(const std::string& samText);

    SequenceEntry();
    SequenceEntry(std::string name, std::string length);

    const std::string& Name() const;
    /// The LN value as text; it is never converted on storing.
    const std::string& Length() const;
    const std::string& AssemblyId() const;
    const std::string& Checksum() const;
    const std::string& Species() const;
    const std::string& Uri() const;
    const std::map<std::string, std::string>& CustomTags() const;

    SequenceEntry& Name(std::string name);
    SequenceEntry& Length(std::string length);
    SequenceEntry& AssemblyId(std::string id);
    SequenceEntry& Checksum(std::string checksum);
    SequenceEntry& Species(std::string species);
    SequenceEntry& Uri(std::string uri);
    SequenceEntry& CustomTags(std::map<std::string, std::string> custom);

    /// Non-empty name and a length (read as atol reads it) in 0 .. 2^31-1.
    bool IsValid() const;

    /// The @SQ line without a line end; throws std::runtime_error when a
    /// value holds a TAB, CR, LF or NUL.
    std::string ToSamText() const;

private:
    std::string name_;
    std::string length_;
    std::string assemblyId_;
    std::string checksum_;
    std::string species_;
    std::string uri_;
    std::map<std::string, std::string> custom_;
};

bool operator==(const SequenceEntry& lhs, const SequenceEntry& rhs);
bool operator!=(const SequenceEntry& lhs, const SequenceEntry& rhs);

}  // namespace BAM
}  // namespace Zorvik

#endif
