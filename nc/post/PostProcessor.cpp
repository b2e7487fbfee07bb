/*
 * Loads a post-processor from its ".pst" ini file in the configuration folder's "pst" subfolder
 * into the fields of TPostProcessor, and finds, lists and tells apart such files. LoadPst drives a
 * load: it takes the post name from the app configuration, reads the file once, switches the tool
 * window's language through the shared load view, then calls LoadFromIni to fill every field and
 * JudgeFile to record which frame sections came back empty. LoadFromIni clears the file judgement,
 * so JudgeFile has to run after it. PostFileNotice turns that judgement into a message for the
 * user.
 */
#include "nc/post/PostProcessor.h"

#include "core/settings/AppConfig.h"
#include "core/settings/Language.h"
#include "core/geometry/Tolerance.h"
#include "core/model/UserNotifier.h"
#include "platform/AsciiText.h"
#include "platform/IniFile.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <set>
#include <system_error>

namespace {

// The one view told of loads, shared by every load; while it is null a load translates nothing and
// shows nothing.
TPostLoadView* g_PostLoadView = nullptr;

// The non-empty values of keys "1" to maxLines of a section, in key order.
// Equivalent to asking every key in turn, but the cost follows the keys the
// section has, not a "MaxLinesSection" the file may set to two billion.
TPstLines ReadNumberedLines(const TIniFile& ini, const char* section, int maxLines)
{
    TPstLines lines;
    // A bound of zero or less gives no lines without reading the section.
    if (maxLines <= 0)
        return lines;
    // The set sorts the numbers, so "10" comes after "9" in whatever order the section lists its
    // keys; keys "10", "2", "x", "02" give {2, 10}, because "02" parses to 2 but its text is not
    // "2".
    std::set<int> numbers;
    for (const std::string& key : ini.ReadSection(section)) {
        int n = 0;
        const char* end = key.data() + key.size();
        auto [ptr, ec] = std::from_chars(key.data(), end, n);
        // Only the canonical text of a number names a line ("01" is another key).
        if (ec == std::errc() && ptr == end && n >= 1 && n <= maxLines && std::to_string(n) == key)
            numbers.insert(n);
    }
    for (int n : numbers) {
        std::string value = ini.ReadString(section, std::to_string(n), "");
        // An empty value leaves no gap: with "1" and "3" set and "2" empty, the result has two
        // lines.
        if (!value.empty())
            lines.push_back(std::move(value));
    }
    return lines;
}

void AppendIfNotEmpty(TPstLines& lines, std::string value)
{
    if (!value.empty())
        lines.push_back(std::move(value));
}

// "%" + the value of key + type. A value that makes no format the writer can
// apply does not convert: the default applies and the key is listed in bad.
std::string ReadFormat(const TIniFile& ini, const char* section, const std::string& key, const char* def, char type,
                       std::vector<std::string>& bad)
{
    // The value "1.3" for an 'f' key gives "%1.3f"; a missing key takes def, so its result is
    // built the same way as the fallback below.
    std::string format = "%" + ini.ReadString(section, key, def) + type;
    if (PstFormatApplies(format, type))
        return format;
    // The entry names section and key, such as "[Units] MM_FormatAxis", and LoadPst joins these
    // entries into its warning.
    bad.push_back("[" + std::string(section) + "] " + key);
    return "%" + std::string(def) + type;
}

// Where the template sections start in kPstSections, and where the laser
// and feed-move sections start among them.
constexpr size_t kTemplateSectionsAt = 18;
// Both offsets count from kTemplateSectionsAt: 18 + 3 is "BeforeLaserRapidMove" and 18 + 11 is
// "BeforeFirstFeedMove", so changing the array's order means changing these numbers too.
constexpr size_t kLaserSectionsAt = 3;
constexpr size_t kFeedSectionsAt = 11;

} // namespace

const std::array<const char*, 38> kPstSections = {
    "Default", "Block Numbering", "Units", "X Axis", "Y Axis", "Z Axis", "Rotary Axis", "ArcDef", "Tool",
    "Feed", "Dwell", "Gas", "Power", "MCode", "GCode", "ShopBot", "CComp", "Post Comment",
    // The template sections, in the order of the loader.
    "Start_of_file", "Tool_change", "End_of_file", "BeforeLaserRapidMove", "FirstLaserEngDotMove",
    "LaserEngDotMove", "FirstLaserEngDotGreyMove", "LaserEngDotGreyMove", "LaserEngGreyFeedMove",
    "LaserEngRapidMove", "LaserEngFeedMove", "BeforeFirstFeedMove", "AfterFirstFeedMove", "BeforeLastFeedMove",
    "AfterLastFeedMove",
    "Cycle", "Cycle_1", "Cycle_2", "Cycle_3", "HomePosition",
};

// The order has to match the frame pointers in JudgeFile, which pairs the two by index.
const std::array<const char*, 3> kPostFrameSections = {"Start_of_file", "Tool_change", "End_of_file"};

TPostLoadView* SetPostLoadView(TPostLoadView* view)
{
    // The previous view is handed back so the caller can put it back later.
    TPostLoadView* old = g_PostLoadView;
    g_PostLoadView = view;
    return old;
}

std::string PostFileName(const std::string& configFolder, const std::string& postName)
{
    // A folder "cfg" and the name "Mill" give "cfg/pst/Mill.pst", with the platform's separator.
    return (std::filesystem::path(configFolder) / "pst" / (postName + ".pst")).string();
}

std::string PostFolder(const std::string& configFolder)
{
    return (std::filesystem::path(configFolder) / "pst").string();
}

bool IsPostFile(const std::string& configFolder, const std::string& fileName)
{
    namespace fs = std::filesystem;
    const fs::path file(fileName);
    // The extension is compared exactly, so "a.PST" is not a post file.
    if (file.extension() != ".pst")
        return false;
    std::error_code e1, e2, e3, e4;
    // The file's folder and the posts folder are both made absolute and resolved as far as they
    // exist, so "cfg/pst/../pst/a.pst" counts while a file in a subfolder of "pst" does not; any
    // filesystem error gives false.
    const fs::path folder = fs::weakly_canonical(fs::absolute(file, e1).parent_path(), e2);
    const fs::path posts = fs::weakly_canonical(fs::absolute(PostFolder(configFolder), e3), e4);
    return !e1 && !e2 && !e3 && !e4 && !posts.empty() && folder == posts;
}

std::vector<std::string> ListPostNames(const std::string& configFolder)
{
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(std::filesystem::path(configFolder) / "pst", ec);
    // Any error, whether from opening the folder, stepping on or testing an entry, ends the
    // listing with the names found so far; a missing folder gives an empty list.
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const auto& p = it->path();
        if (p.extension() == ".pst" && it->is_regular_file(ec))
            names.push_back(p.stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string TPostProcessor::LoadPst(const std::string& configFolder)
{
    TAppConfig& config = AppConfig();
    const std::string postName = config.Pst();
    // A name that is not a regular file is not opened: its values are the
    // defaults, and the warning says why.
    const std::string fileName = PostFileName(configFolder, postName);
    // A non-empty text here is the warning LoadPst returns, taking precedence over the bad-format
    // warning.
    const std::string refused = NotARegularFile(fileName);
    // The one read of the file. Missing or unreadable reads as every default
    // too; Post and the post editor's test refuse such a post by its file name.
    const TIniFile ini(fileName);
    // The values count as read only when the name is a regular file and the ini file could be
    // read.
    const bool read = refused.empty() && ini.FileRead();

    // The post's own language file; its failures are not the loader's.
    const std::string lngFile = (std::filesystem::path(configFolder) / "pst" / (postName + ".lng")).string();
    std::error_code ec;
    // The flag in the configuration means the program's language is restored once, after a post
    // that had its own language file, and not on every later load.
    if (std::filesystem::is_regular_file(lngFile, ec)) {
        if (g_PostLoadView)
            g_PostLoadView->TranslateFromPostLanguage(lngFile);
        config.ToolWinPstTranslated = true;
    } else if (config.ToolWinPstTranslated) {
        if (g_PostLoadView)
            g_PostLoadView->TranslateFromProgramLanguage();
        config.ToolWinPstTranslated = false;
    }

    try {
        // LoadFromIni clears PstFile and LackedSections, so JudgeFile must follow it and not come
        // before.
        LoadFromIni(ini, postName, config.Unit);
        JudgeFile(fileName, read);
        if (g_PostLoadView)
            g_PostLoadView->ShowPostInfo(*this);
    } catch (...) {
        // Read only in part: no program is written with it.
        JudgeFile(fileName, false);
        UserNotifier().ShowMessage(EMessageKind::Plain, LangText(LangKeys::String::PstLoadFailed), "");
        throw;
    }
    if (!refused.empty())
        return refused;
    if (BadFormatKeys.empty())
        return {};
    std::string keys;
    for (const std::string& key : BadFormatKeys)
        keys += (keys.empty() ? "" : ", ") + key;
    return LangFormat(LangText(LangKeys::String::PstBadFormat), {postName, keys});
}

void TPostProcessor::JudgeFile(const std::string& fileName, bool read)
{
    PstFile = fileName;
    LackedSections.clear();
    // An unread file lacks no sections in this list: its notice is the not-read message, chosen by
    // UnreadFile.
    if (read) {
        const TPstLines* frame[] = {&StartLines, &ToolChangeLines, &EndLines};
        for (size_t i = 0; i < kPostFrameSections.size(); ++i)
            if (frame[i]->empty())
                LackedSections.emplace_back(kPostFrameSections[i]);
    }
    // A file that was read but has all three frame sections empty is marked as unread too, so it
    // is treated as holding no post.
    const bool holdsNoPost = LackedSections.size() == kPostFrameSections.size();
    UnreadFile = !read || holdsNoPost ? fileName : std::string();
}

std::string TPostProcessor::PostFileNotice() const
{
    if (PstFile.empty())
        return {};
    // An empty list means either the file was not read or all three frames are present; UnreadFile
    // tells the two apart.
    if (LackedSections.empty()) {
        // A name that is not a regular file has the loader's own warning.
        if (UnreadFile.empty() || !NotARegularFile(PstFile).empty())
            return {};
        const std::string folder = std::filesystem::path(PstFile).parent_path().string();
        return LangFormat(LangText(LangKeys::String::PstNotRead), {PostName, PstFile, folder});
    }
    // All three frames empty gets its own message instead of a list of sections.
    if (LackedSections.size() == kPostFrameSections.size())
        return LangFormat(LangText(LangKeys::String::PstHoldsNoPost), {PostName, PstFile});
    std::string sections;
    for (const std::string& section : LackedSections)
        sections += (sections.empty() ? "" : ", ") + section;
    return LangFormat(LangText(LangKeys::String::PstLacksSections), {PostName, PstFile, sections});
}

void TPostProcessor::LoadFromIni(const TIniFile& ini, const std::string& postName, bool millimetres)
{
    PostName = postName;
    UnreadFile.clear();
    PstFile.clear();
    LackedSections.clear();
    PstVersion = ini.ReadInteger("Default", "PstVersion", 2);
    OutputSeq = ini.ReadBool("Block Numbering", "OutputSeq", false);
    SeqPrefix = ini.ReadString("Block Numbering", "Pref", "N");
    SeqStart = ini.ReadInteger("Block Numbering", "SeqStart", 1);
    // The block counter restarts at SeqStart on every load.
    SeqCounter = SeqStart;
    SeqInc = ini.ReadInteger("Block Numbering", "SeqInc", 1);
    SeqMax = ini.ReadInteger("Block Numbering", "SeqMax", 999999);

    BadFormatKeys.clear();
    // The unit picks the keys and their defaults: millimetres read "MM_FormatAxis" with "%1.3f" as
    // default, inches read "INCH_FormatAxis" with "%1.4f".
    const std::string u = millimetres ? "MM" : "INCH";
    UnitWord = u;
    AxisFormat = ReadFormat(ini, "Units", u + "_FormatAxis", millimetres ? "1.3" : "1.4", 'f', BadFormatKeys);
    FeedFormat = ReadFormat(ini, "Units", u + "_FormatF", millimetres ? "1.1" : "1.2", 'f', BadFormatKeys);
    UnitGCode = ini.ReadString("Units", u + "_GCode", "");
    DwellFormat = ReadFormat(ini, "Units", u + "_FormatDwell", millimetres ? "1.1" : "1.2", 'f', BadFormatKeys);

    XPref = ini.ReadString("X Axis", "Pref", "X");
    XScale = ini.ReadFloat("X Axis", "Scale", 1.0);
    YPref = ini.ReadString("Y Axis", "Pref", "Y");
    YScale = ini.ReadFloat("Y Axis", "Scale", 1.0);
    ZPref = ini.ReadString("Z Axis", "Pref", "Z");
    ZScale = ini.ReadFloat("Z Axis", "Scale", 1.0);
    // Any axis scale further than SystemTol from 1, such as an XScale of 25.4, turns scaling on,
    // and with it TPostInfoOfPost's scaled LastDigit.
    ScaleActive = false;
    for (double scale : {XScale, YScale, ZScale})
        if (std::fabs(scale - 1.0) > SystemTol())
            ScaleActive = true;

    RotaryPref = ini.ReadString("Rotary Axis", "Pref", "C");
    RotaryFormat = ReadFormat(ini, "Rotary Axis", "Format", "1.3", 'f', BadFormatKeys);
    IPref = ini.ReadString("ArcDef", "IPref", "I");
    JPref = ini.ReadString("ArcDef", "JPref", "J");
    KPref = ini.ReadString("ArcDef", "KPref", "K");
    RPref = ini.ReadString("ArcDef", "RPref", "R");
    ArcXYModal = ini.ReadBool("ArcDef", "XYModal", true);
    ArcOutput = ini.ReadInteger("ArcDef", "ArcOutput", 0);
    ArcCenter = ini.ReadInteger("ArcDef", "ArcCenter", 1);
    ToolPref = ini.ReadString("Tool", "Pref", "T");
    ToolFormat = ReadFormat(ini, "Tool", "Format", "1.1", 'd', BadFormatKeys);
    ToolOffsetPref = ini.ReadString("Tool", "Tofflen", "H");
    FeedPref = ini.ReadString("Feed", "Pref", "F");
    RapidWord = ini.ReadString("Feed", "Rapid", "");
    HasRapidWord = !RapidWord.empty();
    RapidFeedrate = ini.ReadFloat("Feed", "RapidFeedrate", 2000.0);
    DwellPref = ini.ReadString("Dwell", "Pref", "P");
    GasValuePref = ini.ReadString("Gas", "ValuePref", "P");
    GasDelayPref = ini.ReadString("Gas", "DelayPref", "P");
    Power1Pref = ini.ReadString("Power", "Power1Pref", "S");
    Power2Pref = ini.ReadString("Power", "Power2Pref", "S");

    static const char* const mKeys[7] = {"SpindleCW", "SpindleCCW", "SpindleOff", "CoolantOn",
                                         "CoolantOff", "SpindleCWCoolOn", "SpindleCCWCoolOn"};
    static const char* const mDefaults[7] = {"M3", "M4", "M5", "M8", "M9", "M13", "M14"};
    for (int i = 0; i < 7; ++i)
        MCodes[i] = ini.ReadString("MCode", mKeys[i], mDefaults[i]);
    static const char* const gKeys[4] = {"Rapid", "Linear", "Circular_CW", "Circular_CCW"};
    static const char* const gDefaults[4] = {"G0", "G1", "G2", "G3"};
    for (int i = 0; i < 4; ++i)
        GCodes[i] = ini.ReadString("GCode", gKeys[i], gDefaults[i]);
    XILSuffixCW = ini.ReadString("GCode", "XILSuffix_CW", "");
    XILSuffixCCW = ini.ReadString("GCode", "XILSuffix_CCW", "");
    SBOXYPref = ini.ReadString("ShopBot", "SBO_XYPref", "");
    SBOXYZPref = ini.ReadString("ShopBot", "SBO_XYZPref", "");
    ArcOutput = ini.ReadInteger("ArcDef", "ArcOutput", 0);
    ArcCenter = ini.ReadInteger("ArcDef", "ArcCenter", 1);

    XYZModal = ini.ReadBool("Default", "XYZModal", false);
    const bool gModal = ini.ReadBool("Default", "GModal", false);
    // Each motion code's own key falls back to "GModal"; both arc directions read "G2-G3Modal", so
    // they always agree.
    GModal[gcRapid] = ini.ReadBool("Default", "G0Modal", gModal);
    GModal[gcLinear] = ini.ReadBool("Default", "G1Modal", gModal);
    GModal[gcCircularCW] = ini.ReadBool("Default", "G2-G3Modal", gModal);
    GModal[gcCircularCCW] = ini.ReadBool("Default", "G2-G3Modal", gModal);
    FModal = ini.ReadBool("Default", "FModal", true);
    DelZero = ini.ReadBool("Default", "DelZero", false);
    IncrementalMode = ini.ReadBool("Default", "Incremental_mode", false);
    OmitZ = ini.ReadBool("Default", "Omit_Z", false);
    LPJPost = ini.ReadBool("Default", "LPJ_Post", false);
    // "Spaces" true puts one blank between words, false puts none.
    Separator = ini.ReadBool("Default", "Spaces", true) ? " " : "";
    // The extension is lowercased, so the default "NC" becomes "nc".
    FileExtension = AsciiLowerCopy(ini.ReadString("Default", "File_extension", "NC"));
    StartComment = ini.ReadString("Default", "StartComment", "(");
    EndComment = ini.ReadString("Default", "EndComment", ")");
    CompLeft = ini.ReadString("CComp", "Left", "G41");
    CompRight = ini.ReadString("CComp", "Right", "G42");
    CompNone = ini.ReadString("CComp", "None", "G40");
    CompOffsetPref = ini.ReadString("CComp", "Offset", "D");
    // This is the highest line number read from each template section below.
    const int maxLines = ini.ReadInteger("Default", "MaxLinesSection", 20);

    // Compared exactly, case included: "iso" is not ISO.
    const std::string dialect = ini.ReadString("Default", "Dialect", "ISO");
    if (dialect == "HEI")
        Dialect = PostDialect::HEI;
    else if (dialect == "ISO")
        Dialect = PostDialect::ISO;
    else if (dialect == "XIL")
        Dialect = PostDialect::XIL;
    else if (dialect == "SBO")
        Dialect = PostDialect::SBO;
    else if (dialect == "LASER")
        Dialect = PostDialect::LASER;
    else
        Dialect = PostDialect::Other;

    PostComment.clear();
    // Unlike the template sections, comment lines stop at the first empty or missing key, at most
    // 50 lines: keys "1", "2" and "4" give two lines.
    for (int i = 1; i <= 50; ++i) {
        std::string line = ini.ReadString("Post Comment", std::to_string(i), "");
        if (line.empty())
            break;
        PostComment.push_back(std::move(line));
    }

    // templates[0] to templates[2] are the three frame sections that JudgeFile checks.
    const char* const* templates = kPstSections.data() + kTemplateSectionsAt;
    StartLines = ReadNumberedLines(ini, templates[0], maxLines);
    ToolChangeLines = ReadNumberedLines(ini, templates[1], maxLines);
    EndLines = ReadNumberedLines(ini, templates[2], maxLines);
    for (size_t i = 0; i < LaserLines.size(); ++i)
        LaserLines[i] = ReadNumberedLines(ini, templates[kLaserSectionsAt + i], maxLines);
    for (size_t i = 0; i < FeedSections.size(); ++i) {
        FeedSections[i] = ReadNumberedLines(ini, templates[kFeedSectionsAt + i], maxLines);
        // A feed section counts as present only when it has at least one non-empty numbered line.
        HasFeedSection[i] = !FeedSections[i].empty();
    }

    DepthPrefix = ini.ReadString("Cycle", "DepthPrefix", "Z");
    RefHeightPrefix = ini.ReadString("Cycle", "Ref_heightPrefix", "R");
    RetractHeightPrefix = ini.ReadString("Cycle", "Retract_heightPrefix", "Q");
    ReturnRPlane = ini.ReadString("Cycle", "ReturnRPlane", "G99");
    ReturnZPlane = ini.ReadString("Cycle", "ReturnZPlane", "G98");
    PeckPrefix = ini.ReadString("Cycle", "Peck_incrementPrefix", "Q");
    PitchPrefix = ini.ReadString("Cycle", "PitchPrefix", "F");
    for (int c = 0; c < 3; ++c) {
        const std::string section = "Cycle_" + std::to_string(c + 1);
        TCycleTemplate& cycle = CycleTemplates[c];
        // The reset keeps lines from a post loaded earlier out of a cycle whose keys this post
        // leaves out.
        cycle = TCycleTemplate();
        cycle.Exploded = ini.ReadBool(section, "Exploded", true);
        AppendIfNotEmpty(cycle.DefinitionLines, ini.ReadString(section, "BeforeCycle_def", ""));
        AppendIfNotEmpty(cycle.DefinitionLines, ini.ReadString(section, "Cycle_def", ""));
        AppendIfNotEmpty(cycle.MoveLines, ini.ReadString(section, "Cycle_move", ""));
        AppendIfNotEmpty(cycle.CancelLines, ini.ReadString(section, "Cycle_cancel", ""));
        AppendIfNotEmpty(cycle.CancelLines, ini.ReadString(section, "AfterCycle_cancel", ""));
    }

    // "MachineType" set to "Lathe" overrides whatever dialect "Dialect" chose.
    if (ini.ReadString("Default", "MachineType", "") == "Lathe")
        Dialect = PostDialect::Lathe;
    // Only the exact text "Diameter" turns diameter mode on.
    XDiameterMode = ini.ReadString("X Axis", "X_Mode", "") == "Diameter";
    HomeX = ini.ReadFloat("HomePosition", "X", 5.0);
    HomeZ = ini.ReadFloat("HomePosition", "Z", 1.0);
}
