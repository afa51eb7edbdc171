#pragma once

#include <string>

#include "Molecule.h"
#include "SimSettings.h"
#include "SubreadModel.h"
#include "header/BamHeader.h"
#include "header/ReadGroupEntry.h"
#include "record/BamRecordImpl.h"

namespace Zorvik {
namespace SimData {

// The instrument set-up the simulated reads claim: a binding kit, sequencing
// kit and basecaller version that the built-in chemistry table names
// T/Q7-D7/5.0, the chemistry whose model draws the subreads, so that polish
// reads them with the model they came from.
struct Instrument
{
    static const char* BindingKit() { return "736-518-500"; }
    static const char* SequencingKit() { return "736-664-300"; }
    static const char* BasecallerVersion() { return "5.0.1.12345"; }
    static const char* Chemistry() { return SubreadChemistry(); }
    static const char* FrameRateHz() { return "100.000000"; }
};

// Read groups and headers of the two BAM files. The program line carries the
// settings but not the output folder, so that equal settings give equal files
// wherever they are written.
BAM::ReadGroupEntry CcsReadGroup(const SimSettings& settings);
BAM::ReadGroupEntry SubreadReadGroup(const SimSettings& settings);
BAM::BamHeader CcsHeader(const SimSettings& settings, const std::string& commandLine);
BAM::BamHeader SubreadHeader(const SimSettings& settings, const std::string& commandLine);

// Unaligned records with the tags refine and polish read.
BAM::BamRecordImpl CcsRecord(const CcsRead& read, const std::string& readGroupId);
BAM::BamRecordImpl SubreadRecord(const Subread& read, const std::string& readGroupId);

}  // namespace SimData
}  // namespace Zorvik
