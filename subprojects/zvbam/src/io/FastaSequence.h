#ifndef ZVBAM_IO_FASTASEQUENCE_H
#define ZVBAM_IO_FASTASEQUENCE_H

#include <string>

namespace Zorvik {
namespace BAM {

/// One FASTA record: its name (the whole header line after '>') and bases.
class FastaSequence
{
public:
    FastaSequence() = default;
    FastaSequence(std::string name, std::string bases)
        : name_{std::move(name)}, bases_{std::move(bases)}
    {}

    const std::string& Name() const { return name_; }
    const std::string& Bases() const { return bases_; }

private:
    std::string name_;
    std::string bases_;
};

}  // namespace BAM
}  // namespace Zorvik

#endif
