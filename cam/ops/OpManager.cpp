/*
 * This file covers one operation's lifetime, depth-pass planning, toolpath queries and file
 * record, and the single list that owns the operations. It also covers that list's file section
 * and the operations tree's captions and nodes. TOpManager::LoadFromStream builds each operation
 * with the version's placeholder kind. TOpManagerField::LoadFromStream then reads the stored kind
 * before or after the parameters, depending on the signature. A file-level pointer tracks the
 * current operation, and that operation's destructor clears it. Loaded operations go either to the
 * list and tree through AppendLoaded, or to Held while HoldLoaded is set.
 */
#include "cam/ops/OpManager.h"

#include "cam/generators/Contorno.h"

#include "core/file/DocumentFile.h"
#include "core/file/Stream.h"
#include "core/geometry/Tolerance.h"
#include "core/model/CADSysException.h"
#include "core/settings/AppConfig.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "core/settings/NumberText.h"

#include <cmath>
#include <utility>

namespace {

// Every malformed record this file detects raises ECADFileNotValid with this one text.
const char* const kInvalidStream = "LoadFromStream: Invalid stream.";

// Not owning; the destructor of the operation it points at resets it to null.
TOpManagerField* g_CurrentOperation = nullptr;

// Rounds to 4 decimals, ties to even.
double Round4(double v)
{
    // For example, 1.23456 becomes 12345.6 at the scale, 12346 after rounding, and 1.2346 in the
    // end.
    return std::nearbyint(v * 10000.0) / 10000.0;
}

// The chain list reports its counts in the tool window for these kinds.
bool KindHasChainInfo(int kind, bool oldRecord)
{
    // Old records, whose kind follows the toolpaths, get the chain info label only for contour,
    // pocket and drilling; newer records also get it for lathe finish, laser cut and lathe rough.
    switch (kind) {
    case OpKind::Contour:
    case OpKind::Pocket:
    case OpKind::Drilling:
        return true;
    case OpKind::LatheFinish:
    case OpKind::LaserCut:
    case OpKind::LatheRough:
        return !oldRecord;
    default:
        return false;
    }
}

// A stored kind: the low byte of the int32; the loaders' placeholder and
// numbers without a row are damage.
uint8_t ReadStoredKind(TStream& stream)
{
    // Only the low byte counts: a stored 0x10A reads as 10, which is then rejected as the
    // placeholder.
    const auto kind = static_cast<uint8_t>(ReadInt32(stream) & 0xFF);
    // Kind 10 is the kind the manager builds operations with before reading, so a stored 10 is
    // refused, and so is any number without a row; kind 0 passes.
    if (kind == OpKind::LoaderNew || !FindOpKind(kind))
        throw ECADFileNotValid(kInvalidStream);
    return kind;
}

} // namespace

// --- TOpManagerField ----------------------------------------------------------

TOpManagerField::TOpManagerField(int kind) : Kind(static_cast<uint8_t>(kind))
{
    // A display group is made only when a scene is installed. m_Scene is set only if the group was
    // created, and the destructor checks m_Scene before removing the node.
    if (TSceneBuilder* scene = ViewServices().Scene) {
        DisplayGroup = scene->CreateOverlayGroup(scene->Group(TSceneGroup::Objects), "Toolpath");
        if (DisplayGroup != NoSceneNode)
            m_Scene = scene;
    }
    Parameters = std::make_unique<TParametriOperazione>(kind);
    Parameters->PassCount = 1;
    // Only the lathe kinds fill home, entry and exit points.
    if (!IsLatheKind(kind))
        return;
    TParametriOperazione& p = *Parameters;
    // The points are copied from the manager's LastOperation, whatever its kind.
    if (const TOpManagerField* last = OpManager().LastOperation()) {
        p.LatheHome = last->Parameters->LatheHome;
        p.LatheEntry = last->Parameters->LatheEntry;
        p.LatheExit = last->Parameters->LatheExit;
        return;
    }
    // Without a previous operation, the home comes from the post, and the entry and exit come from
    // fixed vectors chosen by AppConfig().Unit.
    p.LatheHome = {PostInfo().HomeX(), PostInfo().HomeZ()};
    if (AppConfig().Unit) {
        p.LatheEntry = {-2.0, 0.0};
        p.LatheExit = {1.4142135623730951, 1.4142135623730951};
    } else {
        p.LatheEntry = {-0.1, 0.0};
        p.LatheExit = {0.07071067811865475, 0.07071067811865475};
    }
}

namespace {
TOperationFreedHook g_OperationFreed;
} // namespace

TOperationFreedHook SetOperationFreedHook(TOperationFreedHook hook)
{
    // The old hook is handed back so that a caller can put it back later.
    return std::exchange(g_OperationFreed, std::move(hook));
}

TOpManagerField::~TOpManagerField()
{
    // The hook runs before anything is freed, so it sees the operation whole.
    if (g_OperationFreed)
        g_OperationFreed(*this);
    if (g_CurrentOperation == this)
        g_CurrentOperation = nullptr;
    // Parameters and toolpaths are freed before the display group is removed. The group is removed
    // only when the scene that made it is still the installed one.
    Parameters.reset();
    Toolpaths.clear();
    // The group goes with its content (the scene would keep an empty one).
    if (m_Scene && m_Scene == ViewServices().Scene)
        m_Scene->RemoveNode(DisplayGroup);
    Chains.ClearAll();
}

void TOpManagerField::ClearToolpaths()
{
    ClearCurveList(Toolpaths);
}

TDepthPasses PlanDepthPasses(double top, double depth, double step)
{
    TDepthPasses plan;
    // The total is a distance, so top and depth may come in either order.
    const double total = std::fabs(top - depth);
    double passDepth = Round4(step);
    // A step that rounds to 0 at 4 decimals is no step either: one pass.
    if (std::fabs(step) <= SystemTol() || passDepth == 0.0)
        passDepth = total;
    // A step deeper than the total is capped, which gives a single pass.
    if (passDepth > total)
        passDepth = total;
    int32_t count = 1;
    // With a total within the system tolerance, the count stays 1 and no division by a zero pass
    // depth happens. For example, top 0, depth -10 and step 3 give a count of 3, a remainder of 1
    // and a pass depth of 3.
    if (total > SystemTol())
        count = static_cast<int32_t>(std::trunc(Round4(total / passDepth)));
    const double remainder = total - count * passDepth;
    // Deriving the pass depth again from the depth covered keeps count * PassDepth + remainder
    // equal to the total.
    if (count != 0)
        passDepth = (total - remainder) / count;
    plan.PassCount = count;
    plan.PassDepth = passDepth;
    plan.RemainderDepth = remainder;
    // A remainder at or below the chain tolerance is treated as no remainder.
    plan.HasRemainder = remainder > ChainTol();
    return plan;
}

void TOpManagerField::ComputeDepthPasses(const std::string& /*zRapidText*/, const std::string& topText,
                                         const std::string& depthText, const std::string& stepText)
{
    TParametriOperazione& p = *Parameters;
    // Under an OmitZ or LPJPost post, the plan is one pass and the stored PassDepth is left as it
    // is.
    if (PostInfo().OmitZ() || PostInfo().LPJPost()) {
        p.PassCount = 1;
        p.HasRemainder = 0;
        DepthPassText1.clear();
        DepthPassText2 = LangText(LangKeys::String::DepthPassOmitZ);
        return;
    }
    // An empty step or a lone "." leaves the parameters and both texts unchanged.
    if (stepText.empty() || stepText == ".")
        return;
    // Texts that are no numbers (yet) change nothing.
    const std::optional<double> top = ParseDecimal(topText);
    const std::optional<double> depth = ParseDecimal(depthText);
    const std::optional<double> step = ParseDecimal(stepText);
    if (!top || !depth || !step)
        return;
    const TDepthPasses plan = PlanDepthPasses(*top, *depth, *step);
    p.PassCount = plan.PassCount;
    p.PassDepth = plan.PassDepth;
    p.RemainderDepth = plan.RemainderDepth;
    p.HasRemainder = plan.HasRemainder ? 1 : 0;
    // The count picks the singular or plural word.
    const std::string word =
        " " + LangText(plan.PassCount > 1 ? LangKeys::String::DepthPassesOf : LangKeys::String::DepthPassOf) + " ";
    const std::string passes = std::to_string(plan.PassCount) + word + FormatCoord(plan.PassDepth);
    // With a remainder, the pass summary goes to the first text and the remainder to the second;
    // otherwise only the second text is filled.
    if (plan.HasRemainder) {
        DepthPassText1 = passes;
        DepthPassText2 = LangText(LangKeys::String::DepthPassRemainder) + " " + FormatCoord(plan.RemainderDepth);
    } else {
        DepthPassText1.clear();
        DepthPassText2 = passes;
    }
}

bool TOpManagerField::HoldsPlannedDepthPasses() const
{
    // With no parameters there is nothing to compare, so the operation counts as holding its
    // passes.
    if (!HasDepthPasses(Kind) || !Parameters)
        return true;
    const TParametriOperazione& p = *Parameters;
    const TDepthPasses plan = PlanDepthPasses(p.ZTop, p.ZDepth, p.ZStep);
    // HasRemainder is stored as 0 or 1, so the planned bool is mapped the same way before
    // comparing.
    if (p.PassCount != plan.PassCount || p.HasRemainder != (plan.HasRemainder ? 1 : 0))
        return false;
    // Depths apart by less than the system tolerance cut the same part;
    // a NaN read from a file is apart from everything.
    const auto same = [](double a, double b) { return std::fabs(a - b) <= SystemTol(); };
    // The remainder depth is compared only when the plan has a remainder.
    return same(p.PassDepth, plan.PassDepth) && (!plan.HasRemainder || same(p.RemainderDepth, plan.RemainderDepth));
}

double TOpManagerField::PassDepth(int32_t n) const
{
    // n counts from 1: with PassCount 3 and a remainder, passes 1 to 3 use PassDepth, and pass 4
    // or any higher one uses the remainder depth.
    if (Parameters->HasRemainder && n > Parameters->PassCount)
        return Parameters->RemainderDepth;
    return Parameters->PassDepth;
}

const TAVertice3d* TOpManagerField::FirstToolpathVertex() const
{
    for (const auto& curve : Toolpaths)
        if (!curve->Vertices.empty())
            return &curve->Vertices.front();
    return nullptr;
}

const TAVertice3d* TOpManagerField::LastToolpathVertex() const
{
    if (Toolpaths.empty() || Toolpaths.back()->Vertices.empty())
        return nullptr;
    return &Toolpaths.back()->Vertices.back();
}

int32_t TOpManagerField::ToolpathVertexCount() const
{
    int32_t n = 0;
    for (const auto& curve : Toolpaths)
        n += curve->VertexCount();
    return n;
}

void TOpManagerField::ToolpathToGeometry(TQV_01Cmp2D& document) const
{
    for (const auto& curve : Toolpaths)
        CurveToDrawing(*curve, document);
}

void TOpManagerField::SaveToStream(TStream& stream)
{
    // This writes the layout with the kind first, which the loader reads for signatures after
    // "QV-003".
    WriteInt32(stream, Kind);
    Parameters->SaveToStream(stream, Kind, SwitchedOff != 0);
    // Counts are stored minus one, so an empty list writes -1.
    WriteInt32(stream, Chains.Count() - 1);
    for (auto& chain : Chains.Items) {
        // Each chain is stamped with the list's direction before it is saved; the loader takes the
        // list's flag from each chain's Tag.
        chain->Reversed = Chains.DirectionReversed;
        chain->SaveToStream(stream);
    }
    WriteInt32(stream, static_cast<int32_t>(Toolpaths.size()) - 1);
    for (const auto& curve : Toolpaths)
        curve->SaveToStream(stream);
    WriteStreamEx(stream, Comment);
}

void TOpManagerField::LoadFromStream(TStream& stream, std::string_view version)
{
    const std::string ver(version);
    // Signatures after "QV-003" store the kind before the parameters.
    const bool kindFirst = SignatureGreater(version, "QV-003");
    try {
        if (kindFirst) {
            Kind = ReadStoredKind(stream);
            Chains.HasInfoLabel = KindHasChainInfo(Kind, false);
            // The parameters get the stored kind's tool record before they are read.
            Parameters->CreateToolData(Kind);
        }
        // A true return marks the operation switched off.
        if (Parameters->LoadFromStream(stream, version, Kind))
            SwitchedOff = 1;

        // int64 keeps the stored count plus one from overflowing. A count that CanHold rejects, at
        // 5 per record, fails before any chain is built.
        const int64_t chains = int64_t{ReadInt32(stream)} + 1;
        if (chains < 0 || !stream.CanHold(chains, 5))
            throw ECADFileNotValid(kInvalidStream);
        for (int64_t i = 0; i < chains; ++i) {
            auto chain = std::make_unique<TCatena>();
            chain->LoadFromStream(stream, ver);
            // A chain with no vertices is dropped; the list's direction flag follows the last
            // chain kept.
            if (chain->Vertices.empty())
                continue;
            Chains.DirectionReversed = chain->Tag > 0 ? 1 : 0;
            Chains.AddChain(std::move(chain));
        }

        const int64_t curves = int64_t{ReadInt32(stream)} + 1;
        if (curves < 0 || !stream.CanHold(curves, 5))
            throw ECADFileNotValid(kInvalidStream);
        // Signatures up to "QV-002" hold 2D toolpath records, which are read only to move past
        // them; the flag marks them in the tree.
        const bool oldForm = !SignatureGreater(version, "QV-002");
        for (int64_t i = 0; i < curves; ++i) {
            if (oldForm) {
                TCurvaNci discarded;
                discarded.LoadFromStream(stream, ver);
                ToolpathsDiscarded = 1;
                continue;
            }
            auto curve = std::make_unique<TCurvaNci3d>();
            curve->LoadFromStream(stream, version);
            Toolpaths.push_back(std::move(curve));
        }

        // In the old order, the kind follows the toolpaths and replaces the placeholder 0 the
        // operation was built with.
        if (!kindFirst) {
            Kind = ReadStoredKind(stream);
            Parameters->OpKind = Kind;
            Chains.HasInfoLabel = KindHasChainInfo(Kind, true);
            // The parameters were read with the mill record of the
            // placeholder kind; a lathe or laser operation gets a record of
            // its own machine that keeps the tool's name and feed.
            if (OpKindInfo(Kind).Tool != TOpToolRecord::Mill) {
                std::unique_ptr<TDatiUtBase> mill = std::move(Parameters->ToolData);
                Parameters->CreateToolData(Kind);
                if (mill && Parameters->ToolData) {
                    Parameters->ToolData->ToolName = mill->ToolName;
                    Parameters->ToolData->Feed = mill->Feed;
                }
            }
        }
        // The comment is present unless the signature is earlier than "QV-002".
        if (!SignatureLess(version, "QV-002"))
            Comment = ReadStreamEx(stream);
        RestoreCompCodes(*this);
    } catch (const ECADFileNotValid&) {
        throw;
    } catch (const std::exception&) {
        // Any other standard exception becomes the same ECADFileNotValid, so callers handle a
        // single type.
        throw ECADFileNotValid(kInvalidStream);
    }
}

// --- TOpManager ---------------------------------------------------------------

TOpManagerField* TOpManager::AddOperation(std::unique_ptr<TOpManagerField> op)
{
    Operations.push_back(std::move(op));
    // LastIndex counts additions and is never lowered by deletes, so it can exceed Count() - 1.
    ++LastIndex;
    return Operations.back().get();
}

void TOpManager::DeleteOperation(int32_t index)
{
    if (index < 0 || index >= Count())
        return;
    // Erasing frees the operation, which runs its destructor: the freed hook and the reset of the
    // current-operation pointer.
    Operations.erase(Operations.begin() + index);
}

void TOpManager::DeleteAll()
{
    Operations.clear();
}

int32_t TOpManager::IndexOf(const TOpManagerField* op) const
{
    for (size_t i = 0; i < Operations.size(); ++i)
        if (Operations[i].get() == op)
            return static_cast<int32_t>(i);
    return -1;
}

TOpManagerField* TOpManager::OperationAfter(const TOpManagerField* op) const
{
    const int32_t i = IndexOf(op);
    if (i < 0 || i + 1 >= Count())
        return nullptr;
    return Operations[static_cast<size_t>(i + 1)].get();
}

TOpManagerField* TOpManager::OperationBefore(const TOpManagerField* op) const
{
    const int32_t i = IndexOf(op);
    if (i <= 0)
        return nullptr;
    return Operations[static_cast<size_t>(i - 1)].get();
}

TOpManagerField* TOpManager::LastOperation() const
{
    if (Operations.empty())
        return nullptr;
    if (Operations.back()->IsNew)
        return Operations.back().get();
    if (Operations.size() < 2)
        return nullptr;
    return Operations[Operations.size() - 2].get();
}

void TOpManager::InitTree(TOperationsTree& tree)
{
    // The tree keeps a single root; a tree that already has one is left alone.
    if (tree.Root() != NoOpTreeNode)
        return;
    const TOpTreeNode root = tree.AddRoot(LangMainText(LangKeys::frmMain::OpTreeRoot) + " " + PostInfo().PostName());
    tree.Expand(root, true);
}

void TOpManager::SetNodeText(TOperationsTree& tree, TOpTreeNode node, const std::string& text)
{
    tree.SetText(node, text);
}

void TOpManager::SaveToStream(TStream& stream)
{
    // Stored minus one, like the per-operation counts.
    WriteInt32(stream, Count() - 1);
    for (auto& op : Operations)
        op->SaveToStream(stream);
}

void TOpManager::LoadFromStream(TStream& stream, std::string_view version)
{
    // Operations are gathered here first, so that keep can deliver them on success and on both
    // failure paths.
    std::vector<std::unique_ptr<TOpManagerField>> read;
    // What was read before a failing record stays.
    const auto keep = [&] {
        if (HoldLoaded) {
            for (auto& op : read)
                Held.push_back(std::move(op));
        } else {
            AppendLoaded(std::move(read));
        }
    };
    try {
        // A count that CanHold rejects, at 1 per record, fails before any operation is built.
        const int64_t count = int64_t{ReadInt32(stream)} + 1;
        if (count < 0 || !stream.CanHold(count, 1))
            throw ECADFileNotValid(kInvalidStream);
        // Newer records are built as kind 10, which the stored kind always replaces; older ones
        // are built as kind 0 until their kind is read after the toolpaths.
        const int placeholder = SignatureGreater(version, "QV-003") ? OpKind::LoaderNew : OpKind::LoaderOld;
        for (int64_t i = 0; i < count; ++i) {
            // The placeholder is never a lathe kind, so the constructor makes the display group
            // and parameters but copies no lathe points.
            auto op = std::make_unique<TOpManagerField>(placeholder);
            op->LoadFromStream(stream, version);
            read.push_back(std::move(op));
        }
    } catch (const ECADFileNotValid&) {
        keep();
        // An ECADFileNotValid is rethrown as it is, after the partial list is delivered.
        throw;
    } catch (const std::exception&) {
        keep();
        throw ECADFileNotValid(kInvalidStream);
    }
    keep();
}

void TOpManager::AppendLoaded(std::vector<std::unique_ptr<TOpManagerField>>&& ops)
{
    for (auto& op : ops) {
        // Each operation is added to the list before its tree node is made, and the page is shown
        // once per operation.
        TOpManagerField* added = AddOperation(std::move(op));
        if (TOperationsShell* shell = OperationsShell()) {
            if (TOperationsTree* tree = shell->OperationsTree())
                AddOperationNode(*tree, *added);
            shell->ShowOperationsPage();
        }
    }
    ops.clear();
}

TOpManager& OpManager()
{
    // The manager is a function-local static, made on the first call and kept until the program
    // ends.
    static TOpManager manager;
    return manager;
}

TOpManagerField* CurrentOperation()
{
    return g_CurrentOperation;
}

void SetCurrentOperation(TOpManagerField* op)
{
    g_CurrentOperation = op;
}

TOperationsHooks::TOperationsHooks()
{
    // The lambdas capture nothing and reach the manager through OpManager() each time they run.
    SetSaveOperationsHook([](TStream& stream) { OpManager().SaveToStream(stream); });
    SetLoadOperationsHook(
        [](TStream& stream, std::string_view signature) { OpManager().LoadFromStream(stream, signature); });
}

TOperationsHooks::~TOperationsHooks()
{
    // Both hooks are cleared by installing empty functions.
    SetSaveOperationsHook({});
    SetLoadOperationsHook({});
}

// --- Captions and the tree ------------------------------------------------------

std::string OperationKindCaption(const TOpManagerField& op)
{
    // An unknown kind gets the LoaderNew caption through OpKindInfo's fallback.
    std::string text = LangMainText(OpKindInfo(op.Kind).CaptionKey);
    // Without parameters or tool data, the caption is the kind's text alone.
    const TDatiUtBase* tool = op.Parameters ? op.Parameters->ToolData.get() : nullptr;
    if (!tool)
        return text;
    const std::string sizeAndName = FormatCoord(tool->Diameter) + " (" + tool->ToolName + ")";
    if (IsLaserKind(op.Kind))
        return text + " " + LangMainText(LangKeys::frmMain::OpToolDiameter) + sizeAndName;
    if (IsLatheKind(op.Kind))
        return text + " " + LangMainText(LangKeys::frmMain::OpInsertRadius) + sizeAndName;
    // For the other kinds, the tool number is appended directly to the kind text, with no space
    // before it.
    return text + std::to_string(tool->ToolNumber) + " " + LangMainText(LangKeys::frmMain::OpToolDiameter) +
           sizeAndName;
}

std::string OperationCaption(const TOpManagerField& op)
{
    std::string text = OperationKindCaption(op);
    if (!op.Comment.empty())
        text += " " + op.Comment;
    return text;
}

void AddOperationNode(TOperationsTree& tree, TOpManagerField& op)
{
    const TOpTreeNode root = tree.Root();
    if (root == NoOpTreeNode)
        return;
    const TOpTreeNode node = tree.AddChild(root, OperationCaption(op), &op);
    tree.SetImage(node, OpTreeImage::Operation);
    const TOpTreeNode params = tree.AddChild(node, LangMainText(LangKeys::frmMain::OpTreeParameters), nullptr);
    tree.SetImage(params, op.ToolpathsDiscarded ? OpTreeImage::Discarded : OpTreeImage::Parameters);
    const TOpTreeNode path = tree.AddChild(
        node, LangMainText(LangKeys::frmMain::OpTreeToolpath) + " (" + std::to_string(op.ToolpathVertexCount()) + ")",
        nullptr);
    tree.SetImage(path, OpTreeImage::Toolpath);
    tree.Expand(root, false);
    if (op.SwitchedOff) {
        tree.SetImage(node, OpTreeImage::SwitchedOff);
        tree.Collapse(node);
    } else {
        tree.Expand(node, true);
    }
    // UpdateOperationNode finds the node through this field.
    op.TreeNode = node;
}

void UpdateOperationNode(TOperationsTree& tree, TOpManagerField& op)
{
    if (tree.Root() == NoOpTreeNode || op.TreeNode == NoOpTreeNode)
        return;
    tree.SetText(op.TreeNode, OperationCaption(op));
    // Child 1 is the toolpath node and child 0 the parameters node, in the order AddOperationNode
    // adds them.
    tree.SetText(tree.Child(op.TreeNode, 1),
                 LangMainText(LangKeys::frmMain::OpTreeToolpath) + " (" + std::to_string(op.ToolpathVertexCount()) +
                     ")");
    // The discarded image lasts only until the first update after loading.
    if (op.ToolpathsDiscarded) {
        tree.SetImage(tree.Child(op.TreeNode, 0), OpTreeImage::Parameters);
        op.ToolpathsDiscarded = 0;
    }
}
