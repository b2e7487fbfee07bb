/*
 * Keeps an ordered list of tool records of one kind and, when a list view and a tool page are
 * attached, keeps them in step. A library file is just library-form records one after another.
 * Reading collects and checks every record before any of them replaces the current ones, and
 * records whose numbers no tool can have are refused. Loading, taking or saving a file sets its
 * name on the page and in the settings slot of the library kind. The mill subclass shows or hides
 * the page's size fields by tool type.
 */
#include "cam/tools/LibreriaUtBase.h"

#include "cam/tools/ToolPage.h"
#include "core/settings/AppConfig.h"
#include "core/model/CADSysException.h"
#include "core/settings/Language.h"
#include "core/settings/NumberText.h"
#include "core/file/Stream.h"
#include "core/model/UserNotifier.h"
#include "platform/IniFile.h"
#include "platform/RegularFile.h"

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <system_error>

namespace {

// Beyond these no tool goes, in either unit: a library record holding more
// is damage, not a tool. Lengths and feeds are given in millimetres and
// converted to the drawing's unit where they are compared.
constexpr double kMostToolSizeMm = 10000;          // diameters, lengths, radii
constexpr double kMostFeedMmPerMin = 1000000;      // 1 km a minute
constexpr double kMostSpeed = 1000000;             // spindle rpm, laser power
constexpr double kMostAngleDeg = 360;
constexpr double kMostLaserSetting = 1000000;      // dwell times, gas value and delay

// Bounds are inclusive. The isfinite test rejects NaN and the infinities outright instead of
// relying on how they compare.
bool Within(double value, double least, double most)
{
    return std::isfinite(value) && value >= least && value <= most;
}

// Each value must lie in the symmetric range from -most to most, so these fields may be negative.
bool AllWithin(std::initializer_list<double> values, double most)
{
    for (const double value : values)
        if (!Within(value, -most, most))
            return false;
    return true;
}

// Whether a record read from a library file holds numbers a tool can have:
// finite, sizes and feeds within reach of a machine, no negative diameter,
// feed or speed, and the tool type and spindle choice among those its page
// offers (-1: none chosen).
bool IsUsableLibraryRecord(const TDatiUtBase& r)
{
    // The limits are converted with the unit AppConfig holds at reading time, so the same file is
    // checked against different numbers in millimetre and inch settings.
    const double size = AppConfig().FromMm(kMostToolSizeMm);
    const double feed = AppConfig().FromMm(kMostFeedMmPerMin);
    const bool common = Within(r.Feed, 0, feed) && Within(r.Diameter, 0, size);
    // Integer fields are compared as doubles, so a mill ToolType of 6 fails while -1 passes.
    switch (r.Kind()) {
    case EToolKind::Mill:
        return common && Within(r.PlungeFeed, 0, feed) && Within(r.SpindleSpeed, 0, kMostSpeed) &&
               Within(r.ToolType, -1, kToolUndefined) && Within(r.SpindleChoice, -1, 2) &&
               AllWithin({r.CornerRadius, r.TipDiameter, r.PassZ, r.ToolLength}, size) &&
               AllWithin({r.ToolAngle}, kMostAngleDeg);
    case EToolKind::Lathe:
        return common && Within(r.SpindleSpeed, 0, kMostSpeed) && Within(r.ToolType, -1, 1) &&
               Within(r.SpindleChoice, -1, 4) && AllWithin({r.CornerRadius, r.EdgeLength2}, size) &&
               AllWithin({r.ToolAngle, r.EdgeAngle1}, kMostAngleDeg);
    case EToolKind::Laser:
        return common && Within(r.PlungeFeed, 0, feed) && Within(r.SpindleSpeed, 0, kMostSpeed) &&
               Within(r.SpindleChoice, 0, kMostSpeed) && Within(r.GasOn, 0, 1) &&
               AllWithin({r.Dwell1, r.Dwell2, r.GasValue, r.GasDelay}, kMostLaserSetting);
    }
    // Reached only for a Kind value outside the three cases, which counts as unusable.
    return false;
}

} // namespace

void TLibreriaUtBase::Clear()
{
    // The list view is emptied together with the records, so its item indexes keep matching.
    m_Records.clear();
    if (m_ListView)
        m_ListView->Clear();
}

void TLibreriaUtBase::Delete(int index)
{
    // An index out of range is ignored.
    if (index < 0 || index >= Count())
        return;
    m_Records.erase(m_Records.begin() + index);
    if (m_ListView)
        m_ListView->DeleteItem(index);
}

void TLibreriaUtBase::AddRecord(std::unique_ptr<TDatiUtBase> record)
{
    // A null record or one of another kind throws before anything changes. The list item is built
    // before the move, while record still owns the object.
    if (!record || record->Kind() != Kind())
        throw std::invalid_argument("TLibreriaUtBase.AddRecord: record of another kind");
    if (m_ListView)
        m_ListView->AddItem(ItemCaption(*record), ItemImage(*record));
    m_Records.push_back(std::move(record));
}

void TLibreriaUtBase::MoveRecord(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    std::unique_ptr<TDatiUtBase> record = std::move(m_Records[static_cast<size_t>(from)]);
    m_Records.erase(m_Records.begin() + from);
    // After the erase, indexes past from shift down by one. With records A, B, C, moving 0 to 2
    // erases A and inserts it at 1, giving B, A, C.
    m_Records.insert(m_Records.begin() + (from < to ? to - 1 : to), std::move(record));
}

void TLibreriaUtBase::SelectRecordOf(const TDatiUtBase& tool)
{
    if (!m_ListView)
        return;
    const std::string caption = ItemCaption(tool);
    for (int i = 0; i < Count(); ++i) {
        const TDatiUtBase& record = Record(i);
        // The first record with the same type and caption wins. Records with the same name and
        // size cannot be told apart; with no match the selection is cleared with -1.
        if (record.ToolType == tool.ToolType && ItemCaption(record) == caption) {
            m_ListView->SelectItem(i);
            return;
        }
    }
    m_ListView->SelectItem(-1);
}

void TLibreriaUtBase::TypeChanged(int /*toolType*/) {}

std::string TLibreriaUtBase::SizeWord() const
{
    // The lathe library overrides this with its own word; mill and laser libraries share this one.
    return LangText(LangKeys::String::MillToolSize);
}

std::string TLibreriaUtBase::ItemCaption(const TDatiUtBase& record) const
{
    return record.ToolName + CaptionOpen() + SizeWord() + " " + FormatToolSize(record.Diameter) + ")";
}

bool TLibreriaUtBase::NewFromPage()
{
    std::unique_ptr<TDatiUtBase> record = NewRecord();
    // When the page does not parse, nothing is added. With no page, the new record is added with
    // all fields zero.
    if (m_Page && !record->FromPage(*m_Page))
        return false;
    AddRecord(std::move(record));
    return true;
}

std::vector<std::unique_ptr<TDatiUtBase>> TLibreriaUtBase::ReadRecords(TStream& stream) const
{
    std::vector<std::unique_ptr<TDatiUtBase>> records;
    // Records have no count or header, so reading stops only at the end of the stream. A record
    // cut short throws from LoadFromStream, and a record failing the check throws naming its
    // 1-based position, e.g. "record 3".
    while (stream.Position() < stream.Size()) {
        std::unique_ptr<TDatiUtBase> record = NewRecord();
        record->LoadFromStream(stream, false);
        if (!IsUsableLibraryRecord(*record))
            throw ECADFileNotValid("TLibreriaUtBase.LoadFromStream: record " + std::to_string(records.size() + 1) +
                                   " holds no tool.");
        records.push_back(std::move(record));
    }
    return records;
}

void TLibreriaUtBase::LoadFromStream(TStream& stream)
{
    // Records are appended after any already present. If reading throws, nothing is appended
    // because ReadRecords returns only complete lists.
    for (std::unique_ptr<TDatiUtBase>& record : ReadRecords(stream))
        AddRecord(std::move(record));
}

void TLibreriaUtBase::SaveToStream(TStream& stream) const
{
    // Each record goes out in library form with nothing between records, matching what ReadRecords
    // expects.
    for (const std::unique_ptr<TDatiUtBase>& record : m_Records)
        record->SaveToStream(stream, false);
}

bool TLibreriaUtBase::LoadFromFile(const std::string& fileName, TDatiUtBase* destination, bool assignFirst)
{
    // Said as it is: "could not be used" would leave the user guessing.
    if (const std::string refused = NotARegularFile(fileName); !refused.empty()) {
        UserNotifier().ShowMessage(EMessageKind::Warning, refused, LangText(LangKeys::String::ErrorCaption));
        return false;
    }
    // The whole file is read before anything of it is shown: a file that
    // turns out unusable leaves what was there.
    std::vector<std::unique_ptr<TDatiUtBase>> records;
    try {
        TFileStream file(fileName, TFileStream::TMode::OpenRead);
        records = ReadRecords(file);
    } catch (const std::exception&) {
        UserNotifier().ShowMessage(EMessageKind::Warning,
                                   fileName + " " + LangText(LangKeys::String::CouldNotBeUsed),
                                   LangText(LangKeys::String::ErrorCaption));
        return false;
    }
    // Only now, with every record read and checked, are the old records dropped.
    Clear();
    for (std::unique_ptr<TDatiUtBase>& record : records)
        AddRecord(std::move(record));
    if (Count() > 0) {
        if (m_Page) {
            m_Records.front()->ToPage(*m_Page);
            if (m_ListView && m_Page->IsShowing())
                m_ListView->SetFocus();
        }
        if (m_ListView)
            m_ListView->SelectItem(0);
        // The first record is copied into destination only when both it and this library are lathe
        // kinds, so the cast to TDatiUtTornio is valid.
        if (assignFirst && destination && destination->Kind() == EToolKind::Lathe && Kind() == EToolKind::Lathe)
            static_cast<TDatiUtTornio*>(destination)->Assign(static_cast<const TDatiUtTornio&>(*m_Records.front()));
    }
    // The name is set even when the file held no records.
    SetLibraryName(fileName);
    return true;
}

bool TLibreriaUtBase::TakeFile(const std::string& fileName)
{
    // On failure the library is emptied and still takes the file's name, so the page label and the
    // setting point at it either way.
    if (LoadFromFile(fileName))
        return true;
    Clear();
    SetLibraryName(fileName);
    return false;
}

void TLibreriaUtBase::SaveToFile(const std::string& fileName)
{
    TMemoryStream bytes;
    // The whole library is serialised in memory first. A write error throws before the name is
    // set, so the setting keeps its old file.
    SaveToStream(bytes);
    const std::vector<uint8_t>& data = bytes.Data();
    const std::string error =
        WriteFileAtomically(fileName, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    if (!error.empty())
        throw EStreamWriteError(error);
    SetLibraryName(fileName);
}

void TLibreriaUtBase::SetLibraryName(const std::string& fileName)
{
    if (m_Page)
        m_Page->SetText(NameLabel(), fileName);
    // StoreNameSetting is the per-kind hook that records the name in AppConfig.
    StoreNameSetting(fileName);
}

// --- Mill -------------------------------------------------------------------

void TFresaLib::TypeChanged(int toolType)
{
    // Without a page this does nothing; a type not listed below leaves the fields as they are.
    if (!m_Page)
        return;
    TToolPage& page = *m_Page;
    auto show = [&page](const char* field, const char* label, bool visible) {
        page.SetVisible(field, visible);
        page.SetVisible(label, visible);
    };
    switch (toolType) {
    case kToolToro:
        show("txtC_Raggio", "lblC_Raggio", true);
        page.SetEnabled("txtC_Raggio", true);
        page.SetEnabled("lblC_Raggio", true);
        show("txtAngolo", "lblAngolo", false);
        show("txtDiamFlat", "lblDiamFlat", false);
        break;
    // The shown radius is derived from the page's diameter text, not from the record: "6" gives 3,
    // and unparsable text gives 0.
    case kToolSferico: {
        // A ball's corner radius is half its diameter; the field shows it
        // and cannot be edited.
        const std::optional<double> diameter = ParseDecimal(page.Text("txtDiametro"));
        page.SetText("txtC_Raggio", FormatCoordSpaced(diameter.value_or(0) / 2));
        show("txtC_Raggio", "lblC_Raggio", true);
        page.SetEnabled("txtC_Raggio", false);
        show("txtAngolo", "lblAngolo", false);
        show("txtDiamFlat", "lblDiamFlat", false);
        break;
    }
    case kToolConico:
        show("txtC_Raggio", "lblC_Raggio", false);
        show("txtAngolo", "lblAngolo", true);
        show("txtDiamFlat", "lblDiamFlat", true);
        break;
    case kToolFlat:
    case kToolPunta:
        show("txtC_Raggio", "lblC_Raggio", false);
        show("txtAngolo", "lblAngolo", false);
        show("txtDiamFlat", "lblDiamFlat", false);
        break;
    default:
        break;
    }
}

void TFresaLib::StoreNameSetting(const std::string& fileName) const
{
    AppConfig().ToolsLib = fileName;
}

// --- Lathe ------------------------------------------------------------------

bool TTornioLib::NewFromPage()
{
    // Starting from the operation's tool brings along the insert geometry the page does not edit.
    // FromPage then overwrites only the page fields.
    auto record = std::make_unique<TDatiUtTornio>();
    if (m_OperationTool)
        record->Assign(*m_OperationTool);
    if (m_Page && !record->FromPage(*m_Page))
        return false;
    AddRecord(std::move(record));
    return true;
}

std::string TTornioLib::SizeWord() const
{
    return LangText(LangKeys::String::LatheToolSize);
}

void TTornioLib::StoreNameSetting(const std::string& fileName) const
{
    AppConfig().LatheLib = fileName;
}

// --- Laser ------------------------------------------------------------------

void TLaserLib::StoreNameSetting(const std::string& fileName) const
{
    AppConfig().LaserLib = fileName;
}

// A setting naming an existing regular file is used as it is. Otherwise its last part after either
// slash is joined to the tools folder: "lib\\a.tlb" with folder "tools" gives "tools/a.tlb". An
// empty setting gives just the folder with a slash.
std::string SelectLibraryFile(const std::string& settingName, const std::string& toolsFolder)
{
    std::error_code ec;
    if (!settingName.empty() && std::filesystem::is_regular_file(settingName, ec))
        return settingName;
    // The name may come from a settings file written on Windows.
    const size_t slash = settingName.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? settingName : settingName.substr(slash + 1);
    std::string folder = toolsFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + name;
}
