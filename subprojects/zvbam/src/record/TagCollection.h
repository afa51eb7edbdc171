#ifndef ZVBAM_RECORD_TAGCOLLECTION_H
#define ZVBAM_RECORD_TAGCOLLECTION_H

#include <map>
#include <string>

#include "record/Tag.h"

namespace Zorvik {
namespace BAM {

/// The tags of one record by name, in byte order of the names (the order in
/// which the encoder writes them).
using TagCollection = std::map<std::string, Tag>;

}  // namespace BAM
}  // namespace Zorvik

#endif
