/*
 * Carries out the main window's output commands. The constructor swaps in two process-wide hooks,
 * one for opening a file in an editor and one for finding the last program, and the destructor
 * puts the saved previous ones back. OpenInNcEditor is the single path to either editor: both the
 * file request and the installed hook reach it. mnuTP2GeoClick sends a confirmed toolpath either
 * to a DXF file, as plain vertex lists, or into the drawing as new entities.
 */
#include "app/machining/NcCommands.h"

#include "app/toolwin/frmToolWin.h"
#include "cam/ops/OpManager.h"
#include "core/file/Stream.h"
#include "core/model/Layers.h"
#include "core/model/QV_01Cmp2D.h"
#include "core/model/UserNotifier.h"
#include "core/settings/AppConfig.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "io/dxf/DXF2DExport.h"
#include "io/ui/TLP2Geo.h"
#include "nc/grbl/GRBLTransport.h"
#include "nc/grbl/LastProgram.h"
#include "nc/sim/OperationSim.h"
#include "nc/ui/MachineCommand.h"
#include "nc/ui/NodraMain.h"
#include "nc/ui/SimulationServices.h"
#include "nc/ui/frmGRBL.h"
#include "nc/writer/ProgramGeneration.h"
#include "nc/writer/ScriveGCode.h"

#include <QDesktopServices>
#include <QFile>
#include <QProcess>
#include <QUrl>

#include <filesystem>
#include <vector>

namespace {

// The writer's output extension without its point; "nc" when it has none.
std::string GCodeExtension()
{
    std::string ext = GCodeWriter().FileExtension;
    // Only one leading point is removed, so ".tap" gives "tap" for both the filter and the default
    // suffix.
    if (!ext.empty() && ext.front() == '.')
        ext.erase(0, 1);
    // A writer extension of "." or "" ends up empty here and falls back to "nc".
    return ext.empty() ? "nc" : ext;
}

// The list keeps one entry per toolpath, in order; a null toolpath gives an empty vertex list, so
// the indexes still match operation.Toolpaths.
std::vector<TToolpathVertices> ToolpathVertices(const TOpManagerField& operation)
{
    std::vector<TToolpathVertices> curves;
    curves.reserve(operation.Toolpaths.size());
    for (const auto& curve : operation.Toolpaths)
        curves.push_back(curve ? curve->Vertices : TToolpathVertices{});
    return curves;
}

void ShowEditorError(const std::string& reason)
{
    UserNotifier().ShowMessage(EMessageKind::Plain, LangFormat(LangText(LangKeys::String::EditorNotStarted), {reason}),
                               "");
}

} // namespace

TNcCommands::TNcCommands(TAppConfig& config, TQV_01Cmp2D& document, TSimulationServices& simulation,
                         TfrmToolWin& toolWin, TOpManager& manager, QWidget* mainWindow)
    : m_Config(config), m_Document(document), m_Simulation(simulation), m_ToolWin(toolWin), m_Manager(manager),
      m_MainWindow(mainWindow)
{
    // The lambda captures this, so the hook must not outlive the object; the saved previous hook
    // is put back in the destructor.
    m_PreviousEditorHook = SetOpenInNcEditorHook(
        [this](const std::string& fileName) { OpenInNcEditor(m_Config.UseExtEditor, fileName); });
    // The machine window's Last: the program the writer was told to write.
    m_PreviousLastProgramHook = SetLastProgramHook([] { return GCodeWriter().OutputFileName(); });
}

TNcCommands::~TNcCommands()
{
    // The hooks are restored in the reverse order of installing, handing back whatever was active
    // before this object.
    SetLastProgramHook(m_PreviousLastProgramHook);
    SetOpenInNcEditorHook(m_PreviousEditorHook);
}

void TNcCommands::OpenInNcEditor(bool useExternal, const std::string& fileName)
{
    // This is recorded before either branch, so the current file changes even when an external
    // start then fails.
    CurrentNcFile() = fileName;
    if (!useExternal) {
        if (CurrentOperation())
            HideToolpaths(m_Manager, m_Simulation.View());
        ShowNodraEditor();
        return;
    }
    const QString file = QFile::decodeName(fileName.c_str());
    // With no editor configured, the file goes to the desktop as a local file URL; a refusal is
    // reported with the file name as the reason.
    if (m_Config.ExtEditor.empty()) {
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
            ShowEditorError(fileName);
        return;
    }
    // The program and the file go as they are, no quoting: the file is one
    // argument whatever blanks or quotes it holds.
    QProcess editor;
    editor.setProgram(QFile::decodeName(m_Config.ExtEditor.c_str()));
    editor.setArguments({file});
    // A detached start lets the editor outlive the local QProcess. On failure, errorString
    // supplies the reason in the local 8-bit encoding.
    if (!editor.startDetached())
        ShowEditorError(m_Config.ExtEditor + ": " + editor.errorString().toLocal8Bit().toStdString());
}

void TNcCommands::mnuEditNcClick()
{
    const std::string ext = GCodeExtension();
    TFileRequest request;
    request.Filters = {{"GCode files", {ext}}, {"All files", {"*"}}};
    request.Folder = m_Config.FilePath_Cnc;
    request.FileName = GCodeWriter().OutputFileName();
    request.DefaultSuffix = ext;
    request.OverwritePrompt = false;
    const std::string chosen = UserNotifier().AskOpenFileName(request);
    if (chosen.empty())
        return;
    OpenInNcEditor(m_Config.UseExtEditor, chosen);
    // The folder is stored with a trailing "/": choosing "/data/cnc/part.nc" leaves FilePath_Cnc
    // "/data/cnc/".
    m_Config.FilePath_Cnc = std::filesystem::path(chosen).parent_path().string() + "/";
}

void TNcCommands::mnuCncGrblClick()
{
    // The window is made once and kept, so later clicks reach the same window.
    if (!m_frmGRBL)
        m_frmGRBL = std::make_unique<TfrmGRBL>(m_Config);
    ::mnuCncGrblClick(*m_frmGRBL);
}

void TNcCommands::sbtShowHidePathClick()
{
    ToggleToolpaths(m_Manager, m_Simulation.Simulator());
}

void TNcCommands::mnuTP2GeoClick(TOpManagerField& operation)
{
    // The operation becomes current before the engraving check, so an engraving operation is
    // current too, even though no dialog follows.
    SetCurrentOperation(&operation);
    if (operation.Kind == OpKind::LaserEngrave)
        return;
    bool accepted = false;
    {
        TTLP2Geo dialog(m_Config, m_Document, RunLayerDialog, m_MainWindow);
        accepted = dialog.Execute();
    }
    if (!accepted)
        return;
    if (!m_Config.Tlp2DXF) {
        // The entities get the next free IDs: the views show them at once.
        const int64_t first = m_Document.NextObjectID();
        operation.ToolpathToGeometry(m_Document);
        std::vector<int32_t> added;
        // Every ID from first up to the new NextObjectID is refreshed: if it read 40 before and 43
        // after, entities 40, 41 and 42 are refreshed.
        for (int64_t id = first; id < m_Document.NextObjectID(); ++id)
            added.push_back(static_cast<int32_t>(id));
        m_Document.RefreshViewports(added);
        return;
    }
    const std::string layerName = m_Document.Layers().GetLayer(m_Document.CurrentLayer()).Name();
    // Only stream write errors are caught and shown; any other exception leaves the method.
    try {
        TDXF2DExport exporter(m_Config.FilePath_T2Dxf, m_Document);
        exporter.ExportToolpath(ToolpathVertices(operation), layerName);
        exporter.Finish();
    } catch (const EStreamWriteError& error) {
        UserNotifier().ShowMessage(EMessageKind::Error, error.what(), "");
    }
}
