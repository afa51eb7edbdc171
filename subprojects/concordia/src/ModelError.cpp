/*
 * Builds the model exceptions and their fixed message texts. Names are passed through
 * Utility::BoundedText and then quoted into the message. ModelNamingError takes its message whole
 * and derives from std::runtime_error directly. Each destructor is defaulted here, out of line.
 */
#include "ModelError.h"

#include "utility/BoundedText.h"

namespace Zorvik {
namespace Exception {

ModelError::ModelError(const std::string& message) : std::runtime_error{message} {}
ModelError::~ModelError() = default;

ChemistryNotFound::ChemistryNotFound(const std::string& name)
    : ModelError{"chemistry not found: '" + Utility::BoundedText(name) + "'"}
{
}
ChemistryNotFound::~ChemistryNotFound() = default;

DuplicateModel::DuplicateModel(const std::string& chemistry)
    : ModelError{"duplicate model: '" + Utility::BoundedText(chemistry) + "'"}
{
}
DuplicateModel::~DuplicateModel() = default;

// The message is the same for every malformed file, whatever the fault.
MalformedModelFile::MalformedModelFile() : ModelError{"malformed model!"} {}
MalformedModelFile::~MalformedModelFile() = default;

ModelNamingError::ModelNamingError(const std::string& message) : std::runtime_error{message} {}
ModelNamingError::~ModelNamingError() = default;

}  // namespace Exception
}  // namespace Zorvik
