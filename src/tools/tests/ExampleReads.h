#ifndef TAVRIN3_TESTS_EXAMPLEREADS_H
#define TAVRIN3_TESTS_EXAMPLEREADS_H

#include <gtest/gtest.h>

#include <string>

#include "CommandOutput.h"
#include "tests/RunTavrin3.h"

namespace Zorvik {
namespace tests {

// The bundled example's inputs.
inline const std::string ExampleFolder = TAVRIN_SOURCE_DIR "/examples/small/";

// `name`.bam in `dir`: the header and the first `n` records of the
// example's consensus reads, with `from` replaced by `to` in the first
// record.
inline std::string SmallBam(const TempDir& dir, const std::string& name, int n,
                            const std::string& from = "", const std::string& to = "")
{
    const std::string samtools = SAMTOOLS_EXECUTABLE;
    const std::string ccs = ExampleFolder + "ccs.bam";
    std::string records =
        CommandOutput(samtools + " view " + ccs + " | head -n " + std::to_string(n));
    if (!from.empty()) {
        const size_t at = records.find(from);
        EXPECT_LT(at, records.find('\n')) << from;
        records.replace(at, from.size(), to);
    }
    const std::string sam =
        dir.Write(name + ".sam", CommandOutput(samtools + " view -H " + ccs) + records);
    const std::string bam = dir.File(name + ".bam");
    CommandOutput(samtools + " view -b -o " + bam + " " + sam);
    return bam;
}

}  // namespace tests
}  // namespace Zorvik

#endif  // TAVRIN3_TESTS_EXAMPLEREADS_H
