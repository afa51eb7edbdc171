/*
 * Converts model forms and origins to and from their fixed text forms, and builds, parses, prints
 * and compares ModelName keys written "Chemistry::Form::Origin". Parsing goes through the two
 * FromString lookups, so a bad form or origin inside a name throws ModelNamingError. Ordering and
 * equality both use all three fields, which lets names serve as keys of the model registry map.
 */
#include "ModelName.h"

#include <map>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "ModelError.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace Consensus {

std::string ModelFormToString(ModelForm form)
{
    switch (form) {
        case ModelForm::Marginal:
            return "Marginal";
        case ModelForm::Snr:
            return "Snr";
        case ModelForm::PwSnrA:
            return "PwSnrA";
        case ModelForm::PwSnr:
            return "PwSnr";
    }
    // Reached only by a value that names no enumerator, such as one cast from a stray byte, since
    // every named form returns above.
    throw std::runtime_error("invalid model form!");
}

std::string ModelOriginToString(ModelOrigin origin)
{
    switch (origin) {
        case ModelOrigin::Compiled:
            return "Compiled";
        case ModelOrigin::Bundled:
            return "Bundled";
        case ModelOrigin::FromFile:
            return "FromFile";
    }
    throw std::runtime_error("invalid model origin!");
}

ModelForm ModelFormFromString(const std::string& text)
{
    // Built once on first use; the lookup is exact, so "snr" or " Snr" throws.
    static const std::map<std::string, ModelForm> forms{{"Marginal", ModelForm::Marginal},
                                                        {"Snr", ModelForm::Snr},
                                                        {"PwSnrA", ModelForm::PwSnrA},
                                                        {"PwSnr", ModelForm::PwSnr}};
    const auto it = forms.find(text);
    if (it == forms.end())
        throw Exception::ModelNamingError{"invalid model form: " + Utility::BoundedText(text)};
    return it->second;
}

ModelOrigin ModelOriginFromString(const std::string& text)
{
    static const std::map<std::string, ModelOrigin> origins{{"Compiled", ModelOrigin::Compiled},
                                                            {"Bundled", ModelOrigin::Bundled},
                                                            {"FromFile", ModelOrigin::FromFile}};
    const auto it = origins.find(text);
    if (it == origins.end())
        throw Exception::ModelNamingError{"invalid model origin: " + Utility::BoundedText(text)};
    return it->second;
}

ModelName::ModelName(ModelOrigin origin, ModelForm form, std::string chemistry)
    : Origin{origin}, Form{form}, Chemistry{std::move(chemistry)}
{
}

ModelName::ModelName(const std::string& text)
{
    // The chemistry is everything before the first "::", the form lies between the first and
    // second, and the origin is all that follows: "chem::Snr::FromFile" gives chemistry "chem",
    // form Snr and origin FromFile. A third "::" stays in the origin text and so fails its lookup.
    const size_t first = text.find("::");
    if (first == std::string::npos)
        throw Exception::ModelNamingError{"invalid model name: " + Utility::BoundedText(text)};
    const size_t second = text.find("::", first + 2);
    if (second == std::string::npos)
        throw Exception::ModelNamingError{"invalid model name: " + Utility::BoundedText(text)};
    Chemistry = text.substr(0, first);
    Form = ModelFormFromString(text.substr(first + 2, second - first - 2));
    Origin = ModelOriginFromString(text.substr(second + 2));
}

std::string ModelName::ToString() const
{
    return Chemistry + "::" + ModelFormToString(Form) + "::" + ModelOriginToString(Origin);
}

bool ModelName::operator<(const ModelName& other) const
{
    // Lexicographic over chemistry, form, origin; enums compare by their underlying values, so for
    // one chemistry and form Compiled sorts before Bundled before FromFile.
    return std::tie(Chemistry, Form, Origin) < std::tie(other.Chemistry, other.Form, other.Origin);
}

bool ModelName::operator==(const ModelName& other) const
{
    return Chemistry == other.Chemistry && Form == other.Form && Origin == other.Origin;
}

std::ostream& operator<<(std::ostream& out, const ModelName& name) { return out << name.ToString(); }

}  // namespace Consensus
}  // namespace Zorvik
