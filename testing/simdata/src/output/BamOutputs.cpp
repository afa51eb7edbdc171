/*
 * Builds the read groups, headers and unaligned records of the two simulated BAM files, one of
 * consensus reads and one of raw subreads. Both read groups come from one helper that fills in the
 * movie and instrument fields, so they differ only in read type and in the subread group's frame
 * codecs for the ip and pw tags. Each header gets that group plus one program line holding the
 * given command line. Each record function turns one simulated read into an unmapped record. The
 * record's RG tag must equal the Id of the matching read group so that records link to their
 * header.
 */
#include "BamOutputs.h"

#include <cstdint>
#include <vector>

#include "header/ProgramEntry.h"
#include "header/ReadGroupId.h"
#include "record/Frames.h"
#include "record/Tag.h"

namespace Zorvik {
namespace SimData {
namespace {

// Bit 0x4 of the SAM flag field, segment unmapped. No other flag bit is set on any record here.
constexpr uint32_t kUnmapped = 4;

BAM::ReadGroupEntry InstrumentReadGroup(const SimSettings& settings, const std::string& readType)
{
    // The id is computed from movie and read type, so the CCS and subread groups of one movie get
    // different ids, and callers can recompute the same id from the settings alone.
    BAM::ReadGroupEntry rg{BAM::ComputeReadGroupId(settings.Movie, readType)};
    rg.ReadType(readType)
        .MovieName(settings.Movie)
        .BindingKit(Instrument::BindingKit())
        .SequencingKit(Instrument::SequencingKit())
        .BasecallerVersion(Instrument::BasecallerVersion())
        .FrameRateHz(Instrument::FrameRateHz());
    return rg;
}

BAM::BamHeader HeaderWith(const BAM::ReadGroupEntry& rg, const std::string& commandLine)
{
    BAM::BamHeader header;
    // Sort order is declared unknown because records are written in the order the simulation
    // yields them.
    header.Version("1.6").SortOrder("unknown");
    header.AddReadGroupEntry(rg);
    BAM::ProgramEntry program{"tavrin3-simdata"};
    program.Name("tavrin3-simdata").Version(GeneratorVersion()).CommandLine(commandLine);
    header.AddProgramEntry(program);
    return header;
}

std::string FastqText(const std::vector<uint8_t>& qualities)
{
    // Phred+33 text: each quality q becomes the character q + 33, so 0 gives '!' and 30 gives '?'.
    // The '!' fill is overwritten at every position.
    std::string text(qualities.size(), '!');
    for (size_t i = 0; i < qualities.size(); ++i)
        text[i] = static_cast<char>(qualities[i] + 33);
    return text;
}

}  // namespace

BAM::ReadGroupEntry CcsReadGroup(const SimSettings& settings)
{
    return InstrumentReadGroup(settings, "CCS");
}

BAM::ReadGroupEntry SubreadReadGroup(const SimSettings& settings)
{
    BAM::ReadGroupEntry rg = InstrumentReadGroup(settings, "SUBREAD");
    // Declares that the ip and pw tags hold CodecV1 frame values, so readers of the header know
    // how to decode the arrays that SubreadRecord writes.
    rg.SetIpdCodec(BAM::FrameCodec::CodecV1, "ip").SetPulseWidthCodec(BAM::FrameCodec::CodecV1, "pw");
    return rg;
}

BAM::BamHeader CcsHeader(const SimSettings& settings, const std::string& commandLine)
{
    return HeaderWith(CcsReadGroup(settings), commandLine);
}

BAM::BamHeader SubreadHeader(const SimSettings& settings, const std::string& commandLine)
{
    return HeaderWith(SubreadReadGroup(settings), commandLine);
}

BAM::BamRecordImpl CcsRecord(const CcsRead& read, const std::string& readGroupId)
{
    BAM::BamRecordImpl record;
    record.Name(read.Name);
    record.Flag(kUnmapped);
    record.SetSequenceAndQualities(read.Bases, FastqText(read.Qualities));
    record.AddTag("bx", BAM::Tag{std::vector<int32_t>{read.FivePrimeLength, read.ThreePrimeLength}});
    record.AddTag("bc", BAM::Tag{std::vector<uint16_t>{read.BarcodeForward, read.BarcodeReverse}});
    record.AddTag("bq", BAM::Tag{read.BarcodeQuality});
    record.AddTag("np", BAM::Tag{read.NumPasses});
    record.AddTag("rq", BAM::Tag{read.ReadAccuracy});
    record.AddTag("zm", BAM::Tag{read.HoleNumber});
    record.AddTag("RG", BAM::Tag{readGroupId});
    return record;
}

BAM::BamRecordImpl SubreadRecord(const Subread& read, const std::string& readGroupId)
{
    BAM::BamRecordImpl record;
    record.Name(read.Name);
    record.Flag(kUnmapped);
    // Raw subreads carry no base qualities: QUAL is the missing marker.
    record.SetSequenceAndQualities(read.Bases, std::string{});
    record.AddTag("cx", BAM::Tag{read.ContextFlags});
    record.AddTag("ip", BAM::Tag{BAM::Frames::Encode(read.Ipd)});
    // Each subread is a single pass, so np is fixed at 1 rather than taken from the read.
    record.AddTag("np", BAM::Tag{int32_t{1}});
    record.AddTag("pw", BAM::Tag{BAM::Frames::Encode(read.PulseWidth)});
    record.AddTag("qe", BAM::Tag{read.QueryEnd});
    record.AddTag("qs", BAM::Tag{read.QueryStart});
    record.AddTag("rq", BAM::Tag{read.ReadAccuracy});
    record.AddTag("sn", BAM::Tag{read.Snr});
    record.AddTag("zm", BAM::Tag{read.HoleNumber});
    record.AddTag("RG", BAM::Tag{readGroupId});
    return record;
}

}  // namespace SimData
}  // namespace Zorvik
