/*
 * Holds the program's settings, read from an INI file and written back to it, and the choice of
 * which settings object the rest of the program sees. Loading sets the unit first, so every
 * default that follows comes from that unit's row of the defaults table. After that, read values
 * override the unit defaults, with out-of-range tolerances and curve-segment counts replaced.
 * Saving reopens the existing file and writes only this object's keys over it. Publishing binds
 * the geometry tolerances to this object's fields and records it in g_Published, which the
 * destructor and AppConfig() consult.
 */
#include "core/settings/AppConfig.h"

#include "core/geometry/Tolerance.h"
#include "platform/ConfigFolder.h"
#include "platform/IniFile.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>
#include <utility>

namespace {

// Row 0 is inch and row 1 is millimetres, with the fields in TUnitDefaults order; for example the
// millimetre row gives SystemTol 1e-4, ChainTol 2.5e-3 and unit word "mm".
const TUnitDefaults kUnitDefaults[2] = {
    {5e-6, 1e-4, 0.001, 4, 0.25, 100, 4, 5, "inch", "Mach2-3_inch"},
    {1e-4, 2.5e-3, 0.025, 100, 10, 2500, 3, 3, "mm", "Mach2-3_mm"},
};

const char* const kDefault = "Default";
const char* const kColor = "Color";
const char* const kToolbar = "Toolbar";

const uint32_t kBackGround = 0x808080;
const uint32_t kDefLayers = 0x00FF00;
const uint32_t kGrid = 0x800000;
const uint32_t kToolPathG0 = 0xFFFF;
const uint32_t kToolPathG1 = 0xFFFF00;
const uint32_t kToolPathG2 = 0x0000FF;
const uint32_t kChain = 0xFF0000;
const uint32_t kTool = 0x12143456;
const int32_t kDefaultMaxCurveSeg = 200;

// The object whose SystemTol, ChainTol and MaxCurveSeg are bound through BindTolerances, or null
// when none is bound.
TAppConfig* g_Published = nullptr;

// A tolerance below 0 would make every fuzzy comparison fail: such a value
// reads as the default, as an unreadable one does.
double ReadTolerance(const TIniFile& ini, const char* key, double def)
{
    const double v = ini.ReadFloat(kDefault, key, def);
    // A NaN also fails the comparison, so it reads as the default too.
    return v >= 0 ? v : def;
}

// The curve entities divide by this count and allocate per segment: at least
// 1, at most what the settings page allows.
int32_t ReadCurveSegments(const TIniFile& ini)
{
    const int v = ini.ReadInteger(kDefault, "MaxCurveSeg", kDefaultMaxCurveSeg);
    // Example: 0 or -5 give 200, 5000 gives kMaxCurveSegLimit (1000), and 350 stays 350.
    if (v < 1)
        return kDefaultMaxCurveSeg;
    return v > kMaxCurveSegLimit ? kMaxCurveSegLimit : v;
}

uint32_t ReadColor(const TIniFile& ini, const char* key, uint32_t def)
{
    return static_cast<uint32_t>(ini.ReadInteger(kColor, key, static_cast<int>(def)));
}

void WriteColor(TIniFile& ini, const char* key, uint32_t value)
{
    ini.WriteInteger(kColor, key, static_cast<int>(value));
}

} // namespace

const TUnitDefaults& UnitDefaults(bool millimetres)
{
    return kUnitDefaults[millimetres ? 1 : 0];
}

// Delegates to the tag constructor and only then binds, so the fields are loaded before the
// geometry code can read them.
TAppConfig::TAppConfig(std::string configFolder) : TAppConfig(std::move(configFolder), TUnpublished{})
{
    PublishTolerances();
}

TAppConfig::TAppConfig(std::string configFolder, TUnpublished) : m_ConfigFolder(std::move(configFolder))
{
    // With an empty folder both paths stay empty: Load then reads no file and Save reports "no
    // configuration folder".
    if (!m_ConfigFolder.empty()) {
        m_SettingsFileName = m_ConfigFolder + "/" + kSettingsFileName;
        m_ToolsFolder = m_ConfigFolder + "/tools/";
    }
    Load();
}

TAppConfig::~TAppConfig()
{
    // Only the object currently published unbinds, so destroying an older object leaves a newer
    // published one in force.
    if (g_Published == this) {
        BindTolerances(nullptr, nullptr, nullptr);
        g_Published = nullptr;
    }
}

void TAppConfig::Load()
{
    TIniFile ini;
    // Without a file name the INI object stays empty, so every read below returns its default.
    if (!m_SettingsFileName.empty())
        ini = TIniFile(m_SettingsFileName);

    // SetUnit overwrites the tolerances, the decimals, the unit word and MaxCurveSeg. It has to
    // come before the reads below, or it would replace the stored values with the unit defaults.
    // At this point no listener has been installed by the program yet.
    SetUnit(ini.ReadBool(kDefault, "Unit", true));
    const TUnitDefaults& u = UnitDefaults(Unit);
    // An empty folder leaves the default file paths empty instead of starting them with a bare
    // "/".
    const std::string folder = m_ConfigFolder.empty() ? std::string() : m_ConfigFolder + "/";

    ChainTol = ReadTolerance(ini, "ChainTol", u.ChainTol);
    SimulTol = ReadTolerance(ini, "SimulTol", u.SimulTol);
    SystemTol = ReadTolerance(ini, "SystemTol", u.SystemTol);
    MaxArcFit = ini.ReadFloat(kDefault, "MaxArcFit", u.MaxArcFit);
    MaxCurveSeg = ReadCurveSegments(ini);
    Language = ini.ReadString(kDefault, "Language", "english");
    CheckForUpdate = ini.ReadBool(kDefault, "CheckForUpdate", true);
    SGrid = ini.ReadBool(kDefault, "SGrid", true);
    GridOrigin = ini.ReadInteger(kDefault, "GridOrigin", 4);
    GridSizeX = ini.ReadFloat(kDefault, "GridSizeX", u.GridSize);
    GridSizeY = ini.ReadFloat(kDefault, "GridSizeY", u.GridSize);
    GridX = ini.ReadFloat(kDefault, "GridX", u.GridStep);
    GridY = ini.ReadFloat(kDefault, "GridY", u.GridStep);
    SAxis = ini.ReadBool(kDefault, "SAxis", true);
    SnapX = ini.ReadFloat(kDefault, "SnapX", u.GridStep);
    SnapY = ini.ReadFloat(kDefault, "SnapY", u.GridStep);
    m_Pst = ini.ReadString(kDefault, "Pst", u.Pst);
    UseExtEditor = ini.ReadBool(kDefault, "UseExtEditor", false);
    ExtEditor = ini.ReadString(kDefault, "ExtEditor", "Notepad.exe");
    // m_UnitWord was set by SetUnit above: in millimetres the default becomes "Tools_mm.tlb".
    ToolsLib = ini.ReadString(kDefault, "ToolsLib", "Tools_" + m_UnitWord + ".tlb");
    LaserLib = ini.ReadString(kDefault, "LaserLib", "Laser_" + m_UnitWord + ".llb");
    LatheLib = ini.ReadString(kDefault, "LatheLib", "Lathe_" + m_UnitWord + ".rlb");

    BackGround = ReadColor(ini, "BackGround", kBackGround);
    DefLayers = ReadColor(ini, "DefLayers", kDefLayers);
    Grid = ReadColor(ini, "Grid", kGrid);
    ToolPathG0 = ReadColor(ini, "ToolPathG0", kToolPathG0);
    ToolPathG1 = ReadColor(ini, "ToolPathG1", kToolPathG1);
    ToolPathG2 = ReadColor(ini, "ToolPathG2", kToolPathG2);
    Chain = ReadColor(ini, "Chain", kChain);
    ToolPathG0LW = ini.ReadInteger(kColor, "ToolPathG0LW", 1);
    ToolPathG1LW = ini.ReadInteger(kColor, "ToolPathG1LW", 2);
    ToolPathG2LW = ini.ReadInteger(kColor, "ToolPathG2LW", 2);
    ChainLW = ini.ReadInteger(kColor, "ChainLW", 2);
    SkinName = ini.ReadString(kColor, "SkinName", "Default");
    Tool = ReadColor(ini, "Tool", kTool);

    TbrImagesOnly = ini.ReadBool(kToolbar, "TbrImagesOnly", true);

    ShowInt = ini.ReadBool(kDefault, "ShowInt", true);
    FilePath_Geo = ini.ReadString(kDefault, "FilePath_Geo", folder.empty() ? "" : folder + "samples/");
    FilePath_Cnc = ini.ReadString(kDefault, "FilePath_Cnc", folder.empty() ? "" : folder + "gcode/");
    FilePath_T2Dxf = ini.ReadString(kDefault, "FilePath_T2Dxf", folder.empty() ? "" : folder + "gcode/");
    DxfPolyInLA = ini.ReadBool(kDefault, "DxfPolyInLA", false);
    Tlp2DXF = ini.ReadBool(kDefault, "Tlp2DXF", false);
    fWPL = ini.ReadInteger(kDefault, "fWPL", 10);
    fWPT = ini.ReadInteger(kDefault, "fWPT", 10);
    fWPW = ini.ReadInteger(kDefault, "fWPW", 821);
    fWPH = ini.ReadInteger(kDefault, "fWPH", 610);
    fWPMax = ini.ReadBool(kDefault, "fWPMax", false);
}

void TAppConfig::SetUnit(bool millimetres)
{
    const TUnitDefaults& u = UnitDefaults(millimetres);
    // Both the change test and the previous unit word are taken before the fields are overwritten,
    // because the unit listener needs the unit being left.
    const bool changed = Unit != millimetres;
    const std::string previousUnitWord = m_UnitWord;
    Unit = millimetres;
    SystemTol = u.SystemTol;
    ChainTol = u.ChainTol;
    SimulTol = u.SimulTol;
    MaxArcFit = u.MaxArcFit;
    m_CoordDecimals = u.CoordDecimals;
    m_ToolSizeDecimals = u.ToolSizeDecimals;
    m_UnitWord = u.UnitWord;
    // Grid and snap sizes are not touched here; only the curve segment count returns to its
    // default.
    MaxCurveSeg = kDefaultMaxCurveSeg;
    // The post listener runs before the unit listener, and neither runs when the unit stays the
    // same.
    if (changed && m_PstListener)
        m_PstListener();
    if (changed && m_UnitListener)
        m_UnitListener(previousUnitWord);
}

void TAppConfig::SetPst(std::string name)
{
    m_Pst = std::move(name);
    if (m_PstListener)
        m_PstListener();
}

std::function<void()> TAppConfig::SetPstListener(std::function<void()> listener)
{
    // Swapping leaves the previous listener in the parameter, which is returned to the caller so
    // it can be restored later.
    std::swap(m_PstListener, listener);
    return listener;
}

TAppConfig::TUnitListener TAppConfig::SetUnitListener(TUnitListener listener)
{
    std::swap(m_UnitListener, listener);
    return listener;
}

void TAppConfig::ResetColors()
{
    // Called with the current unit, SetUnit notifies no listener but still resets the tolerances,
    // arc fit, decimals and MaxCurveSeg.
    SetUnit(Unit);
    BackGround = kBackGround;
    DefLayers = kDefLayers;
    Grid = kGrid;
    ToolPathG0 = kToolPathG0;
    ToolPathG1 = kToolPathG1;
    ToolPathG2 = kToolPathG2;
}

void TAppConfig::PublishTolerances()
{
    // These are pointers into this object's fields, which is why the object can be neither copied
    // nor moved.
    BindTolerances(&SystemTol, &ChainTol, &MaxCurveSeg);
    g_Published = this;
}

bool TAppConfig::Save()
{
    // Cleared first so that SaveError() describes only this call.
    m_SaveError.clear();
    if (m_SettingsFileName.empty()) {
        m_SaveError = "no configuration folder";
    } else if (ExistsButUnreadable(m_SettingsFileName)) {
        m_SaveError = "cannot read \"" + m_SettingsFileName + "\", left as it is";
    } else {
        // Load what is there, so the sections of the toolbar layout, the
        // recent files and the machine macros survive.
        TIniFile ini(m_SettingsFileName);
        ini.WriteBool(kDefault, "Unit", Unit);
        ini.WriteFloat(kDefault, "ChainTol", ChainTol);
        ini.WriteInteger(kDefault, "MaxCurveSeg", MaxCurveSeg);
        ini.WriteFloat(kDefault, "SimulTol", SimulTol);
        ini.WriteFloat(kDefault, "SystemTol", SystemTol);
        ini.WriteFloat(kDefault, "MaxArcFit", MaxArcFit);
        ini.WriteBool(kDefault, "CheckForUpdate", CheckForUpdate);
        ini.WriteString(kDefault, "Language", Language);
        ini.WriteBool(kDefault, "SGrid", SGrid);
        ini.WriteInteger(kDefault, "GridOrigin", GridOrigin);
        ini.WriteFloat(kDefault, "GridSizeX", GridSizeX);
        ini.WriteFloat(kDefault, "GridSizeY", GridSizeY);
        ini.WriteFloat(kDefault, "GridX", GridX);
        ini.WriteFloat(kDefault, "GridY", GridY);
        ini.WriteBool(kDefault, "SAxis", SAxis);
        ini.WriteFloat(kDefault, "SnapX", SnapX);
        ini.WriteFloat(kDefault, "SnapY", SnapY);
        ini.WriteString(kDefault, "Pst", m_Pst);
        ini.WriteBool(kDefault, "UseExtEditor", UseExtEditor);
        ini.WriteString(kDefault, "ExtEditor", ExtEditor);
        ini.WriteString(kDefault, "ToolsLib", ToolsLib);
        ini.WriteString(kDefault, "LaserLib", LaserLib);
        ini.WriteString(kDefault, "LatheLib", LatheLib);

        WriteColor(ini, "DefLayers", DefLayers);
        WriteColor(ini, "BackGround", BackGround);
        WriteColor(ini, "Grid", Grid);
        ini.WriteString(kColor, "SkinName", SkinName);
        WriteColor(ini, "Tool", Tool);
        WriteColor(ini, "ToolPathG0", ToolPathG0);
        WriteColor(ini, "ToolPathG1", ToolPathG1);
        WriteColor(ini, "ToolPathG2", ToolPathG2);
        WriteColor(ini, "Chain", Chain);
        ini.WriteInteger(kColor, "ToolPathG0LW", ToolPathG0LW);
        ini.WriteInteger(kColor, "ToolPathG1LW", ToolPathG1LW);
        ini.WriteInteger(kColor, "ToolPathG2LW", ToolPathG2LW);
        ini.WriteInteger(kColor, "ChainLW", ChainLW);

        ini.WriteBool(kToolbar, "TbrImagesOnly", TbrImagesOnly);

        ini.WriteBool(kDefault, "ShowInt", ShowInt);
        ini.WriteString(kDefault, "FilePath_Geo", FilePath_Geo);
        ini.WriteString(kDefault, "FilePath_Cnc", FilePath_Cnc);
        ini.WriteString(kDefault, "FilePath_T2Dxf", FilePath_T2Dxf);
        ini.WriteBool(kDefault, "DxfPolyInLA", DxfPolyInLA);
        ini.WriteBool(kDefault, "Tlp2DXF", Tlp2DXF);
        ini.WriteInteger(kDefault, "fWPL", fWPL);
        ini.WriteInteger(kDefault, "fWPT", fWPT);
        ini.WriteInteger(kDefault, "fWPW", fWPW);
        ini.WriteInteger(kDefault, "fWPH", fWPH);
        ini.WriteBool(kDefault, "fWPMax", fWPMax);

        // Nothing reaches the disk until UpdateFile runs; on failure the INI object's own message
        // becomes the save error.
        if (!ini.UpdateFile())
            m_SaveError = ini.LastError();
    }
    // The failure path both keeps the reason for SaveError() and prints it to stderr.
    if (m_SaveError.empty())
        return true;
    std::cerr << "Kestrabel: the settings were not saved: " << m_SaveError << '\n';
    return false;
}

TAppConfig& AppConfig()
{
    // The most recently published object that is still alive takes precedence over the built-in
    // one.
    if (g_Published)
        return *g_Published;
    // Built on the first call that finds nothing published, with no folder and through the tag
    // constructor, so it never binds the tolerances and its Save always fails.
    static TAppConfig builtIn{std::string(), TAppConfig::TUnpublished{}};
    return builtIn;
}
