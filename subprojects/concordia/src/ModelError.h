#ifndef CONCORDIA_MODELERROR_H
#define CONCORDIA_MODELERROR_H

#include <stdexcept>
#include <string>

namespace Zorvik {
namespace Exception {

/// Failures of model resolution, creation and registration.
class ModelError : public std::runtime_error
{
public:
    explicit ModelError(const std::string& message);
    ~ModelError() override;
};

/// "chemistry not found: '<name>'".
class ChemistryNotFound : public ModelError
{
public:
    explicit ChemistryNotFound(const std::string& name);
    ~ChemistryNotFound() override;
};

/// "duplicate model: '<chemistry>'", from a compiled model's registration.
class DuplicateModel : public ModelError
{
public:
    explicit DuplicateModel(const std::string& chemistry);
    ~DuplicateModel() override;
};

/// A model file whose form parameters are missing, of the wrong shape or
/// out of range: always "malformed model!".
class MalformedModelFile : public ModelError
{
public:
    MalformedModelFile();
    ~MalformedModelFile() override;
};

/// A malformed model name, form or origin text. Deliberately not a
/// ModelError: code that catches ModelError does not catch it.
class ModelNamingError : public std::runtime_error
{
public:
    explicit ModelNamingError(const std::string& message);
    ~ModelNamingError() override;
};

}  // namespace Exception
}  // namespace Zorvik

#endif  // CONCORDIA_MODELERROR_H
