#ifndef CONCORDIA_MODELNAME_H
#define CONCORDIA_MODELNAME_H

#include <cstdint>
#include <ostream>
#include <string>

namespace Zorvik {
namespace Consensus {

/// The family of parameters and recursion a model uses; the text forms are
/// also the values of the model-file key "ModelForm".
enum struct ModelForm : uint8_t
{
    Marginal = 0,
    Snr = 1,
    PwSnrA = 2,
    PwSnr = 3
};

/// Where a model came from.
enum struct ModelOrigin : uint8_t
{
    Compiled = 0,
    Bundled = 1,
    FromFile = 2
};

/// Text forms; a value outside the tables throws std::runtime_error.
std::string ModelFormToString(ModelForm form);
std::string ModelOriginToString(ModelOrigin origin);

/// Exact (case-sensitive) text forms; anything else throws ModelNamingError.
ModelForm ModelFormFromString(const std::string& text);
ModelOrigin ModelOriginFromString(const std::string& text);

/// The key of a registered model: chemistry, form and origin, written
/// "Chemistry::Form::Origin" and ordered by chemistry, form, then origin.
struct ModelName
{
    ModelOrigin Origin;
    ModelForm Form;
    std::string Chemistry;

    ModelName(ModelOrigin origin, ModelForm form, std::string chemistry);

    /// Parses the text form; throws ModelNamingError.
    explicit ModelName(const std::string& text);

    std::string ToString() const;

    bool operator<(const ModelName& other) const;
    bool operator==(const ModelName& other) const;
};

std::ostream& operator<<(std::ostream& out, const ModelName& name);

}  // namespace Consensus
}  // namespace Zorvik

#endif  // CONCORDIA_MODELNAME_H
