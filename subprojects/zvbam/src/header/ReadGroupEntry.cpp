/*
 * Reads and writes @RG header lines. ReadGroupEntry keeps the standard tags, the PM model, custom
 * tags, barcodes taken from an ID of the form base/forward--reverse, and a DS description made of
 * KEY=value pieces joined by ';'. FromSamText sends ID through SetId and DS through
 * DecodeDescription, and ToSamText rebuilds DS with EncodeDescription. The name tables turn words
 * into enum values by key lookup; NameOf turns values back into words by a linear scan.
 */
#include "header/ReadGroupEntry.h"

#include <stdexcept>

#include "header/HeaderText.h"
#include "header/SequencingChemistry.h"
#include "utility/BoundedText.h"

namespace Zorvik {
namespace BAM {

// Used in both directions: DecodeDescription looks up description keys here, and EncodeDescription
// finds a feature's name with NameOf. A feature missing from this table makes EncodeDescription
// throw "unrecognized base feature".
const std::map<std::string, BaseFeature> BaseFeatureByName{
    {"DeletionQV", BaseFeature::DeletionQV},
    {"DeletionTag", BaseFeature::DeletionTag},
    {"InsertionQV", BaseFeature::InsertionQV},
    {"MergeQV", BaseFeature::MergeQV},
    {"SubstitutionQV", BaseFeature::SubstitutionQV},
    {"SubstitutionTag", BaseFeature::SubstitutionTag},
    {"Ipd", BaseFeature::Ipd},
    {"PulseWidth", BaseFeature::PulseWidth},
    {"PkMid", BaseFeature::PkMid},
    {"PkMean", BaseFeature::PkMean},
    {"PkMid2", BaseFeature::PkMid2},
    {"PkMean2", BaseFeature::PkMean2},
    {"LabelQV", BaseFeature::LabelQV},
    {"AltLabel", BaseFeature::AltLabel},
    {"AltLabelQV", BaseFeature::AltLabelQV},
    {"PulseMergeQV", BaseFeature::PulseMergeQV},
    {"PulseCall", BaseFeature::PulseCall},
    {"PrePulseFrames", BaseFeature::PrePulseFrames},
    {"PulseCallWidth", BaseFeature::PulseCallWidth},
    {"StartFrame", BaseFeature::StartFrame},
    {"PulseExclusion", BaseFeature::PulseExclusion},
};

// Both this table and BarcodeQualityByName have a "None" word. Each lookup uses its own table, so
// the two never clash.
const std::map<std::string, BarcodeModeType> BarcodeModeByName{
    {"None", BarcodeModeType::None},
    {"Symmetric", BarcodeModeType::Symmetric},
    {"Asymmetric", BarcodeModeType::Asymmetric},
    {"Tailed", BarcodeModeType::Tailed},
};

const std::map<std::string, BarcodeQualityType> BarcodeQualityByName{
    {"None", BarcodeQualityType::None},
    {"Score", BarcodeQualityType::Score},
    {"Probability", BarcodeQualityType::Probability},
};

// Read by FromSamText for PM, which throws std::out_of_range for an unknown word. ToSamText throws
// std::runtime_error for a model that has no entry here.
const std::map<std::string, PlatformModelType> PlatformModelByName{
    {"ALTAN", PlatformModelType::ALTAN},
    {"KR", PlatformModelType::KR},
    {"VORTEL", PlatformModelType::VORTEL},
    {"VORTELII", PlatformModelType::VORTELII},
};

namespace {

// @RG tags
const std::string kRgPrefix{"@RG"};
const std::string kID{"ID"};
const std::string kPL{"PL"};
const std::string kDS{"DS"};
const std::string kCN{"CN"};
const std::string kDT{"DT"};
const std::string kFO{"FO"};
const std::string kKS{"KS"};
const std::string kLB{"LB"};
const std::string kPG{"PG"};
const std::string kPI{"PI"};
const std::string kPU{"PU"};
const std::string kSM{"SM"};
const std::string kBC{"BC"};
const std::string kPM{"PM"};
// Written as PL on every line. A PL value read in is dropped, so any other platform is replaced by
// this one on writing.
const std::string kPlatform{"ZORVIK"};

// description keys
const std::string kReadType{"READTYPE"};
const std::string kBindingKit{"BINDINGKIT"};
const std::string kSequencingKit{"SEQUENCINGKIT"};
const std::string kBasecallerVersion{"BASECALLERVERSION"};
const std::string kFrameRate{"FRAMERATEHZ"};
const std::string kControl{"CONTROL"};
// The five barcode keys share the "Barcode" prefix. DecodeDescription relies on that prefix to
// keep them out of the "Ipd:codec" branch.
const std::string kBarcodeFile{"BarcodeFile"};
const std::string kBarcodeHash{"BarcodeHash"};
const std::string kBarcodeCount{"BarcodeCount"};
const std::string kBarcodeMode{"BarcodeMode"};
const std::string kBarcodeQuality{"BarcodeQuality"};
// In a description these appear with a codec, as in "Ipd:CodecV1=ip". The plain key "Ipd" is
// matched through BaseFeatureByName instead.
const std::string kIpd{"Ipd"};
const std::string kPulseWidth{"PulseWidth"};

// Returns a pointer into the static table, so it stays valid for the program's lifetime. It
// returns nullptr when no name maps to the value. If two names map to one value, the
// alphabetically first name is returned.
template <typename Enum>
const std::string* NameOf(const std::map<std::string, Enum>& table, const Enum value)
{
    for (const auto& [name, entry] : table) {
        if (entry == value) return &name;
    }
    return nullptr;
}

// Example: ValueOf(FrameCodecByName, "V2", "frame codec") throws std::out_of_range "unknown frame
// codec: 'V2'".
template <typename Enum>
Enum ValueOf(const std::map<std::string, Enum>& table, const std::string& name,
             const char* what)
{
    const auto found = table.find(name);
    if (found == table.end()) {
        throw std::out_of_range{std::string{"unknown "} + what + ": '" +
                                Utility::BoundedText(name) + "'"};
    }
    return found->second;
}

// std::stoull with its acceptance rules; throws std::invalid_argument or
// std::out_of_range like it.
uint64_t ToUnsigned(const std::string& text) { return std::stoull(text, nullptr, 10); }

}  // namespace

ReadGroupEntry::ReadGroupEntry() = default;

// Goes through SetId, so an ID containing a slash also fills in the barcodes. This constructor
// throws when such an ID is malformed.
ReadGroupEntry::ReadGroupEntry(std::string id) { SetId(id); }

// Example: baseId "m1" with barcodes {3, 7} gives the ID "m1/3--7", which is the form SetId parses
// back into the same pair.
ReadGroupEntry::ReadGroupEntry(std::string baseId, BarcodePair barcodes)
    : readType_{}, barcodes_{barcodes}, baseId_{std::move(baseId)}
{
    id_ = baseId_ + '/' + std::to_string(barcodes.first) + "--" + std::to_string(barcodes.second);
}

// Example: "m/12--34" splits its tail at '-' into "12", "" and "34", which is three pieces, so
// forward is 12 and reverse is 34. "m/12-34" gives two pieces and throws. An ID without a slash
// becomes both id_ and baseId_ and clears the barcodes.
ReadGroupEntry& ReadGroupEntry::SetId(const std::string& id)
{
    const auto slash = id.find('/');
    if (slash == std::string::npos) {
        id_ = id;
        baseId_ = id;
        barcodes_.reset();
        return *this;
    }

    const auto malformed = [&id]() {
        return std::runtime_error{
            "could not fetch barcodes from malformatted read group ID: " +
            Utility::BoundedText(id) +
            " Must be in the form: {RGID_STRING}/{bcForward}--{bcReverse}"};
    };
    // The empty middle piece comes from the "--". A third dash, or a missing one, changes the
    // count and is refused.
    const auto pieces = internal::SplitFields(id.substr(slash + 1), '-');
    if (pieces.size() != 3) {
        throw malformed();
    }
    uint64_t reverse = 0;
    uint64_t forward = 0;
    // Any piece that std::stoull rejects, such as an empty or non-numeric piece or one too large
    // for uint64_t, is reported as a malformed ID. Nothing in the entry has been changed when that
    // happens.
    try {
        reverse = ToUnsigned(pieces[2]);
        forward = ToUnsigned(pieces[0]);
    } catch (const std::logic_error&) {
        throw malformed();
    }

    // parsed in full: only now change the entry
    barcodes_ = BarcodePair{static_cast<uint16_t>(forward), static_cast<uint16_t>(reverse)};
    baseId_ = id.substr(0, slash);
    id_ = id;
    return *this;
}

// A value set with the SequencingChemistry setter takes precedence. An empty value falls back to a
// lookup from the binding kit, the sequencing kit and the basecaller version, so setting it to ""
// brings back the lookup.
std::string ReadGroupEntry::SequencingChemistry() const
{
    if (!sequencingChemistry_.empty()) {
        return sequencingChemistry_;
    }
    return LookupSequencingChemistry(bindingKit_, sequencingKit_, basecallerVersion_);
}

// The tag defaults to "ip" when empty. It is stored in features_ so that EncodeDescription writes
// it together with the codec, as in "Ipd:CodecV1=ip".
ReadGroupEntry& ReadGroupEntry::SetIpdCodec(const FrameCodec codec, const std::string& tag)
{
    ipdCodec_ = codec;
    features_[BaseFeature::Ipd] = tag.empty() ? std::string{"ip"} : tag;
    return *this;
}

// The same as SetIpdCodec, for pulse width, with "pw" as the default tag.
ReadGroupEntry& ReadGroupEntry::SetPulseWidthCodec(const FrameCodec codec, const std::string& tag)
{
    pulseWidthCodec_ = codec;
    features_[BaseFeature::PulseWidth] = tag.empty() ? std::string{"pw"} : tag;
    return *this;
}

// Example: read type "SUBREAD", an Ipd tag "ip" with codec CodecV1, and binding kit "K" give
// "READTYPE=SUBREAD;Ipd:CodecV1=ip;BINDINGKIT=K". READTYPE is always written first, even when
// empty. Features follow in features_ key order, then the kit and other fields, then the barcode
// fields.
std::string ReadGroupEntry::EncodeDescription() const
{
    std::string text = kReadType + '=' + readType_;

    for (const auto& [feature, tag] : features_) {
        // A feature whose tag is empty is left out, so setting a tag to "" drops that feature from
        // the line.
        if (tag.empty()) continue;
        const auto* name = NameOf(BaseFeatureByName, feature);
        if (name == nullptr) {
            throw std::runtime_error{"unrecognized base feature"};
        }
        text += ';';
        text += *name;
        if (feature == BaseFeature::Ipd) {
            text += ':' + FrameCodecName(ipdCodec_);
        } else if (feature == BaseFeature::PulseWidth) {
            text += ':' + FrameCodecName(pulseWidthCodec_);
        }
        text += '=' + tag;
    }

    if (!bindingKit_.empty()) text += ';' + kBindingKit + '=' + bindingKit_;
    if (!sequencingKit_.empty()) text += ';' + kSequencingKit + '=' + sequencingKit_;
    if (!basecallerVersion_.empty()) text += ';' + kBasecallerVersion + '=' + basecallerVersion_;
    if (!frameRateHz_.empty()) text += ';' + kFrameRate + '=' + frameRateHz_;
    // Written only when true. DecodeDescription reads every value other than "TRUE" as false, so
    // the two stay consistent.
    if (control_) text += ';' + kControl + "=TRUE";

    // The barcode fields are written as a group of five or not at all, matching the check at the
    // end of DecodeDescription.
    if (hasBarcodeData_) {
        const auto* quality = NameOf(BarcodeQualityByName, barcodeQuality_);
        if (quality == nullptr) {
            throw std::runtime_error{"unrecognized barcode quality type"};
        }
        const auto* mode = NameOf(BarcodeModeByName, barcodeMode_);
        if (mode == nullptr) {
            throw std::runtime_error{"unrecognized barcode mode type"};
        }
        text += ';' + kBarcodeFile + '=' + barcodeFile_;
        text += ';' + kBarcodeHash + '=' + barcodeHash_;
        text += ';' + kBarcodeCount + '=' + std::to_string(barcodeCount_);
        text += ';' + kBarcodeMode + '=' + *mode;
        text += ';' + kBarcodeQuality + '=' + *quality;
    }
    return text;
}

// Decodes into the existing members without resetting them first. Pieces without '=' and unknown
// keys are skipped, and when a key repeats, the later value wins. An empty description returns
// before hasBarcodeData_ is touched.
void ReadGroupEntry::DecodeDescription(const std::string& description)
{
    const auto pieces = internal::SplitFields(description, ';');
    if (pieces.empty()) {
        return;
    }

    // Barcode data counts as present only when all five keys appear.
    bool fileSeen = false;
    bool hashSeen = false;
    bool countSeen = false;
    bool modeSeen = false;
    bool qualitySeen = false;

    for (const auto& piece : pieces) {
        const auto equals = piece.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = piece.substr(0, equals);
        std::string value = piece.substr(equals + 1);

        if (key == kReadType) {
            readType_ = std::move(value);
        } else if (key == kBindingKit) {
            bindingKit_ = std::move(value);
        } else if (key == kSequencingKit) {
            sequencingKit_ = std::move(value);
        } else if (key == kBasecallerVersion) {
            basecallerVersion_ = std::move(value);
        } else if (key == kFrameRate) {
            frameRateHz_ = std::move(value);
        } else if (key == kControl) {
            // The comparison is case-sensitive, so "true" reads as false.
            control_ = (value == "TRUE");
        } else if (const auto feature = BaseFeatureByName.find(key);
                   feature != BaseFeatureByName.end()) {
            features_[feature->second] = std::move(value);
        } else if (key.compare(0, 7, "Barcode") != 0) {
            const auto parts = internal::SplitFields(key, ':');
            if (parts.size() != 2) continue;
            if (parts[0] == kIpd) {
                ipdCodec_ = ValueOf(FrameCodecByName, parts[1], "frame codec");
                features_[BaseFeature::Ipd] = std::move(value);
            } else if (parts[0] == kPulseWidth) {
                pulseWidthCodec_ = ValueOf(FrameCodecByName, parts[1], "frame codec");
                features_[BaseFeature::PulseWidth] = std::move(value);
            }
        } else if (key == kBarcodeFile) {
            barcodeFile_ = std::move(value);
            fileSeen = true;
        } else if (key == kBarcodeHash) {
            barcodeHash_ = std::move(value);
            hashSeen = true;
        } else if (key == kBarcodeCount) {
            // A count that is not a number throws std::invalid_argument or std::out_of_range out
            // of DecodeDescription, and so out of FromSamText.
            barcodeCount_ = ToUnsigned(value);
            countSeen = true;
        } else if (key == kBarcodeMode) {
            barcodeMode_ = ValueOf(BarcodeModeByName, value, "barcode mode");
            modeSeen = true;
        } else if (key == kBarcodeQuality) {
            barcodeQuality_ = ValueOf(BarcodeQualityByName, value, "barcode quality");
            qualitySeen = true;
        }
    }
    // Example: a description with BarcodeFile and BarcodeHash but no count leaves this flag false,
    // while the file and hash members keep the values read.
    hasBarcodeData_ = fileSeen && hashSeen && countSeen && modeSeen && qualitySeen;
}

// Fields are written in a fixed order: ID, PL, DS, the optional tags, BC, PM, then the custom
// tags. The model is checked before anything is built. FormatSamTagField throws std::runtime_error
// when any value, the built description included, holds a TAB, CR, LF or NUL.
std::string ReadGroupEntry::ToSamText() const
{
    using internal::FormatSamTagField;

    const auto* model = NameOf(PlatformModelByName, platformModel_);
    if (model == nullptr) {
        throw std::runtime_error{"unrecognized platform model type"};
    }

    std::string text{kRgPrefix};
    text += FormatSamTagField(kID, id_);
    text += FormatSamTagField(kPL, kPlatform);
    text += FormatSamTagField(kDS, EncodeDescription());
    // Pairs of a tag and a pointer to its member. A member that is empty is skipped, so it reads
    // back as empty.
    const std::pair<const std::string*, const std::string*> optional[] = {
        {&kCN, &sequencingCenter_}, {&kDT, &date_},    {&kFO, &flowOrder_},
        {&kKS, &keySequence_},      {&kLB, &library_}, {&kPG, &programs_},
        {&kPI, &predictedInsertSize_}, {&kPU, &movieName_}, {&kSM, &sample_},
    };
    for (const auto& [tag, value] : optional) {
        if (!value->empty()) text += FormatSamTagField(*tag, *value);
    }
    // Written in the same "forward--reverse" form that SetId reads from the ID.
    if (barcodes_) {
        text += FormatSamTagField(kBC, std::to_string(barcodes_->first) + "--" +
                                           std::to_string(barcodes_->second));
    }
    text += FormatSamTagField(kPM, *model);
    // Written in sorted tag order, after every standard tag.
    for (const auto& [tag, value] : custom_) {
        text += FormatSamTagField(tag, value);
    }
    return text;
}

// substr(4) drops "@RG" and the TAB after it; shorter text makes substr throw std::out_of_range.
// Fields may come in any order, and a repeated tag keeps its last value. A malformed ID, a bad
// description value or an unknown PM word throws.
ReadGroupEntry ReadGroupEntry::FromSamText(const std::string& samText)
{
    const auto pieces = internal::SplitFields(samText.substr(4), '\t');
    ReadGroupEntry entry;
    if (pieces.empty()) {
        return entry;
    }

    // Collected apart from the entry, then moved in at the end, so custom_ holds exactly the
    // unknown tags of this line.
    std::map<std::string, std::string> custom;
    for (const auto& piece : pieces) {
        auto [tag, value] = internal::SplitTagField(piece);
        if (tag == kID) {
            entry.SetId(value);
        } else if (tag == kCN) {
            entry.sequencingCenter_ = std::move(value);
        } else if (tag == kDT) {
            entry.date_ = std::move(value);
        } else if (tag == kFO) {
            entry.flowOrder_ = std::move(value);
        } else if (tag == kKS) {
            entry.keySequence_ = std::move(value);
        } else if (tag == kLB) {
            entry.library_ = std::move(value);
        } else if (tag == kPG) {
            entry.programs_ = std::move(value);
        } else if (tag == kPI) {
            entry.predictedInsertSize_ = std::move(value);
        } else if (tag == kPU) {
            entry.movieName_ = std::move(value);
        } else if (tag == kSM) {
            entry.sample_ = std::move(value);
        } else if (tag == kDS) {
            entry.DecodeDescription(value);
        } else if (tag == kPM) {
            const auto found = PlatformModelByName.find(value);
            if (found == PlatformModelByName.end()) {
                throw std::out_of_range{"unknown platform model (PM) value '" +
                                        Utility::BoundedText(value) +
                                        "' in read group line: " +
                                        Utility::BoundedText(samText)};
            }
            entry.platformModel_ = found->second;
        } else if (tag == kPL) {
            // the platform is always written as ours
        } else {
            custom[tag] = std::move(value);
        }
    }
    entry.custom_ = std::move(custom);
    return entry;
}

// accessors
const std::string& ReadGroupEntry::Id() const { return id_; }
const std::string& ReadGroupEntry::SequencingCenter() const { return sequencingCenter_; }
const std::string& ReadGroupEntry::Date() const { return date_; }
const std::string& ReadGroupEntry::FlowOrder() const { return flowOrder_; }
const std::string& ReadGroupEntry::KeySequence() const { return keySequence_; }
const std::string& ReadGroupEntry::Library() const { return library_; }
const std::string& ReadGroupEntry::Programs() const { return programs_; }
const std::string& ReadGroupEntry::PredictedInsertSize() const { return predictedInsertSize_; }
const std::string& ReadGroupEntry::MovieName() const { return movieName_; }
const std::string& ReadGroupEntry::Sample() const { return sample_; }
PlatformModelType ReadGroupEntry::PlatformModel() const { return platformModel_; }
const std::string& ReadGroupEntry::ReadType() const { return readType_; }
const std::string& ReadGroupEntry::BindingKit() const { return bindingKit_; }
const std::string& ReadGroupEntry::SequencingKit() const { return sequencingKit_; }
const std::string& ReadGroupEntry::BasecallerVersion() const { return basecallerVersion_; }
const std::string& ReadGroupEntry::FrameRateHz() const { return frameRateHz_; }
bool ReadGroupEntry::Control() const { return control_; }
FrameCodec ReadGroupEntry::IpdCodec() const { return ipdCodec_; }
FrameCodec ReadGroupEntry::PulseWidthCodec() const { return pulseWidthCodec_; }
bool ReadGroupEntry::HasBarcodeData() const { return hasBarcodeData_; }
const std::string& ReadGroupEntry::BarcodeFile() const { return barcodeFile_; }
const std::string& ReadGroupEntry::BarcodeHash() const { return barcodeHash_; }
uint64_t ReadGroupEntry::BarcodeCount() const { return barcodeCount_; }
BarcodeModeType ReadGroupEntry::BarcodeMode() const { return barcodeMode_; }
BarcodeQualityType ReadGroupEntry::BarcodeQuality() const { return barcodeQuality_; }
const std::map<BaseFeature, std::string>& ReadGroupEntry::BaseFeatureTags() const
{
    return features_;
}
// The optional is empty when the ID has no slash.
const std::optional<ReadGroupEntry::BarcodePair>& ReadGroupEntry::Barcodes() const
{
    return barcodes_;
}
// For an ID without a slash this is the whole ID.
const std::string& ReadGroupEntry::BaseId() const { return baseId_; }
const std::map<std::string, std::string>& ReadGroupEntry::CustomTags() const { return custom_; }

// setters
#define ZVBAM_RG_STRING_SETTER(Name, field)                     \
    ReadGroupEntry& ReadGroupEntry::Name(std::string value)     \
    {                                                           \
        field = std::move(value);                               \
        return *this;                                           \
    }

// The SequencingChemistry setter stores the value that the SequencingChemistry getter returns
// ahead of the kit lookup.
ZVBAM_RG_STRING_SETTER(ReadType, readType_)
ZVBAM_RG_STRING_SETTER(MovieName, movieName_)
ZVBAM_RG_STRING_SETTER(SequencingCenter, sequencingCenter_)
ZVBAM_RG_STRING_SETTER(Date, date_)
ZVBAM_RG_STRING_SETTER(FlowOrder, flowOrder_)
ZVBAM_RG_STRING_SETTER(KeySequence, keySequence_)
ZVBAM_RG_STRING_SETTER(Library, library_)
ZVBAM_RG_STRING_SETTER(Programs, programs_)
ZVBAM_RG_STRING_SETTER(PredictedInsertSize, predictedInsertSize_)
ZVBAM_RG_STRING_SETTER(Sample, sample_)
ZVBAM_RG_STRING_SETTER(BindingKit, bindingKit_)
ZVBAM_RG_STRING_SETTER(SequencingKit, sequencingKit_)
ZVBAM_RG_STRING_SETTER(BasecallerVersion, basecallerVersion_)
ZVBAM_RG_STRING_SETTER(SequencingChemistry, sequencingChemistry_)
ZVBAM_RG_STRING_SETTER(FrameRateHz, frameRateHz_)

#undef ZVBAM_RG_STRING_SETTER

ReadGroupEntry& ReadGroupEntry::PlatformModel(const PlatformModelType model)
{
    platformModel_ = model;
    return *this;
}

ReadGroupEntry& ReadGroupEntry::Control(const bool isControl)
{
    control_ = isControl;
    return *this;
}

// A tag set to "" keeps its key in features_, which EncodeDescription skips but operator== still
// compares. Such an entry is not equal to one that never had the feature.
ReadGroupEntry& ReadGroupEntry::BaseFeatureTag(const BaseFeature feature, std::string tag)
{
    features_[feature] = std::move(tag);
    return *this;
}

ReadGroupEntry& ReadGroupEntry::CustomTags(std::map<std::string, std::string> custom)
{
    custom_ = std::move(custom);
    return *this;
}

// Sets the flag so that EncodeDescription writes all five barcode fields.
ReadGroupEntry& ReadGroupEntry::SetBarcodeData(std::string file, std::string hash,
                                               const uint64_t count, const BarcodeModeType mode,
                                               const BarcodeQualityType quality)
{
    barcodeFile_ = std::move(file);
    barcodeHash_ = std::move(hash);
    barcodeCount_ = count;
    barcodeMode_ = mode;
    barcodeQuality_ = quality;
    hasBarcodeData_ = true;
    return *this;
}

// Clears the flag along with the values, so the barcode fields are no longer written.
ReadGroupEntry& ReadGroupEntry::ClearBarcodeData()
{
    barcodeFile_.clear();
    barcodeHash_.clear();
    barcodeCount_ = 0;
    barcodeMode_ = BarcodeModeType::None;
    barcodeQuality_ = BarcodeQualityType::None;
    hasBarcodeData_ = false;
    return *this;
}

// baseId_ and barcodes_ are not compared; SetId and the barcode constructor set them from id_.
bool operator==(const ReadGroupEntry& lhs, const ReadGroupEntry& rhs)
{
    return lhs.id_ == rhs.id_ && lhs.sequencingCenter_ == rhs.sequencingCenter_ &&
           lhs.date_ == rhs.date_ && lhs.flowOrder_ == rhs.flowOrder_ &&
           lhs.keySequence_ == rhs.keySequence_ && lhs.library_ == rhs.library_ &&
           lhs.programs_ == rhs.programs_ &&
           lhs.predictedInsertSize_ == rhs.predictedInsertSize_ &&
           lhs.movieName_ == rhs.movieName_ && lhs.sample_ == rhs.sample_ &&
           lhs.platformModel_ == rhs.platformModel_ && lhs.readType_ == rhs.readType_ &&
           lhs.bindingKit_ == rhs.bindingKit_ && lhs.sequencingKit_ == rhs.sequencingKit_ &&
           lhs.basecallerVersion_ == rhs.basecallerVersion_ &&
           lhs.frameRateHz_ == rhs.frameRateHz_ && lhs.control_ == rhs.control_ &&
           lhs.ipdCodec_ == rhs.ipdCodec_ && lhs.pulseWidthCodec_ == rhs.pulseWidthCodec_ &&
           lhs.hasBarcodeData_ == rhs.hasBarcodeData_ && lhs.barcodeFile_ == rhs.barcodeFile_ &&
           lhs.barcodeHash_ == rhs.barcodeHash_ && lhs.barcodeCount_ == rhs.barcodeCount_ &&
           lhs.barcodeMode_ == rhs.barcodeMode_ && lhs.barcodeQuality_ == rhs.barcodeQuality_ &&
           lhs.features_ == rhs.features_ && lhs.custom_ == rhs.custom_;
}

bool operator!=(const ReadGroupEntry& lhs, const ReadGroupEntry& rhs) { return !(lhs == rhs); }

}  // namespace BAM
}  // namespace Zorvik
