/*
 * Defines the read-type words and maps a word back to its RecordType by exact comparison.
 */
#include "record/RecordType.h"

namespace Zorvik {
namespace BAM {
namespace internal {

// POLYMERASE has its own word, but RecordTypeFromName maps it to ZMW, so both names give the same
// type.
const std::string RecordTypeNames::ZMW{"ZMW"};
const std::string RecordTypeNames::POLYMERASE{"POLYMERASE"};
const std::string RecordTypeNames::HQREGION{"HQREGION"};
const std::string RecordTypeNames::SUBREAD{"SUBREAD"};
const std::string RecordTypeNames::CCS{"CCS"};
const std::string RecordTypeNames::SCRAP{"SCRAP"};
const std::string RecordTypeNames::TRANSCRIPT{"TRANSCRIPT"};
const std::string RecordTypeNames::UNKNOWN{"UNKNOWN"};

RecordType RecordTypeFromName(const std::string& name)
{
    // Literals rather than the constants above: this may run during another
    // unit's static initialisation.
    if (name == "ZMW" || name == "POLYMERASE") return RecordType::ZMW;
    if (name == "HQREGION") return RecordType::HQREGION;
    if (name == "SUBREAD") return RecordType::SUBREAD;
    if (name == "CCS") return RecordType::CCS;
    if (name == "SCRAP") return RecordType::SCRAP;
    if (name == "TRANSCRIPT") return RecordType::TRANSCRIPT;
    // Any other word, including lower-case spellings, gives UNKNOWN.
    return RecordType::UNKNOWN;
}

}  // namespace internal
}  // namespace BAM
}  // namespace Zorvik
