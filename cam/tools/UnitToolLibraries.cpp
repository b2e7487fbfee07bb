/*
 * Moves the mill, lathe and laser library settings from one unit's default file to the other
 * unit's default file, after a change of unit or at start-up. FollowUnitToolLibraries makes a
 * library of each family with no list view or page, only to ask its kind and default file names.
 * It rewrites each setting that leads to the old unit's default file in the tools folder, and
 * makes the current library take the new file when that library is of the same family.
 * FollowUnitToolLibrariesAtStart runs it from the unit not in force and turns each change into one
 * line of text.
 */
#include "cam/tools/UnitToolLibraries.h"

#include "cam/tools/CurrentToolLibrary.h"
#include "cam/tools/LibreriaUtBase.h"
#include "core/settings/AppConfig.h"
#include "core/settings/Language.h"

#include <filesystem>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

bool NamesToolsFolderFile(const std::string& setting, const std::string& toolsFolder, const std::string& fileName)
{
    if (setting.empty())
        return false;
    // Both paths are normalised, so "a/./b" and "a/b" compare equal. equivalent catches other
    // spellings of the same file, and with an error code a missing file gives false, not an
    // exception.
    const fs::path found = fs::path(SelectLibraryFile(setting, toolsFolder)).lexically_normal();
    const fs::path wanted = (fs::path(toolsFolder) / fileName).lexically_normal();
    std::error_code error;
    return found == wanted || fs::equivalent(found, wanted, error);
}

std::vector<TLibraryFollowed> FollowUnitToolLibraries(TAppConfig& config, const std::string& previousUnitWord)
{
    std::vector<TLibraryFollowed> followed;
    const std::unique_ptr<TLibreriaUtBase> families[] = {
        std::make_unique<TFresaLib>(), std::make_unique<TTornioLib>(), std::make_unique<TLaserLib>()};
    const std::string toolsFolder = config.ToolsFolder();
    for (const std::unique_ptr<TLibreriaUtBase>& family : families) {
        std::string& setting = family->Kind() == EToolKind::Mill    ? config.ToolsLib
                               : family->Kind() == EToolKind::Lathe ? config.LatheLib
                                                                     : config.LaserLib;
        if (!NamesToolsFolderFile(setting, toolsFolder, family->DefaultFileName(previousUnitWord)))
            continue;
        const std::string name = family->DefaultFileName(config.UnitWord());
        // A name with no path separator stays bare and is found in the tools folder through
        // SelectLibraryFile; a name with a path gets the tools folder joined to the new default
        // name.
        const bool bare = setting.find_first_of("/\\") == std::string::npos;
        followed.push_back({setting, bare ? name : (fs::path(toolsFolder) / name).string()});
        setting = followed.back().After;
        TLibreriaUtBase* current = CurrentToolLibrary();
        if (current && current->Kind() == family->Kind())
            current->TakeFile(SelectLibraryFile(setting, toolsFolder));
    }
    return followed;
}

std::string FollowUnitToolLibrariesAtStart(TAppConfig& config)
{
    const std::string other = UnitDefaults(!config.Unit).UnitWord;
    std::string notice;
    for (const TLibraryFollowed& f : FollowUnitToolLibraries(config, other))
        notice += (notice.empty() ? "" : "\n") + LangFormat(LangText(LangKeys::String::ToolLibOtherUnit),
                                                              {f.Before, other, config.UnitWord(), f.After});
    return notice;
}
