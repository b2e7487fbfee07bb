#include "cam/tools/UnitToolLibraries.h"

#include "cam/tools/CurrentToolLibrary.h"
#include "cam/tools/LibreriaUtBase.h"
#include "core/settings/AppConfig.h"
#include "core/settings/Language.h"

#include <filesystem>
#include <iterator>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

bool NamesToolsFolderFile(const std::string& setting, const std::string& toolsFolder, const std::string& fileName)
{
    if (setting.empty())
        return false;
    const fs::path found = fs::path(SelectLibraryFile(setting, toolsFolder)).lexically_normal();
    const fs::path wanted = (fs::path(toolsFolder) / fileName).lexically_normal();
    std::error_code error;
    return found == wanted || fs::equivalent(found, wanted, error);
}

void FollowUnitToolLibraries(TAppConfig& config, const std::string& previousUnitWord)
{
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
        const bool bare = setting.find_first_of("/\\") == std::string::npos;
        setting = bare ? name : (fs::path(toolsFolder) / name).string();
        TLibreriaUtBase* current = CurrentToolLibrary();
        if (current && current->Kind() == family->Kind())
            current->TakeFile(SelectLibraryFile(setting, toolsFolder));
    }
}

std::string FollowUnitToolLibrariesAtStart(TAppConfig& config)
{
    std::string* settings[] = {&config.ToolsLib, &config.LatheLib, &config.LaserLib};
    std::string before[std::size(settings)];
    for (size_t i = 0; i < std::size(settings); ++i)
        before[i] = *settings[i];
    const std::string other = UnitDefaults(config.UnitWord() != UnitDefaults(true).UnitWord).UnitWord;
    FollowUnitToolLibraries(config, other);
    std::string notice;
    for (size_t i = 0; i < std::size(settings); ++i) {
        if (*settings[i] == before[i])
            continue;
        notice += (notice.empty() ? "" : "\n") +
                  LangFormat(LangText(LangKeys::String::ToolLibOtherUnit),
                             {before[i], other, config.UnitWord(), *settings[i]});
    }
    return notice;
}
