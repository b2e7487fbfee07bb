/*
 * Reads and writes an operation's parameter record and ties the operation to the tool library of
 * its machine. The constructor creates the kind's tool record before the library, because a lathe
 * library keeps a pointer to that record. CreateToolData clears that pointer before it replaces
 * the record. SaveToStream and LoadFromStream walk the same field order; LoadFromStream gates
 * older sections on the document signature and turns any std::exception into ECADFileNotValid. The
 * lathe points exist twice, as stored fields and as LatheHome, LatheEntry and LatheExit, and are
 * copied between them by LathePointsFromStored and LathePointsToStored.
 */
#include "cam/params/ParametriOperazione.h"

#include "cam/tools/CurrentToolLibrary.h"
#include "core/entities/Etichetta.h"
#include "core/file/Stream.h"
#include "core/model/CADSysException.h"
#include "core/settings/AppConfig.h"

#include <array>

namespace {

// Every load failure, the range checks included, ends with this one message.
constexpr const char* kInvalidStream = "LoadFromStream: Invalid stream.";

// Bits of the stored flag word.
enum : uint16_t {
    kFlagKeepToolDown = 1 << 0,
    kFlagRoughPass3D = 1 << 1,
    kFlagLatheEntryOn = 1 << 2,
    kFlagLatheExitOn = 1 << 3,
    kFlagLatheHomeOn = 1 << 4,
    kFlagEmitG41G42 = 1 << 5,
    kFlagFinishFace = 1 << 6,
    kFlagSwitchedOff = 1 << 7,
    kFlagRetractOn = 1 << 8,
};

constexpr int kLetters = 12;
// Obsolete bytes of "QV-001" and "QV-002" between the leads and the tabs.
constexpr size_t kObsoleteLeadBytes = 10;
constexpr size_t kArcMaskPadding = 7;
constexpr size_t kReservedTail = 28;

// Reads and discards count bytes; count must not exceed 32, the size of the scratch buffer.
void Skip(TStream& s, size_t count)
{
    std::array<uint8_t, 32> skipped{};
    s.ReadBuffer(skipped.data(), count);
}

// Writes count zero bytes from a static buffer and has the same 32-byte limit as Skip.
void WriteZeros(TStream& s, size_t count)
{
    static constexpr std::array<uint8_t, 32> zeros{};
    s.Write(zeros.data(), count);
}

// Kinds 0, 4, 6 and 10 fall in none of the three groups, so SelectToolLibrary leaves the current
// library unchanged for them.
bool IsMillLibraryKind(int kind)
{
    return kind == 1 || kind == 2 || kind == 3 || kind == 5 || kind == 12;
}

bool IsLaserKind(int kind)
{
    return kind == 8 || kind == 9 || kind == 13;
}

bool IsLatheKind(int kind)
{
    return kind == 7 || kind == 11;
}

} // namespace

// The step fields are present only when XformOn is non-zero; otherwise they take no bytes on save
// and keep their current values on load.
void TParamTrasforma::LoadTransformFromStream(TStream& stream)
{
    XformOn = ReadUInt8(stream);
    if (XformOn == 0)
        return;
    StepCountX = ReadInt32(stream);
    StepCountY = ReadInt32(stream);
    StepX = ReadDouble(stream);
    StepY = ReadDouble(stream);
}

void TParamTrasforma::SaveTransformToStream(TStream& stream) const
{
    WriteUInt8(stream, XformOn);
    if (XformOn == 0)
        return;
    WriteInt32(stream, StepCountX);
    WriteInt32(stream, StepCountY);
    WriteDouble(stream, StepX);
    WriteDouble(stream, StepY);
}

// The tool record comes first because SelectToolLibrary hands ToolData both to a lathe library and
// to LoadFromFile.
TParametriOperazione::TParametriOperazione(int kind) : OpKind(static_cast<uint8_t>(kind))
{
    CreateToolData(kind);
    SelectToolLibrary(kind, true);
}

TParametriOperazione::~TParametriOperazione()
{
    Tabs.ClearTabs();
    CreateToolData(10); // lets go of the current lathe library too
}

void TParametriOperazione::CreateToolData(int kind)
{
    // The lathe library copies the operation's tool into new records: it
    // must not keep the one replaced here.
    if (auto* lathe = dynamic_cast<TTornioLib*>(CurrentToolLibrary()))
        if (ToolData && lathe->OperationTool() == ToolData.get())
            lathe->SetOperationTool(nullptr);
    ToolData = NewToolRecordForKind(kind);
}

void TParametriOperazione::SelectToolLibrary(int kind, bool takeFirstTool)
{
    const TToolLibraryViews& views = ToolLibraryViews();
    TAppConfig& config = AppConfig();
    std::unique_ptr<TLibreriaUtBase> library;
    std::string* setting = nullptr;
    if (IsMillLibraryKind(kind)) {
        library = std::make_unique<TFresaLib>(views.MillList, views.MillPage);
        setting = &config.ToolsLib;
        // Mill and laser libraries override the caller's choice and always take the first tool;
        // only the lathe branch uses takeFirstTool as passed.
        takeFirstTool = true;
    } else if (IsLaserKind(kind)) {
        library = std::make_unique<TLaserLib>(views.LaserList, views.LaserPage);
        setting = &config.LaserLib;
        takeFirstTool = true;
    } else if (IsLatheKind(kind)) {
        auto lathe = std::make_unique<TTornioLib>(views.LatheList, views.LathePage);
        // The cast yields null when ToolData is not a lathe record, and the library then has no
        // operation tool.
        lathe->SetOperationTool(dynamic_cast<const TDatiUtTornio*>(ToolData.get()));
        library = std::move(lathe);
        setting = &config.LatheLib;
    } else {
        return;
    }
    // The reference is taken before library is moved, because the local pointer is not used to
    // reach the library after std::move.
    TLibreriaUtBase& current = *library;
    SetCurrentToolLibrary(std::move(library));
    *setting = SelectLibraryFile(*setting, config.ToolsFolder());
    // The setting is assigned before loading, so LoadFromFile receives the resolved path and the
    // settings keep it.
    current.LoadFromFile(*setting, ToolData.get(), takeFirstTool);
}

// Pairs are taken in stored order: for example, LeadInLength 50 and LeadOutLength 120 give
// LatheHome (50, 120).
void TParametriOperazione::LathePointsFromStored()
{
    LatheHome = {LeadInLength, LeadOutLength};
    LatheEntry = {MarginX, MarginY};
    LatheExit = {ZBottom, Resolution};
}

// This is the inverse copy, and it is the only way edits to LatheEntry and LatheExit reach the
// document, since SaveToStream writes only the stored fields and LatheHome.
void TParametriOperazione::LathePointsToStored()
{
    LeadInLength = LatheHome.X;
    LeadOutLength = LatheHome.Z;
    MarginX = LatheEntry.X;
    MarginY = LatheEntry.Z;
    ZBottom = LatheExit.X;
    Resolution = LatheExit.Z;
}

// The write order must match LoadFromStream field by field; saving always writes the newest
// layout, with leads, tabs and the transform section.
void TParametriOperazione::SaveToStream(TStream& stream, int kind, bool switchedOff)
{
    if (ToolData)
        ToolData->SaveToStream(stream, true);
    else
        TDatiUtFresa().SaveToStream(stream, true); // kind 10 has none; the record needs one

    WriteInt32(stream, CompSide);
    WriteDouble(stream, CompOffset);
    WriteUInt8(stream, LayerPriority);

    WriteInt32(stream, LeadInKind);
    WriteDouble(stream, LeadInLength);
    WriteInt32(stream, LeadOutKind);
    WriteDouble(stream, LeadOutLength);
    WriteUInt8(stream, LeadAtMidSegment);
    WriteUInt8(stream, MakeTabs);

    Tabs.SaveToStream(stream);

    WriteDouble(stream, ZRapid);
    WriteDouble(stream, ZTop);
    WriteDouble(stream, ZDepth);
    WriteDouble(stream, ZStep);
    WriteDouble(stream, StockXY);
    WriteInt32(stream, RoughCount);
    WriteDouble(stream, RoughSize);
    WriteInt32(stream, FinishCount);
    WriteDouble(stream, FinishSize);
    WriteInt32(stream, PassCount);
    WriteDouble(stream, PassDepth);
    WriteInt32(stream, HasRemainder);
    WriteDouble(stream, RemainderDepth);
    WriteUInt8(stream, DepthOrder);
    WriteUInt8(stream, OffsetMethod);
    WriteDouble(stream, StepOverPercent);
    WriteUInt8(stream, SpiralInOut);
    WriteDouble(stream, Angle);
    WriteInt32(stream, PocketType);
    WriteInt32(stream, CycleType);

    WriteUInt8(stream, ArcMask);
    // The padding is written as zeros and is skipped unread on load.
    WriteZeros(stream, kArcMaskPadding);
    WriteDouble(stream, ArcMaskDiameter);
    WriteDouble(stream, ArcMaskTolerance);

    WriteInt16(stream, CutRules);
    WriteInt32(stream, PocketEntry);

    uint16_t flags = 0;
    auto set = [&flags](bool on, uint16_t bit) {
        if (on)
            flags |= bit;
    };
    set(KeepToolDown, kFlagKeepToolDown);
    set(RoughPass3D, kFlagRoughPass3D);
    set(LatheEntryOn, kFlagLatheEntryOn);
    set(LatheExitOn, kFlagLatheExitOn);
    set(LatheHomeOn, kFlagLatheHomeOn);
    set(EmitG41G42, kFlagEmitG41G42);
    set(FinishFace, kFlagFinishFace);
    set(switchedOff, kFlagSwitchedOff);
    set(RetractOn, kFlagRetractOn);
    // switchedOff has no member of its own; it travels in bit 7 and comes back as LoadFromStream's
    // result.
    WriteUInt16(stream, flags);

    WriteDouble(stream, MarginX);
    WriteDouble(stream, MarginY);
    WriteDouble(stream, ZBottom);
    WriteDouble(stream, Resolution);

    // LatheHome is narrowed to single precision here, so it reads back rounded; the same point is
    // also stored as doubles in LeadInLength and LeadOutLength.
    WriteSingle(stream, static_cast<float>(LatheHome.X));
    WriteSingle(stream, static_cast<float>(LatheHome.Z));

    // The label section follows the kind argument, not OpKind, and the reader gates on its own
    // kind argument, so both calls must be given the same kind.
    if (kind == kLetters) {
        if (Labels) {
            Labels->SaveToStream(stream);
        } else {
            // The letters page makes the label when it is first shown; an
            // operation saved before (or read from an old document) has none.
            TEtichetta empty(true);
            empty.Labels().clear();
            empty.SaveToStream(stream);
        }
    }

    WriteSingle(stream, static_cast<float>(RetractZ));
    // These reserved bytes are matched by the Skip on load.
    WriteZeros(stream, kReservedTail);
    SaveTransformToStream(stream);
}

// Fields are assigned as they are read, so a failure partway leaves the object partly overwritten.
bool TParametriOperazione::LoadFromStream(TStream& stream, std::string_view version, int kind)
{
    try {
        if (!ToolData)
            throw ECADFileNotValid(kInvalidStream); // kind 10 has no tool record to read
        ToolData->LoadFromStream(stream, true);

        CompSide = ReadInt32(stream);
        CompOffset = ReadDouble(stream);
        LayerPriority = ReadUInt8(stream);

        // Signatures compare as plain strings, so this holds for "QV-001" and every later
        // signature; older records lack leads and tabs, and those fields keep their current
        // values.
        const bool fromQV001 = !SignatureLess(version, "QV-001");
        if (fromQV001) {
            LeadInKind = ReadInt32(stream);
            LeadInLength = ReadDouble(stream);
            LeadOutKind = ReadInt32(stream);
            LeadOutLength = ReadDouble(stream);
            LeadAtMidSegment = ReadUInt8(stream);
            MakeTabs = ReadUInt8(stream);
            // Only "QV-001" and "QV-002" records carry the 10 obsolete bytes between the leads and
            // the tabs.
            if (SignatureLess(version, "QV-003"))
                Skip(stream, kObsoleteLeadBytes);
            Tabs.LoadFromStream(stream, version);
        }

        ZRapid = ReadDouble(stream);
        ZTop = ReadDouble(stream);
        ZDepth = ReadDouble(stream);
        ZStep = ReadDouble(stream);
        StockXY = ReadDouble(stream);
        RoughCount = ReadInt32(stream);
        RoughSize = ReadDouble(stream);
        FinishCount = ReadInt32(stream);
        FinishSize = ReadDouble(stream);
        // The generators add the two counts: beyond what the pages take
        // they would be no count of passes anyone asked for.
        for (int32_t count : {RoughCount, FinishCount})
            if (count < 0 || count > kMaxSidePasses)
                throw ECADFileNotValid(kInvalidStream);
        PassCount = ReadInt32(stream);
        PassDepth = ReadDouble(stream);
        HasRemainder = ReadInt32(stream);
        RemainderDepth = ReadDouble(stream);
        DepthOrder = ReadUInt8(stream);
        OffsetMethod = ReadUInt8(stream);
        StepOverPercent = ReadDouble(stream);
        SpiralInOut = ReadUInt8(stream);
        Angle = ReadDouble(stream);
        PocketType = ReadInt32(stream);
        CycleType = ReadInt32(stream);

        ArcMask = ReadUInt8(stream);
        Skip(stream, kArcMaskPadding);
        ArcMaskDiameter = ReadDouble(stream);
        ArcMaskTolerance = ReadDouble(stream);

        CutRules = ReadInt16(stream);
        PocketEntry = ReadInt32(stream);
        // These bytes are present in older records too and are read to keep the position, then
        // replaced by 0.
        if (!fromQV001) {
            CutRules = 0;
            PocketEntry = 0;
        }

        // Bit 7 is not copied into a member; it becomes the return value.
        const uint16_t flags = ReadUInt16(stream);
        KeepToolDown = (flags & kFlagKeepToolDown) != 0;
        RoughPass3D = (flags & kFlagRoughPass3D) != 0;
        LatheEntryOn = (flags & kFlagLatheEntryOn) != 0;
        LatheExitOn = (flags & kFlagLatheExitOn) != 0;
        LatheHomeOn = (flags & kFlagLatheHomeOn) != 0;
        EmitG41G42 = (flags & kFlagEmitG41G42) != 0;
        FinishFace = (flags & kFlagFinishFace) != 0;
        RetractOn = (flags & kFlagRetractOn) != 0;

        MarginX = ReadDouble(stream);
        MarginY = ReadDouble(stream);
        ZBottom = ReadDouble(stream);
        Resolution = ReadDouble(stream);

        // This float copy overwrites LatheHome directly, independent of the home point held in
        // LeadInLength and LeadOutLength.
        LatheHome.X = ReadSingle(stream);
        LatheHome.Z = ReadSingle(stream);

        // OpKind changes only once everything before it has been read without failing.
        OpKind = static_cast<uint8_t>(kind);
        if (kind == kLetters)
            Labels = std::make_unique<TEtichetta>(stream, version);

        // The single is read in every version to keep the position; before "QV-3.6" it is
        // discarded.
        const float retract = ReadSingle(stream);
        if (SignatureLess(version, "QV-3.6")) {
            RetractOn = false;
            RetractZ = ZRapid;
        } else {
            RetractZ = retract;
        }

        Skip(stream, kReservedTail);
        // SignatureGreater excludes "QV-003" itself, so records of that version and older have no
        // transform section, and XformOn keeps its current value.
        if (SignatureGreater(version, "QV-003"))
            LoadTransformFromStream(stream);
        return (flags & kFlagSwitchedOff) != 0;
    } catch (const std::exception&) {
        // Every std::exception, including the ones thrown above with the same message, becomes one
        // ECADFileNotValid; exceptions not derived from std::exception pass through unchanged.
        throw ECADFileNotValid(kInvalidStream);
    }
}
