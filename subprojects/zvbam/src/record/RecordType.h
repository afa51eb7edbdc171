#ifndef ZVBAM_RECORD_RECORDTYPE_H
#define ZVBAM_RECORD_RECORDTYPE_H

#include <cstdint>
#include <string>

namespace Zorvik {
namespace BAM {

/// The read type of a record, named by its read group.
enum class RecordType : int32_t
{
    ZMW = 0,
    HQREGION,
    SUBREAD,
    CCS,
    SCRAP,
    UNKNOWN,
    TRANSCRIPT
};

namespace internal {

/// The read-type words of read-group descriptions.
struct RecordTypeNames
{
    static const std::string ZMW;
    static const std::string POLYMERASE;
    static const std::string HQREGION;
    static const std::string SUBREAD;
    static const std::string CCS;
    static const std::string SCRAP;
    static const std::string TRANSCRIPT;
    static const std::string UNKNOWN;
};

/// The RecordType of a read-type word (exact, case-sensitive); UNKNOWN for
/// any other word.
RecordType RecordTypeFromName(const std::string& name);

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik

#endif
