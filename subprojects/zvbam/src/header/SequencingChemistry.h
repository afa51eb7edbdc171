#ifndef ZVBAM_HEADER_SEQUENCINGCHEMISTRY_H
#define ZVBAM_HEADER_SEQUENCINGCHEMISTRY_H

#include <array>
#include <exception>
#include <string>
#include <vector>

namespace Zorvik {
namespace BAM {

/// Binding kit, sequencing kit, basecaller version ("major.minor") and the
/// chemistry name they stand for.
using ChemistryTableRow = std::array<std::string, 4>;
using ChemistryTable = std::vector<ChemistryTableRow>;

/// The chemistries this program knows without a bundle.
extern const ChemistryTable BuiltInChemistryTable;

/// A kit and version combination that no chemistry table knows.
class InvalidSequencingChemistryException : public std::exception
{
public:
    InvalidSequencingChemistryException(std::string bindingKit, std::string sequencingKit,
                                        std::string basecallerVersion);
    ~InvalidSequencingChemistryException() override;
    const char* what() const noexcept override;

    const std::string& BindingKit() const { return bindingKit_; }
    const std::string& SequencingKit() const { return sequencingKit_; }
    const std::string& BasecallerVersion() const { return basecallerVersion_; }

private:
    std::string bindingKit_;
    std::string sequencingKit_;
    std::string basecallerVersion_;
    std::string message_;
};

/// A configured chemistry bundle file that cannot be used.
class BundleChemistryMappingException : public std::exception
{
public:
    BundleChemistryMappingException(std::string mappingXml, std::string reason);
    ~BundleChemistryMappingException() override;
    const char* what() const noexcept override;

    const std::string& MappingXml() const { return mappingXml_; }

private:
    std::string mappingXml_;
    std::string message_;
};

/// The chemistry name of a kit pair and basecaller version: first the table
/// of the bundle named by VANT_CHEMISTRY_BUNDLE_DIR (when set), then the
/// built-in table.
std::string LookupSequencingChemistry(const std::string& bindingKit,
                                      const std::string& sequencingKit,
                                      const std::string& basecallerVersion);

/// The table of the bundle named by VANT_CHEMISTRY_BUNDLE_DIR (read once per
/// folder and kept), or an empty table when the variable is unset or empty.
/// Safe to call from several threads.
const ChemistryTable& ChemistryTableFromBundle();

/// Rows of a "chemistry.xml" file in document order.
ChemistryTable ParseChemistryMappingXml(const std::string& mappingXml);

}  // namespace BAM
}  // namespace Zorvik

#endif
