#ifndef CONCORDIA_READ_H
#define CONCORDIA_READ_H

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "SNR.h"

namespace Zorvik {
namespace Data {

/// The template strand a read maps to.
enum struct StrandType : uint8_t
{
    FORWARD = 0,
    REVERSE = 1,
    UNMAPPED = 2
};

/// One read as the consensus engine needs it: bases, per-base pulse
/// features, signal-to-noise ratios and the name of the model describing it.
struct Read
{
    std::string Name;
    std::string Seq;
    std::vector<uint8_t> IPD;
    std::vector<uint8_t> PW;
    SNR SignalToNoise;
    std::string Model;

    /// Throws std::invalid_argument when IPD or PW differ in length from Seq.
    Read(const std::string& name, const std::string& seq, const std::vector<uint8_t>& ipd,
         const std::vector<uint8_t>& pw, const SNR& snr, std::string model);
};

/// A read placed on [TemplateStart, TemplateEnd) of one template strand
/// (forward-strand coordinates). Whether the span is usable is the
/// integrator's business, not the constructor's.
struct MappedRead : public Read
{
    StrandType Strand;
    size_t TemplateStart;
    size_t TemplateEnd;
    bool PinStart;
    bool PinEnd;

    MappedRead(const Read& read, StrandType strand, size_t templateStart, size_t templateEnd,
               bool pinStart, bool pinEnd);
};

/// MappedRead(Read("name", "seq", "model"), StrandType_FORWARD, 3, 5, 0, 1);
/// throws std::runtime_error "Unsupported Strand" for a strand outside the three.
std::ostream& operator<<(std::ostream& out, const MappedRead& read);

}  // namespace Data
}  // namespace Zorvik

#endif  // CONCORDIA_READ_H
