#pragma once
// Program generation: the operation list, or the operation being edited,
// written as one G-code program through a writer, with the refusals that
// leave no file behind (a post whose file was not read, machine families
// mixed, laser engraving without the laser dialect, toolpaths calculated in
// one pass for a post that writes no Z depths, tapping the post writes as
// plain moves, a milling curve that changes depth through a dialect whose
// feed moves carry no Z, nothing to write, an engraving the user stopped);
// the refusals of an operation come before anything is written. The
// program is written to its file as it is made and takes the old file's
// place only when complete, so a refusal or a failed write leaves the file
// as it was. Messages go to the user notifier, the busy cursor to the work
// monitor; the saved program opens in the NC editor through a hook the shell
// fills. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "nc/writer/WriterOperation.h"

class TOpManager;
class TOpManagerField;
class TScriveGCode;

// One operation of the list as program generation sees it.
struct TProgramEntry {
    uint8_t Kind = 0;
    bool SwitchedOff = false;
    const TWriterOperation* Operation = nullptr; // not owned
    // The manager's operation behind it, when there is one (not owned): its
    // depth passes are judged.
    const TOpManagerField* Field = nullptr;
};

// Opens a written program in the NC editor (the shell's choice of the
// built-in or an external one). Installed by the shell; none does nothing.
using TOpenInNcEditorHook = std::function<void(const std::string& fileName)>;
TOpenInNcEditorHook SetOpenInNcEditorHook(TOpenInNcEditorHook hook);

// False when the switched-on operations belong to more than one machine
// family (mill, lathe, laser); kinds of no family pass.
bool CheckMachineFamily(const std::vector<TProgramEntry>& operations);

// Whether a program is refused when the switched-on operations belong to
// another machine family than the post's dialect (lathe dialect: lathe,
// laser dialect: laser, any other: milling). The post editor's test
// programs show any post's output and skip the check.
enum class TPostFamilyCheck : uint8_t { Refuse, AnyPost };

// A post whose file was not read, or holds no post (TPostProcessor::UnreadFile),
// has nothing but defaults: no program is written with it. True, and the
// refusal naming the file, why, and the folder of the posts shown, when
// writer holds such a post.
bool RefuseUnreadPost(const TScriveGCode& writer);

// A contour, pocket or letters toolpath is raised to the depth passes its
// operation holds; calculated under a post that writes no Z depths, that is
// one pass at the first pass's depth. Through a post that writes depths
// such toolpaths would be cut short of the depth the pages give: true, and
// the refusal naming the post and every such switched-on operation (to be
// calculated again) shown, when writer's post writes depths and one of the
// operations' Field does not hold the passes its top, depth and step give
// (TOpManagerField::HoldsPlannedDepthPasses). Operations without toolpath
// or without Field are not judged.
bool RefuseStaleDepthPasses(const TScriveGCode& writer, const std::vector<TProgramEntry>& operations);

// The whole list in order, switched-off operations skipped; saved to the
// writer's output file, and opened in the editor when asked. Operations of
// more than one tool are refused through a post file that lacks the
// "Tool_change" section (TPostProcessor::LackedSections).
void WriteProgram(TScriveGCode& writer, const std::vector<TProgramEntry>& operations, bool showInEditor,
                  TPostFamilyCheck postCheck = TPostFamilyCheck::Refuse);

// The one operation being edited. An empty operation list returns at once;
// there is no check of mixed families and no switched-off test; an
// operation of another family than the post's is refused.
void WriteCurrentOperation(TScriveGCode& writer, const TProgramEntry& current, bool operationListEmpty,
                           bool showInEditor);

// --- The operation manager's program ---

// What the writer reads of one operation of the manager: its parameters'
// tool record and heights, its comment and its toolpath.
class TOpWriterView final : public TWriterOperation {
public:
    explicit TOpWriterView(const TOpManagerField& operation) : m_Op(operation) {}

    const TDatiUtBase* ToolData() const override;
    double ZRapid() const override;
    double ZTop() const override;
    double ZDepth() const override;
    double ZStep() const override;
    double StockXY() const override;
    bool RetractOn() const override;
    double RetractZ() const override;
    std::string Comment() const override;
    int32_t ToolpathCount() const override;
    const TCurvaNci3d& Toolpath(int32_t i) const override;

private:
    const TOpManagerField& m_Op;
};

// The manager's list through the one writer, GCodeWriter().
bool CheckMachineFamily(const TOpManager& manager);
void WriteProgram(const TOpManager& manager, bool showInEditor,
                  TPostFamilyCheck postCheck = TPostFamilyCheck::Refuse);
// CurrentOperation() alone through the one writer.
void WriteCurrentOperation(const TOpManager& manager, bool showInEditor);
// RefuseStaleDepthPasses for GCodeWriter() and the list, or
// CurrentOperation() alone: what the two writes above would refuse, asked
// before a file name is.
bool RefuseStaleDepthPasses(const TOpManager& manager, bool currentOnly);
