#pragma once
// The tool libraries in force follow the unit. The settings name one library
// file per machine family ("ToolsLib", "LatheLib", "LaserLib"), and the
// program ships a default file of each family for each unit ("Tools_mm.tlb",
// "Tools_inch.tlb", ...) whose numbers are in that unit: read in the other
// unit, a 1 mm cutter would be a 1 inch one.

#include <string>
#include <vector>

class TAppConfig;

// Whether setting names the file fileName of the tools folder, as the
// operations find their library (SelectLibraryFile: a name that is not a
// file of its own is looked for in the tools folder).
bool NamesToolsFolderFile(const std::string& setting, const std::string& toolsFolder, const std::string& fileName);

// After a change of unit from the unit of previousUnitWord ("mm", "inch"):
// each library setting that names that unit's default file of the tools
// folder names the new unit's default file instead (a bare name stays bare);
// a library chosen under another name is kept. When the current library's
// setting changed, it takes the new file at once (list, page and name label;
// TLibreriaUtBase::TakeFile). Operations keep their own tools. Returns the
// settings changed, in the order mill, lathe, laser.
struct TLibraryFollowed {
    std::string Before, After; // the setting's file name, then and now
};
std::vector<TLibraryFollowed> FollowUnitToolLibraries(TAppConfig& config, const std::string& previousUnitWord);

// At start-up: a library setting that names the other unit's default file
// (as a settings file saved before the libraries followed the unit does)
// follows the unit as a switch of unit makes it. Returns what is said of
// each file changed, a line each; empty when none changed.
std::string FollowUnitToolLibrariesAtStart(TAppConfig& config);
