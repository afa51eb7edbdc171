#ifndef ZVBAM_HEADER_READGROUPENTRY_H
#define ZVBAM_HEADER_READGROUPENTRY_H

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "header/FrameCodec.h"

namespace Zorvik {
namespace BAM {

/// Per-base and per-pulse data kinds a read group can carry.
enum class BaseFeature : int32_t
{
    DeletionQV = 0,
    DeletionTag = 1,
    InsertionQV = 2,
    MergeQV = 3,
    SubstitutionQV = 4,
    SubstitutionTag = 5,
    Ipd = 6,
    PulseWidth = 7,
    PkMid = 8,
    PkMean = 9,
    PkMid2 = 10,
    PkMean2 = 11,
    Label = 12,
    LabelQV = 13,
    AltLabel = 14,
    AltLabelQV = 15,
    PulseMergeQV = 16,
    PulseCall = 17,
    PrePulseFrames = 18,
    PulseCallWidth = 19,
    StartFrame = 20,
    PulseExclusion = 21,
};

enum class BarcodeModeType : int32_t
{
    None = 0,
    Symmetric = 1,
    Asymmetric = 2,
    Tailed = 3,
};

enum class BarcodeQualityType : int32_t
{
    None = 0,
    Score = 1,
    Probability = 2,
};

enum class PlatformModelType : int32_t
{
    ALTAN = 0,
    KR = 1,
    VORTEL = 2,
    VORTELII = 3,
};

/// Text-to-value tables of the read-group vocabularies. "Label" has a value
/// but no text: a description cannot carry it.
extern const std::map<std::string, BaseFeature> BaseFeatureByName;
extern const std::map<std::string, BarcodeModeType> BarcodeModeByName;
extern const std::map<std::string, BarcodeQualityType> BarcodeQualityByName;
extern const std::map<std::string, PlatformModelType> PlatformModelByName;

/// One @RG line: the read group id, the standard SAM tags, the platform
/// model and the description values (read type, kits, codecs, barcodes).
class ReadGroupEntry
{
public:
    using BarcodePair = std::pair<uint16_t, uint16_t>;

    /// Parses one "@RG" line.
    static ReadGroupEntry FromSamText(const std::string& samText);

    ReadGroupEntry();
    explicit ReadGroupEntry(std::string id);
    ReadGroupEntry(std::string baseId, BarcodePair barcodes);

    const std::string& Id() const;
    const std::string& SequencingCenter() const;
    const std::string& Date() const;
    const std::string& FlowOrder() const;
    const std::string& KeySequence() const;
    const std::string& Library() const;
    const std::string& Programs() const;
    const std::string& PredictedInsertSize() const;
    const std::string& MovieName() const;
    const std::string& Sample() const;
    PlatformModelType PlatformModel() const;
    const std::string& ReadType() const;
    const std::string& BindingKit() const;
    const std::string& SequencingKit() const;
    const std::string& BasecallerVersion() const;
    /// The stored chemistry name, else the chemistry table lookup of the
    /// binding kit, sequencing kit and basecaller version.
    std::string SequencingChemistry() const;
    const std::string& FrameRateHz() const;
    bool Control() const;
    FrameCodec IpdCodec() const;
    FrameCodec PulseWidthCodec() const;
    bool HasBarcodeData() const;
    const std::string& BarcodeFile() const;
    const std::string& BarcodeHash() const;
    uint64_t BarcodeCount() const;
    BarcodeModeType BarcodeMode() const;
    BarcodeQualityType BarcodeQuality() const;
    const std::map<BaseFeature, std::string>& BaseFeatureTags() const;
    const std::optional<BarcodePair>& Barcodes() const;
    const std::string& BaseId() const;
    const std::map<std::string, std::string>& CustomTags() const;

    /// Sets the id and derives base id and barcodes ("base/fwd--rev").
    /// Changes nothing when the barcode suffix is malformed.
    ReadGroupEntry& SetId(const std::string& id);
    ReadGroupEntry& ReadType(std::string readType);
    ReadGroupEntry& MovieName(std::string movieName);
    ReadGroupEntry& SequencingCenter(std::string value);
    ReadGroupEntry& Date(std::string value);
    ReadGroupEntry& FlowOrder(std::string value);
    ReadGroupEntry& KeySequence(std::string value);
    ReadGroupEntry& Library(std::string value);
    ReadGroupEntry& Programs(std::string value);
    ReadGroupEntry& PredictedInsertSize(std::string value);
    ReadGroupEntry& Sample(std::string value);
    ReadGroupEntry& PlatformModel(PlatformModelType model);
    ReadGroupEntry& BindingKit(std::string value);
    ReadGroupEntry& SequencingKit(std::string value);
    ReadGroupEntry& BasecallerVersion(std::string value);
    ReadGroupEntry& SequencingChemistry(std::string value);
    ReadGroupEntry& FrameRateHz(std::string value);
    ReadGroupEntry& Control(bool isControl);
    ReadGroupEntry& BaseFeatureTag(BaseFeature feature, std::string tag);
    ReadGroupEntry& CustomTags(std::map<std::string, std::string> custom);
    ReadGroupEntry& SetBarcodeData(std::string file, std::string hash, uint64_t count,
                                   BarcodeModeType mode, BarcodeQualityType quality);
    ReadGroupEntry& ClearBarcodeData();

    /// Codec and record tag of a frame feature ("ip"/"pw" for an empty tag).
    ReadGroupEntry& SetIpdCodec(FrameCodec codec, const std::string& tag = std::string{});
    ReadGroupEntry& SetPulseWidthCodec(FrameCodec codec,
                                       const std::string& tag = std::string{});

    /// The DS value of the @RG line.
    std::string EncodeDescription() const;
    /// Stores what a DS value holds; unmentioned fields keep their values.
    void DecodeDescription(const std::string& description);

    /// The @RG line without a line end; throws std::runtime_error when a
    /// value holds a TAB, CR, LF or NUL.
    std::string ToSamText() const;

private:
    std::string id_;
    std::string sequencingCenter_;
    std::string date_;
    std::string flowOrder_;
    std::string keySequence_;
    std::string library_;
    std::string programs_;
    std::string predictedInsertSize_;
    std::string movieName_;
    std::string sample_;
    PlatformModelType platformModel_ = PlatformModelType::VORTEL;
    std::string readType_ = "UNKNOWN";
    std::string bindingKit_;
    std::string sequencingKit_;
    std::string basecallerVersion_;
    std::string sequencingChemistry_;
    std::string frameRateHz_;
    bool control_ = false;
    FrameCodec ipdCodec_ = FrameCodec::CodecV1;
    FrameCodec pulseWidthCodec_ = FrameCodec::CodecV1;
    bool hasBarcodeData_ = false;
    std::string barcodeFile_;
    std::string barcodeHash_;
    uint64_t barcodeCount_ = 0;
    BarcodeModeType barcodeMode_ = BarcodeModeType::None;
    BarcodeQualityType barcodeQuality_ = BarcodeQualityType::None;
    std::map<BaseFeature, std::string> features_;
    std::optional<BarcodePair> barcodes_;
    std::string baseId_;
    std::map<std::string, std::string> custom_;

    friend bool operator==(const ReadGroupEntry& lhs, const ReadGroupEntry& rhs);
};

/// Compares everything but the chemistry override, barcodes and base id
/// (the latter two follow from the id).
bool operator==(const ReadGroupEntry& lhs, const ReadGroupEntry& rhs);
bool operator!=(const ReadGroupEntry& lhs, const ReadGroupEntry& rhs);

}  // namespace BAM
}  // namespace Zorvik

#endif
