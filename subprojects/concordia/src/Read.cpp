/*
 * Builds the read records the consensus engine uses and prints mapped reads: Read copies name,
 * bases and pulse features and refuses features whose lengths differ from the bases, MappedRead
 * copies a whole Read and adds strand and template span unchecked, and the stream operator writes
 * a mapped read in constructor-like form.
 */
#include "Read.h"

#include <stdexcept>
#include <utility>

#include "utility/BoundedText.h"

namespace Zorvik {
namespace Data {

Read::Read(const std::string& name, const std::string& seq, const std::vector<uint8_t>& ipd,
           const std::vector<uint8_t>& pw, const SNR& snr, std::string model)
    : Name{name}, Seq{seq}, IPD{ipd}, PW{pw}, SignalToNoise{snr}, Model{std::move(model)}
{
    // Each feature needs one entry per base: a 10-base Seq with a 9-entry PW throws.
    if (IPD.size() != Seq.size() || PW.size() != Seq.size())
        throw std::invalid_argument("Invalid Read (name=" + Utility::BoundedText(name) +
                                    "): features IPD/PW/seq are of mismatched length");
}

MappedRead::MappedRead(const Read& read, StrandType strand, size_t templateStart,
                       size_t templateEnd, bool pinStart, bool pinEnd)
    : Read{read}
    , Strand{strand}
    , TemplateStart{templateStart}
    , TemplateEnd{templateEnd}
    , PinStart{pinStart}
    , PinEnd{pinEnd}
{
}

std::ostream& operator<<(std::ostream& out, const MappedRead& read)
{
    // Only name, bases and model are printed; the pulse features and SNR are left out.
    out << "MappedRead(Read(\"" << read.Name << "\", \"" << read.Seq << "\", \"" << read.Model
        << "\"), ";
    switch (read.Strand) {
        case StrandType::FORWARD:
            out << "StrandType_FORWARD, ";
            break;
        case StrandType::REVERSE:
            out << "StrandType_REVERSE, ";
            break;
        case StrandType::UNMAPPED:
            out << "StrandType_UNMAPPED, ";
            break;
        // The stream already holds the opening text when this throws.
        default:
            throw std::runtime_error("Unsupported Strand");
    }
    out << read.TemplateStart << ", " << read.TemplateEnd << ", " << read.PinStart << ", "
        << read.PinEnd << ")";
    return out;
}

}  // namespace Data
}  // namespace Zorvik
