/*
 * Stores, loads and edits the three kinds of tool record: milling cutter, lathe insert and laser
 * setting. Each kind writes its own fixed sequence of fields, and its loader reads the same
 * sequence back inside LoadGuarded, so a stream that ends early becomes one load error. ToPage
 * copies a record's fields into named controls of the tool page. FromPage parses them into a copy
 * through TPageReader and commits the copy only when every number converts. NewToolRecordForKind
 * picks the record class for an operation kind.
 */
#include "cam/tools/DatiUtBase.h"

#include "cam/tools/ToolPage.h"
#include "cam/tools/ToolSolid.h"
#include "core/model/CADSysException.h"
#include "core/settings/Language.h"
#include "core/settings/NumberText.h"
#include "core/file/Stream.h"
#include "core/model/UserNotifier.h"

#include <algorithm>
#include <array>
#include <optional>

namespace {

// Sizes of the zero-filled tails after each record. They are written as zeros and skipped on
// reading; a mill record has its tail only in document form.
constexpr size_t kMillReserved = 80;
constexpr size_t kLatheReserved = 80;
constexpr size_t kLaserReserved = 52;

// Keeps the first kToolNameMax characters; shorter names pass unchanged, so a 60-character name
// comes back as its first 50.
std::string CutName(std::string name)
{
    if (name.size() > kToolNameMax)
        name.resize(kToolNameMax);
    return name;
}

// Writes from one shared all-zero buffer; a count above its 80 bytes writes just 80.
void WriteZeros(TStream& s, size_t count)
{
    static const std::array<uint8_t, 80> zeros{};
    s.Write(zeros.data(), std::min(count, zeros.size()));
}

// The tail bytes are read into a scratch buffer and dropped unchecked, so whatever a file holds
// there is accepted.
void SkipReserved(TStream& s, size_t count)
{
    std::array<uint8_t, 80> skipped{};
    s.ReadBuffer(skipped.data(), std::min(count, skipped.size()));
}

// The 51-byte name of the mill library form: a length byte, then 50
// characters. A length byte above 50 (a damaged file) is taken as 50, so the
// name never reaches into the next field.
std::string ReadShortName(TStream& s)
{
    // The 50 character bytes are read whatever the length byte says, so the next field starts at
    // the same offset; length 5 followed by "Flat1" and 45 padding bytes gives "Flat1".
    const uint8_t length = ReadUInt8(s);
    std::string chars = ReadFixedString(s, kToolNameMax);
    chars.resize(std::min<size_t>(length, kToolNameMax));
    return chars;
}

// Cutting first keeps the length byte at 50 or less and equal to the characters written; the field
// always takes 51 bytes.
void WriteShortName(TStream& s, const std::string& name)
{
    const std::string cut = CutName(name);
    WriteUInt8(s, static_cast<uint8_t>(cut.size()));
    WriteFixedString(s, cut, kToolNameMax);
}

// Runs a record reader and turns a stream that ends inside the record into
// the record's load error.
template <typename F>
void LoadGuarded(const char* className, F&& read)
{
    // Only EStreamReadError is converted; other exceptions pass through unchanged. Fields the
    // reader assigned before the stream ran out have already changed in the record.
    try {
        read();
    } catch (const EStreamReadError&) {
        throw ECADFileNotValid(std::string(className) + ".LoadFromStream: Invalid stream.");
    }
}

// Reads a page into a copy of the record; the record takes the copy only
// when every number converted, so a bad field never leaves it half changed.
class TPageReader {
public:
    // Holds a reference to the page, so the reader must not outlive it; m_Ok starts true and only
    // turns false.
    explicit TPageReader(const TToolPage& page) : m_Page(page) {}
    bool Ok() const { return m_Ok; }

    // A failed parse leaves the field as it was and clears m_Ok. Reading continues, so several bad
    // fields still yield one message.
    void Int(std::string_view control, int32_t& field)
    {
        if (const std::optional<int32_t> v = ParseInteger(m_Page.Text(control)))
            field = *v;
        else
            m_Ok = false;
    }
    void Double(std::string_view control, double& field)
    {
        if (const std::optional<double> v = ParseDecimal(m_Page.Text(control)))
            field = *v;
        else
            m_Ok = false;
    }
    // Parses as double and narrows to float. On failure v stays 0 and the field becomes 0, which
    // is harmless because it belongs to the copy that FromPage then drops.
    void Single(std::string_view control, float& field)
    {
        double v = 0;
        Double(control, v);
        field = static_cast<float>(v);
    }

private:
    const TToolPage& m_Page;
    bool m_Ok = true;
};

// Returns false so a FromPage can end with return ReportBadNumber();.
bool ReportBadNumber()
{
    UserNotifier().ShowMessage(EMessageKind::Warning, LangText(LangKeys::String::ToolBadNumber),
                               LangText(LangKeys::String::ErrorCaption));
    return false;
}

// Whole numbers go to the page as plain decimal text, unlike the formatted coordinates and sizes.
std::string IntText(int32_t v) { return std::to_string(v); }

} // namespace

// The base destructor is virtual, so this runs for every kind of record and unregisters it from
// ToolSceneObjects.
TDatiUtBase::~TDatiUtBase() { ToolSceneObjects().Forget(*this); }

// --- Mill -------------------------------------------------------------------

std::string MillToolTypeName(int32_t type)
{
    // A negative type or one at or past the six names falls back to its number, e.g. 7 gives "7".
    if (type >= 0 && type < static_cast<int32_t>(std::size(kMillToolTypeNames)))
        return kMillToolTypeNames[type];
    return std::to_string(type);
}

// The field order here is the stored layout, and LoadFromStream must read the same order. In
// library form it adds up to 124 bytes: 12 of ints, 16 of feeds, 1 coolant, 51 name, 4 type, 32 of
// sizes, 8 of floats. Document form puts a length-prefixed name in place of the 51 bytes and
// appends 80 zeros.
void TDatiUtFresa::SaveToStream(TStream& s, bool documentForm) const
{
    WriteInt32(s, ToolNumber);
    WriteInt32(s, SpindleSpeed);
    WriteInt32(s, SpindleChoice);
    WriteDouble(s, Feed);
    WriteDouble(s, PlungeFeed);
    WriteUInt8(s, Coolant ? 1 : 0);
    if (documentForm)
        WriteStreamEx(s, CutName(ToolName));
    else
        WriteShortName(s, ToolName);
    WriteInt32(s, ToolType);
    WriteDouble(s, Diameter);
    WriteDouble(s, CornerRadius);
    WriteDouble(s, ToolAngle);
    WriteDouble(s, TipDiameter);
    WriteSingle(s, PassZ);
    WriteSingle(s, ToolLength);
    if (documentForm)
        WriteZeros(s, kMillReserved);
}

void TDatiUtFresa::LoadFromStream(TStream& s, bool documentForm)
{
    LoadGuarded("TDatiUtFresa", [&] {
        ToolNumber = ReadInt32(s);
        SpindleSpeed = ReadInt32(s);
        SpindleChoice = ReadInt32(s);
        Feed = ReadDouble(s);
        PlungeFeed = ReadDouble(s);
        Coolant = ReadUInt8(s) != 0;
        // A document-form name is cut after reading, so a longer stored string still ends up
        // within 50 characters.
        ToolName = documentForm ? CutName(ReadStreamEx(s)) : ReadShortName(s);
        ToolType = ReadInt32(s);
        Diameter = ReadDouble(s);
        CornerRadius = ReadDouble(s);
        ToolAngle = ReadDouble(s);
        TipDiameter = ReadDouble(s);
        PassZ = ReadSingle(s);
        ToolLength = ReadSingle(s);
        if (documentForm)
            SkipReserved(s, kMillReserved);
    });
}

void TDatiUtFresa::ToPage(TToolPage& page) const
{
    page.SetText("sedToolNum", IntText(ToolNumber));
    page.SetText("txtGiri", IntText(SpindleSpeed));
    page.SetItemIndex("cboSpindle", SpindleChoice);
    page.SetText("txtFeedrate", FormatCoord(Feed));
    page.SetText("txtPlungeRate", FormatCoord(PlungeFeed));
    page.SetChecked("chkCoolant", Coolant);
    page.SetText("txtUtName", ToolName);
    page.SetItemIndex("cboToolType", ToolType);
    // ToolTypeChanged comes right after the type index and before the size fields are filled. The
    // sizes shown are therefore the record's own, not anything the type change may write into
    // them.
    page.ToolTypeChanged();
    page.SetText("txtDiametro", FormatToolSize(Diameter));
    page.SetText("txtC_Raggio", FormatCoord(CornerRadius));
    page.SetText("txtAngolo", FormatCoord(ToolAngle));
    page.SetText("txtDiamFlat", FormatToolSize(TipDiameter));
    page.SetText("txtTLength", FormatCoord(ToolLength));
    page.SetText("txtPassZ", FormatCoord(PassZ));
}

// Works on a copy, so a failed parse changes nothing. Combo indexes, the checkbox and the name
// cannot fail and are taken directly; the name is cut to 50.
bool TDatiUtFresa::FromPage(const TToolPage& page)
{
    TDatiUtFresa next(*this);
    TPageReader r(page);
    r.Int("sedToolNum", next.ToolNumber);
    r.Int("txtGiri", next.SpindleSpeed);
    next.SpindleChoice = page.ItemIndex("cboSpindle");
    r.Double("txtFeedrate", next.Feed);
    r.Double("txtPlungeRate", next.PlungeFeed);
    next.Coolant = page.Checked("chkCoolant");
    next.ToolName = CutName(page.Text("txtUtName"));
    next.ToolType = page.ItemIndex("cboToolType");
    r.Double("txtDiametro", next.Diameter);
    r.Double("txtC_Raggio", next.CornerRadius);
    r.Double("txtAngolo", next.ToolAngle);
    r.Double("txtDiamFlat", next.TipDiameter);
    r.Single("txtTLength", next.ToolLength);
    r.Single("txtPassZ", next.PassZ);
    if (!r.Ok())
        return ReportBadNumber();
    *this = next;
    return true;
}

// --- Lathe ------------------------------------------------------------------

void TDatiUtTornio::SaveToStream(TStream& s, bool /*documentForm*/) const
{
    // One layout for documents and lathe libraries. CornerRadius and ToolAngle are kept as doubles
    // but stored as float, so a value like 0.1 does not come back exactly. With a 15-character
    // name such as "Rhombic 80 R0.4", the record is 137 + 15 = 152 bytes.
    WriteInt32(s, ToolNumber);
    WriteInt32(s, SpindleSpeed);
    WriteInt32(s, SpindleChoice);
    WriteDouble(s, Feed);
    WriteInt32(s, LatheFlags);
    WriteUInt8(s, Coolant ? 1 : 0);
    WriteStreamEx(s, CutName(ToolName));
    WriteInt32(s, ToolType);
    WriteDouble(s, Diameter);
    WriteSingle(s, static_cast<float>(CornerRadius));
    WriteSingle(s, EdgeLength2);
    WriteSingle(s, static_cast<float>(ToolAngle));
    WriteSingle(s, EdgeAngle1);
    WriteZeros(s, kLatheReserved);
}

// documentForm is ignored; both forms share the layout written above, including the 80 tail bytes.
void TDatiUtTornio::LoadFromStream(TStream& s, bool /*documentForm*/)
{
    LoadGuarded("TDatiUtTornio", [&] {
        ToolNumber = ReadInt32(s);
        SpindleSpeed = ReadInt32(s);
        SpindleChoice = ReadInt32(s);
        Feed = ReadDouble(s);
        LatheFlags = ReadInt32(s);
        Coolant = ReadUInt8(s) != 0;
        ToolName = CutName(ReadStreamEx(s));
        ToolType = ReadInt32(s);
        Diameter = ReadDouble(s);
        CornerRadius = ReadSingle(s);
        EdgeLength2 = ReadSingle(s);
        ToolAngle = ReadSingle(s);
        EdgeAngle1 = ReadSingle(s);
        SkipReserved(s, kLatheReserved);
    });
}

// The base assignment copies every field, geometry included. The self check skips the copy when
// other is this record.
void TDatiUtTornio::Assign(const TDatiUtTornio& other)
{
    if (this != &other)
        TDatiUtBase::operator=(other);
}

// Only insert types 0 and 1 have a name; any other type leaves that line's value empty. The title
// is followed by a blank line, and each later line is "label value".
std::string TDatiUtTornio::GeometryDescription() const
{
    using namespace LangKeys;
    const std::string crlf = "\r\n";
    std::string insertType;
    if (ToolType == 0)
        insertType = LangText(String::LatheInsertType0);
    else if (ToolType == 1)
        insertType = LangText(String::LatheInsertType1);
    const bool variant = (LatheFlags & kLatheGeometryVariant) != 0;
    return LangText(String::LatheGeoTitle) + crlf + crlf + LangText(String::LatheGeoName) + " " + ToolName + crlf +
           LangText(String::LatheGeoType) + " " + insertType + crlf + LangText(String::LatheGeoRadius) + " " +
           FormatToolSize(Diameter) + crlf + LangText(String::LatheGeoVariant) + " " +
           LangText(variant ? String::LatheVariantOn : String::LatheVariantOff);
}

void TDatiUtTornio::ToPage(TToolPage& page) const
{
    page.SetText("sedLatheToolNum", IntText(ToolNumber));
    page.SetText("txtLatheGiri", IntText(SpindleSpeed));
    page.SetItemIndex("cboLatheSpindle", SpindleChoice);
    page.SetText("txtLatheFeedrate", FormatCoord(Feed));
    // Bit 0 drives the two radio buttons as a pair, so exactly one of them is checked.
    const bool perMinute = (LatheFlags & kLatheFeedPerMinute) != 0;
    page.SetChecked("rbtLatheUMin", perMinute);
    page.SetChecked("rbtLatheURev", !perMinute);
    page.SetChecked("chkLCoolant", Coolant);
    ShowOnButton(page);
}

void TDatiUtTornio::ShowOnButton(TToolPage& page) const
{
    page.SetText("sbtToolGeo", GeometryDescription());
    // Picture 1 marks the geometry variant and picture 0 the plain geometry, following bit 1.
    page.SetImageIndex("sbtToolGeo", (LatheFlags & kLatheGeometryVariant) != 0 ? 1 : 0);
}

bool TDatiUtTornio::FromPage(const TToolPage& page)
{
    TDatiUtTornio next(*this);
    TPageReader r(page);
    r.Int("sedLatheToolNum", next.ToolNumber);
    r.Int("txtLatheGiri", next.SpindleSpeed);
    next.SpindleChoice = page.ItemIndex("cboLatheSpindle");
    r.Double("txtLatheFeedrate", next.Feed);
    // Only bit 0 is rewritten; the variant bit and any other bits keep their values from the copy.
    if (page.Checked("rbtLatheUMin"))
        next.LatheFlags |= kLatheFeedPerMinute;
    else
        next.LatheFlags &= ~kLatheFeedPerMinute;
    next.Coolant = page.Checked("chkLCoolant");
    if (!r.Ok())
        return ReportBadNumber();
    *this = next;
    return true;
}

// --- Laser ------------------------------------------------------------------

void TDatiLaser::SaveToStream(TStream& s, bool /*documentForm*/) const
{
    // Laser layout, with power kept in the spindle fields. It ends in 52 zero bytes and has no
    // tool number or type.
    WriteDouble(s, Feed);
    WriteSingle(s, Dwell1);
    WriteSingle(s, Dwell2);
    WriteStreamEx(s, CutName(ToolName));
    WriteDouble(s, Diameter);
    WriteInt32(s, SpindleSpeed);
    WriteInt32(s, SpindleChoice);
    WriteDouble(s, PlungeFeed);
    // GasOn is stored as a whole int32, and FromPage keeps it at 0 or 1.
    WriteInt32(s, GasOn);
    WriteSingle(s, GasValue);
    WriteSingle(s, GasDelay);
    WriteZeros(s, kLaserReserved);
}

void TDatiLaser::LoadFromStream(TStream& s, bool /*documentForm*/)
{
    LoadGuarded("TDatiLaser", [&] {
        Feed = ReadDouble(s);
        Dwell1 = ReadSingle(s);
        Dwell2 = ReadSingle(s);
        ToolName = CutName(ReadStreamEx(s));
        Diameter = ReadDouble(s);
        SpindleSpeed = ReadInt32(s);
        SpindleChoice = ReadInt32(s);
        PlungeFeed = ReadDouble(s);
        GasOn = ReadInt32(s);
        GasValue = ReadSingle(s);
        GasDelay = ReadSingle(s);
        SkipReserved(s, kLaserReserved);
    });
}

void TDatiLaser::ToPage(TToolPage& page) const
{
    page.SetText("txtLasFeedrate", FormatCoord(Feed));
    page.SetText("txtLasFeedrate2", FormatCoord(PlungeFeed));
    page.SetText("txtLasDwell1", FormatCoord(Dwell1));
    page.SetText("txtLasDwell2", FormatCoord(Dwell2));
    page.SetText("txtLasName", ToolName);
    page.SetText("txtLasDiametro", FormatToolSize(Diameter));
    page.SetText("txtLasPower", IntText(SpindleSpeed));
    // Both powers are shown as plain integers, since the laser page has no spindle combo.
    page.SetText("txtLasPowerMin", IntText(SpindleChoice));
    page.SetChecked("chkLaserGas", GasOn != 0);
    page.SetText("txtLasGasValue", FormatCoord(GasValue));
    page.SetText("txtLasGasDelay", FormatCoord(GasDelay));
}

bool TDatiLaser::FromPage(const TToolPage& page)
{
    TDatiLaser next(*this);
    TPageReader r(page);
    r.Double("txtLasFeedrate", next.Feed);
    r.Double("txtLasFeedrate2", next.PlungeFeed);
    r.Single("txtLasDwell1", next.Dwell1);
    r.Single("txtLasDwell2", next.Dwell2);
    next.ToolName = CutName(page.Text("txtLasName"));
    r.Double("txtLasDiametro", next.Diameter);
    r.Int("txtLasPower", next.SpindleSpeed);
    r.Int("txtLasPowerMin", next.SpindleChoice);
    // The checkbox is stored as 1 or 0, so a loaded record with some other nonzero value becomes 1
    // after a page round trip.
    next.GasOn = page.Checked("chkLaserGas") ? 1 : 0;
    r.Single("txtLasGasValue", next.GasValue);
    r.Single("txtLasGasDelay", next.GasDelay);
    if (!r.Ok())
        return ReportBadNumber();
    *this = next;
    return true;
}

std::unique_ptr<TDatiUtBase> NewToolRecordForKind(int operationKind)
{
    // Kind 10 returns nullptr, so callers must check before using the result; unlisted kinds,
    // including negative ones, get a mill record.
    switch (operationKind) {
    case 7:
    case 11:
        return std::make_unique<TDatiUtTornio>();
    case 8:
    case 9:
    case 13:
        return std::make_unique<TDatiLaser>();
    case 10:
        return nullptr;
    default:
        return std::make_unique<TDatiUtFresa>();
    }
}
