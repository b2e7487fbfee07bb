/*
 * Builds the CNC tab of the main window (an operations tree with two buttons under it), the
 * machining menu and the tree's popup menu, and routes their clicks to handlers that create,
 * delete, edit, switch off, simulate and post the operations held by OpManager. Most handlers act
 * on the tree's current item and branch on its level: 0 for the top node, 1 for an operation and 2
 * for a child of an operation. The operation pages report new or changed operations through the
 * TreeChanged hook and reach the simulator through ShowWholePath. The destructor clears both hooks
 * and restores the operations shell that was active before. Four optional hooks (LettersClick,
 * ParallelClick, EditNcClick and GrblClick) and ToolpathToGeometry are function slots, and
 * RefreshHookItems enables their items only while they are set.
 */
#include "app/mainwin/MachiningMenu.h"

#include "app/frmMain.h"
#include "app/machining/MachiningContext.h"
#include "app/machining/OperationPages.h"
#include "app/mainwin/MenuItems.h"
#include "app/toolwin/frmToolWin.h"
#include "cad/program/EventGuard.h"
#include "cad/ui/AnsiText.h"
#include "cad/ui/InfoEdit.h"
#include "app/machining/ParallelPages.h"
#include "cam/ops/OpManager.h"
#include "core/entities/QV_STLSurf.h"
#include "core/model/UserNotifier.h"
#include "core/settings/AppConfig.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "core/settings/NumberText.h"
#include "nc/sim/OperationSim.h"
#include "nc/sim/Simulatore2D.h"
#include "nc/writer/ProgramGeneration.h"
#include "nc/writer/ScriveGCode.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>

namespace {

// PopupTreeCnc in order: name, image list, image.
struct TPopupSpec {
    // Object name of the action and key into BuildMenus' handlers map; a name missing there makes
    // handlers.at throw.
    const char* Name;
    // Image list that Image indexes into.
    TImageList List;
    int Image;
};
// The popup is filled in this order; which items are visible is decided on each right click in
// TreeCncContextPopup.
constexpr TPopupSpec PopupItems[] = {
    {"mnuSelPost", TImageList::File, 15},    {"mnuDelete", TImageList::File, 16},
    {"mnuCncNew", TImageList::File, 0},      {"mnuCncContour", TImageList::File, 10},
    {"mnuCncPocket", TImageList::File, 11},  {"mnuCncDrill", TImageList::File, 12},
    {"mnuCncWrite", TImageList::File, 38},   {"mnuCncParallel", TImageList::File, 29},
    {"mnuEditNc", TImageList::File, 13},     {"mnuEditParam", TImageList::Cnc, 3},
    {"mnuShowNci", TImageList::File, 18},    {"mnuSimulate", TImageList::File, 17},
    {"mnuOpOnOff", TImageList::File, 19},    {"mnuPostThis", TImageList::Cnc, 6},
    {"mnuTp2Geo", TImageList::Cnc, 8},
};

// Images of an operation node.
constexpr int CollapsedImage = 1;
// Also the image an operation gets back when it is switched on again in mnuOpOnOffClick.
constexpr int ExpandedImage = 2;

// The text must already be translated; only the caption goes through LangText here.
void Warn(const std::string& text, std::string_view caption)
{
    UserNotifier().ShowMessage(EMessageKind::Warning, text, LangText(caption));
}

} // namespace

// m_Simulator is set here and set again by SetSimulator, which also installs the pages'
// ShowWholePath hook.
TMachiningMenu::TMachiningMenu(TfrmMain& window, TOperationPages& pages, TAppConfig& config, TSimulatore2D* simulator)
    : m_Window(window), m_Pages(pages), m_Config(config), m_Simulator(simulator)
{
    // Letters is made here like the other kinds; through its hook slot the
    // item follows the enabling rule of RefreshHookItems.
    LettersClick = [this] { mnuCncWriteClick(); };
    ParallelClick = [this] { mnuCncParallelClick(); };
    // Must run before BuildMenus: the popup is parented to m_TreeCnc, and m_Tree is created here.
    BuildCncTab();
    BuildMenus();
    SetSimulator(simulator);
    // The previous shell is kept so the destructor can put it back.
    m_PreviousShell = SetOperationsShell(this);
    OpManager().InitTree(*m_Tree);
    // added is true for a newly created operation, which gets a new node; otherwise the
    // operation's existing node is updated.
    m_Pages.TreeChanged = [this](TOpManagerField& op, bool added) {
        if (added)
            AddOperationNode(*m_Tree, op);
        else
            UpdateOperationNode(*m_Tree, op);
    };
}

TMachiningMenu::~TMachiningMenu()
{
    // Both hooks capture this menu or its simulator, so they are cleared before the menu goes away
    // and the pages can no longer call into it.
    m_Pages.TreeChanged = nullptr;
    m_Pages.ShowWholePath = nullptr;
    SetOperationsShell(m_PreviousShell);
}

// Can be called again to swap or remove the simulator; the pages' hook always follows the current
// one.
void TMachiningMenu::SetSimulator(TSimulatore2D* simulator)
{
    m_Simulator = simulator;
    if (!simulator) {
        // With no simulator the pages find ShowWholePath empty.
        m_Pages.ShowWholePath = nullptr;
        return;
    }
    // Captures the simulator pointer, not this; it draws the whole path of op with the flag true
    // and returns the simulator's total time for that path.
    m_Pages.ShowWholePath = [simulator](TOpManagerField& op) {
        simulator->ShowWholePath(&SimOperation(op), true);
        return simulator->GetTotalTime();
    };
}

void TMachiningMenu::BuildCncTab()
{
    // Depends on a child widget named "tabCnc" existing in the window's tab control.
    QWidget* tab = m_Window.GeoCncTabs().findChild<QWidget*>(QStringLiteral("tabCnc"));
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(2, 2, 2, 2);
    m_TreeCnc = new QTreeWidget(tab);
    m_TreeCnc->setObjectName(QStringLiteral("TreeCnc"));
    m_TreeCnc->setHeaderHidden(true);
    m_TreeCnc->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_TreeCnc);
    // The object names set here are what the connects below use to find the buttons, and they are
    // also the language keys for the captions.
    for (const char* name : {"sbtRunPst", "sbtChangePst"}) {
        auto* button = new QPushButton(AnsiToQString(LangMainCaption(name)), tab);
        button->setObjectName(QString::fromLatin1(name));
        layout->addWidget(button);
    }
    m_Tree = std::make_unique<TOperationsTreeView>(*m_TreeCnc);

    // Wraps a handler so that each signal runs it through GuardedCall.
    const auto guarded = [](auto fn) { return [fn] { GuardedCall(fn); }; };
    QObject::connect(tab->findChild<QPushButton*>(QStringLiteral("sbtRunPst")), &QPushButton::clicked, tab,
                     guarded([this] { sbWriteIsoClick(); }));
    QObject::connect(tab->findChild<QPushButton*>(QStringLiteral("sbtChangePst")), &QPushButton::clicked, tab,
                     guarded([this] { mnuSelPostClick(); }));
    QObject::connect(m_TreeCnc, &QTreeWidget::itemClicked, m_TreeCnc, guarded([this] { TreeCncClick(); }));
    QObject::connect(m_TreeCnc, &QTreeWidget::itemDoubleClicked, m_TreeCnc, guarded([this] { TreeCncDblClick(); }));
    QObject::connect(m_TreeCnc, &QTreeWidget::customContextMenuRequested, m_TreeCnc,
                     [this](const QPoint& position) { GuardedCall([&] { TreeCncContextPopup(position); }); });
    // An operation node that is not switched off shows whether it is open.
    const auto follow = [this](QTreeWidgetItem* item, int image) {
        TOpManagerField* op = TOperationsTreeView::Level(item) == 1 ? TOperationsTreeView::Operation(item) : nullptr;
        if (op && !op->SwitchedOff)
            m_Tree->SetImage(TOperationsTreeView::Node(item), image);
    };
    QObject::connect(m_TreeCnc, &QTreeWidget::itemExpanded, m_TreeCnc,
                     [follow](QTreeWidgetItem* item) { GuardedCall([&] { follow(item, ExpandedImage); }); });
    QObject::connect(m_TreeCnc, &QTreeWidget::itemCollapsed, m_TreeCnc,
                     [follow](QTreeWidgetItem* item) { GuardedCall([&] { follow(item, CollapsedImage); }); });
}

void TMachiningMenu::BuildMenus()
{
    // The returned lambda holds a reference to the member slot and reads it at click time, so a
    // hook assigned after the menus are built works without rebuilding them.
    const auto hook = [](std::function<void()>& slot) {
        return [&slot] {
            if (slot)
                slot();
        };
    };
    // Keyed by object name. Every name in MachiningMenuItems and PopupItems must appear here,
    // because the lookups below use at and throw on a missing key.
    const std::map<std::string, std::function<void()>> handlers = {
        {"mnuCncNew", [this] { mnuNewClick(); }},
        {"mnuCncContour", [this] { mnuContourClick(); }},
        {"mnuCncPocket", [this] { mnuPocketClick(); }},
        {"mnuCncDrill", [this] { mnuCncDrillClick(); }},
        {"mnuCncWrite", hook(LettersClick)},
        {"mnuCncParallel", hook(ParallelClick)},
        {"mnuEditNc", hook(EditNcClick)},
        {"mnuCncGrbl", hook(GrblClick)},
        {"mnuSelPost", [this] { mnuSelPostClick(); }},
        {"mnuDelete", [this] { mnuDeleteOpClick(); }},
        {"mnuEditParam", [this] { mnuEditParamClick(); }},
        {"mnuShowNci", [this] { mnuShowNciClick(); }},
        {"mnuSimulate", [this] { mnuSimulateClick(); }},
        {"mnuOpOnOff", [this] { mnuOpOnOffClick(); }},
        {"mnuPostThis", [this] { mnuPostThisClick(); }},
        {"mnuTp2Geo",
         [this] {
             // SelectedOperation(true) accepts only operation nodes. Nothing happens if no
             // converter is set or the operation's Kind is 8.
             if (TOpManagerField* op = SelectedOperation(true); op && ToolpathToGeometry && op->Kind != 8)
                 ToolpathToGeometry(*op);
         }},
    };
    if (auto* machining = m_Window.findChild<QMenu*>(QStringLiteral("mnuCnc"))) {
        // The menu's existing items are removed first, so it holds only the entries of
        // MachiningMenuItems.
        machining->clear();
        for (const TMenuItemSpec& spec : MachiningMenuItems)
            CreaItemMenu(spec.Name, *machining, handlers.at(spec.Name), spec.Image, TImageList::File);
    }
    m_Popup = new QMenu(m_TreeCnc);
    m_Popup->setObjectName(QStringLiteral("PopupTreeCnc"));
    for (const TPopupSpec& spec : PopupItems)
        m_PopupItems[spec.Name] = CreaItemMenu(spec.Name, *m_Popup, handlers.at(spec.Name), spec.Image, spec.List);
    // Its check mark is set each time the popup opens, from the operation's Shown flag.
    m_PopupItems["mnuShowNci"]->setCheckable(true);
    RefreshHookItems();
}

// Call this after assigning any of the hook slots or ToolpathToGeometry, so the items' enabled
// state matches the slots.
void TMachiningMenu::RefreshHookItems()
{
    const std::pair<const char*, const std::function<void()>*> hooks[] = {
        {"mnuCncWrite", &LettersClick}, {"mnuCncParallel", &ParallelClick}, {"mnuEditNc", &EditNcClick},
        {"mnuCncGrbl", &GrblClick}};
    QMenu* machining = m_Window.findChild<QMenu*>(QStringLiteral("mnuCnc"));
    for (const auto& [name, hook] : hooks) {
        // An empty std::function converts to false, which disables the item both in the menu bar
        // and in the popup.
        const bool there = static_cast<bool>(*hook);
        if (QAction* item = machining ? machining->findChild<QAction*>(QString::fromLatin1(name)) : nullptr)
            item->setEnabled(there);
        if (QAction* item = PopupItem(name))
            item->setEnabled(there);
    }
    // mnuTp2Geo exists only in the popup, so only the popup item is updated.
    if (QAction* item = PopupItem("mnuTp2Geo"))
        item->setEnabled(static_cast<bool>(ToolpathToGeometry));
}

// Unlike m_PopupItems.at, an unknown name gives nullptr instead of throwing.
QAction* TMachiningMenu::PopupItem(const std::string& name) const
{
    const auto it = m_PopupItems.find(name);
    return it == m_PopupItems.end() ? nullptr : it->second;
}

void TMachiningMenu::ShowOperationsPage()
{
    // Switches the tab control to its second page.
    m_Window.GeoCncTabs().setCurrentIndex(1);
}

// --- New operations ---------------------------------------------------------------------

void TMachiningMenu::RemoveCurrentMarkers()
{
    // Does nothing when no operation is current.
    if (TOpManagerField* op = m_Pages.Context().CurrentOperation())
        op->Parameters->Tabs.RemoveMarkers();
}

// The order matters: markers of the old current operation go before it is replaced, and
// beforePages runs after the page is shown but before ImpostaDialoghi(kind) fills the dialogs.
void TMachiningMenu::NewOperation(int kind, bool removeMarkers, const std::function<void()>& beforePages)
{
    if (removeMarkers)
        RemoveCurrentMarkers();
    // The context takes ownership of the new operation and returns a pointer to it.
    TOpManagerField* op = m_Pages.Context().SetNewOperation(std::make_unique<TOpManagerField>(kind));
    // The 3D boundary chain has a label of its own.
    op->Chains.HasInfoLabel = kind != OpKind::Parallel3D;
    ShowOperationsPage();
    m_Window.InfoEdit().SetReadOnly(false);
    if (beforePages)
        beforePages();
    m_Pages.ImpostaDialoghi(kind);
}

// While the tool window is visible, every menu command that creates an operation does nothing.
bool TMachiningMenu::PagesUp() const
{
    // A page set that is up stays; nothing new is made behind it.
    return m_Window.ToolWin().isVisible();
}

void TMachiningMenu::mnuContourClick()
{
    if (!PagesUp())
        NewOperation(OpKind::Contour, true);
}

void TMachiningMenu::mnuPocketClick()
{
    if (!PagesUp())
        NewOperation(OpKind::Pocket, false);
}

void TMachiningMenu::mnuCncDrillClick()
{
    if (!PagesUp())
        NewOperation(OpKind::Drilling, false);
}

void TMachiningMenu::mnuCncParallelClick()
{
    if (PagesUp())
        return;
    // The surface must be the drawing's first object.
    TQV_STLSurf* surface = m_Pages.Surface();
    // Without a surface, a warning is shown and no operation is created.
    if (!surface) {
        Warn(LangText(LangKeys::String::NoStlSurface), LangKeys::String::ErrorCaption);
        return;
    }
    // The box is copied into the lambda, so the limits shown come from the surface as it was at
    // the click.
    const TBox3D box = surface->Box3D();
    NewOperation(OpKind::Parallel3D, true, [this, box] { m_Pages.Parallel().ShowSurfaceLimits(box); });
}

void TMachiningMenu::mnuCncWriteClick()
{
    if (!PagesUp())
        NewOperation(OpKind::Letters, false);
}

// --- Deleting ---------------------------------------------------------------------------

void TMachiningMenu::DeleteOperationNode(QTreeWidgetItem* item)
{
    if (TOperationsTreeView::Level(item) != 1)
        return;
    QTreeWidgetItem* root = item->parent();
    // The child's position under the top node is used as the OpManager index, so the tree order
    // must match the list order.
    const int index = root->indexOfChild(item);
    if (index >= 0 && index < OpManager().Count())
        m_Pages.OperationDeleting(OpManager().Operation(index));
    OpManager().DeleteOperation(index);
    // Deleting the item also removes it from the tree.
    delete item;
}

void TMachiningMenu::DeleteAllOperations()
{
    if (QTreeWidgetItem* root = m_TreeCnc->topLevelItem(0)) {
        // Runs from the last child to the first, so the indexes of the children not yet deleted
        // stay the same after each removal.
        for (int i = root->childCount() - 1; i >= 0; --i)
            DeleteOperationNode(root->child(i));
    }
    // Clears the current operation, which may point to a deleted one.
    m_Pages.Context().SetCurrentOperation(nullptr);
}

void TMachiningMenu::mnuNewClick()
{
    QTreeWidgetItem* root = m_TreeCnc->topLevelItem(0);
    // With an empty tree there is nothing to delete and the user is not asked.
    if (!root || root->childCount() == 0)
        return;
    // Any answer other than Yes keeps all operations.
    if (UserNotifier().AskYesNo(LangText(LangKeys::String::DeleteAllOperations),
                                LangText(LangKeys::String::ErrorCaption)) != EUserAnswer::Yes)
        return;
    DeleteAllOperations();
}

void TMachiningMenu::mnuDeleteOpClick()
{
    QTreeWidgetItem* item = Selected();
    // Only operation nodes are deleted, but the views are repainted whatever was selected.
    if (TOperationsTreeView::Level(item) == 1) {
        DeleteOperationNode(item);
        m_Pages.Context().SetCurrentOperation(nullptr);
    }
    if (RepaintViews)
        RepaintViews();
}

// --- The selected operation -------------------------------------------------------------------

QTreeWidgetItem* TMachiningMenu::Selected() const
{
    return m_TreeCnc->currentItem();
}

// operationOnly true accepts only level 1; false also accepts level 2 and returns the parent's
// operation. For example, a level-2 item with operationOnly true gives nullptr.
TOpManagerField* TMachiningMenu::SelectedOperation(bool operationOnly)
{
    QTreeWidgetItem* item = Selected();
    const int level = TOperationsTreeView::Level(item);
    if (level != 1 && (operationOnly || level != 2))
        return nullptr;
    TOpManagerField* op = TOperationsTreeView::Operation(item);
    // Only operations of the list (a stale item carries nothing).
    if (!op || OpManager().IndexOf(op) < 0)
        return nullptr;
    return op;
}

// Removes the markers of the previous current operation, points the operation's TreeNode at its
// operation node, and opens the pages on it.
void TMachiningMenu::OpenForEditing(TOpManagerField& op, QTreeWidgetItem* node)
{
    RemoveCurrentMarkers();
    op.TreeNode = TOperationsTreeView::Node(node);
    m_Pages.Edit(op);
}

void TMachiningMenu::mnuEditParamClick()
{
    QTreeWidgetItem* item = Selected();
    if (TOpManagerField* op = SelectedOperation(false))
        OpenForEditing(*op, TOperationsTreeView::Level(item) == 2 ? item->parent() : item);
}

void TMachiningMenu::mnuOpOnOffClick()
{
    TOpManagerField* op = SelectedOperation(true);
    if (!op)
        return;
    QTreeWidgetItem* item = Selected();
    // Toggles between 0 and 1.
    op->SwitchedOff = op->SwitchedOff ? 0 : 1;
    if (op->SwitchedOff) {
        // A switched-off operation is collapsed and shows the switched-off image. Switching it
        // back on expands it with ExpandedImage, the same image the follow handler uses.
        m_Tree->SetImage(TOperationsTreeView::Node(item), OpTreeImage::SwitchedOff);
        item->setExpanded(false);
    } else {
        m_Tree->SetImage(TOperationsTreeView::Node(item), ExpandedImage);
        item->setExpanded(true);
    }
}

void TMachiningMenu::mnuPostThisClick()
{
    TOpManagerField* op = SelectedOperation(true);
    // A switched-off operation is never posted on its own.
    if (!op || op->SwitchedOff)
        return;
    // It becomes the current operation so that ScriveIso(true) writes this one.
    m_Pages.Context().SetCurrentOperation(op);
    op->TreeNode = TOperationsTreeView::Node(Selected());
    ScriveIso(true);
}

void TMachiningMenu::mnuSimulateClick()
{
    // Ignored when no simulator is set or a simulation is already running.
    if (!m_Simulator || m_Simulator->Running())
        return;
    TOpManagerField* op = SelectedOperation(false);
    if (!op)
        return;
    m_Simulator->SelectOperation(&SimOperation(*op));
    // Opens the simulation page in the tool window.
    m_Window.ToolWin().ShowPages({"tabSimulate"}, "twSim", 298, 300);
}

void TMachiningMenu::mnuShowNciClick()
{
    TOpManagerField* op = SelectedOperation(false);
    if (!op || !m_Simulator)
        return;
    // Called with the flag false, where the pages' ShowWholePath hook passes true.
    m_Simulator->ShowWholePath(&SimOperation(*op), false);
    // The time is shown only if the operation is marked Shown after the call and the pages have a
    // text hook.
    if (op->Shown && m_Pages.ShowInfoText)
        m_Pages.ShowInfoText(LangText(LangKeys::String::SimMachiningTime) + SecondsToHMS(m_Simulator->GetTotalTime()));
}

void TMachiningMenu::mnuSelPostClick()
{
    m_Window.ShowStatusMessage(LangText(LangKeys::String::StatusPostPage));
    m_Window.ToolWin().ShowPages({"tabPostSel"}, "twPostSel", 274, 382);
}

void TMachiningMenu::sbWriteIsoClick()
{
    // Writes every operation, not only the selected one.
    ScriveIso(false);
}

// --- G-code output ------------------------------------------------------------------------------

void TMachiningMenu::ScriveIso(bool currentOnly)
{
    // Nothing to write: no operation was ever added, or every one was
    // deleted since.
    if (OpManager().LastIndex < 0 || OpManager().Count() == 0) {
        Warn(LangText(LangKeys::String::NothingToSave), LangKeys::String::SaveCaption);
        return;
    }
    // The writer is shared, so the file name chosen here persists for later saves.
    TScriveGCode& writer = GCodeWriter();
    // Said before a file is asked for.
    if (RefuseUnreadPost(writer))
        return;
    // So are toolpaths the post would cut short of their depth.
    if (RefuseStaleDepthPasses(OpManager(), currentOnly))
        return;
    const std::string ext = writer.FileExtension;
    // The writer's name changes only once a file is chosen: it is also the
    // machine window's last program.
    const std::string offered = writer.OutputFileName().empty() ? std::string("t") : writer.OutputFileName();
    TFileRequest request;
    request.Filters = {TFileFilter{"GCode files", {ext}}};
    request.Folder = m_Config.FilePath_Cnc;
    // The extension is stripped and DefaultSuffix adds it back, so for example "dir/part.nc" is
    // offered as "dir/part".
    request.FileName = std::filesystem::path(offered).replace_extension().string();
    request.DefaultSuffix = ext;
    request.OverwritePrompt = true;
    const std::string chosen = UserNotifier().AskSaveFileName(request);
    // If the dialog is cancelled, nothing is written and the writer's file name stays as it was.
    if (chosen.empty())
        return;
    writer.SetFileName(chosen);
    // The chosen folder is remembered as the next starting folder.
    m_Config.FilePath_Cnc = std::filesystem::path(chosen).parent_path().string();
    if (currentOnly)
        WriteCurrentOperation(OpManager(), true);
    else
        WriteProgram(OpManager(), true);
}

// --- Tree events --------------------------------------------------------------------------------

void TMachiningMenu::TreeCncClick()
{
    const int level = TOperationsTreeView::Level(Selected());
    // Only operation nodes can be renamed in place, with the edit key or a click on an item that
    // is already selected.
    m_TreeCnc->setEditTriggers(level == 1 ? QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked
                                          : QAbstractItemView::NoEditTriggers);
}

void TMachiningMenu::TreeCncDblClick()
{
    QTreeWidgetItem* item = Selected();
    if (TOperationsTreeView::Level(item) != 2)
        return;
    TOpManagerField* op = SelectedOperation(false);
    if (!op)
        return;
    // Double-clicking an operation's first child opens its parameters for editing; double-clicking
    // any other child starts a simulation.
    if (item->parent()->indexOfChild(item) == 0)
        OpenForEditing(*op, item->parent());
    else
        mnuSimulateClick();
}

// Hides every popup item, then shows the set that fits what was clicked. A click on empty space
// shows the commands that create operations.
void TMachiningMenu::TreeCncContextPopup(const QPoint& position)
{
    m_Window.InfoEdit().SetReadOnly(false);
    QTreeWidgetItem* item = m_TreeCnc->itemAt(position);
    for (const auto& [name, action] : m_PopupItems)
        action->setVisible(false);
    const auto show = [this](std::initializer_list<const char*> names) {
        for (const char* name : names)
            m_PopupItems.at(name)->setVisible(true);
    };
    if (!item) {
        show({"mnuSelPost", "mnuCncNew", "mnuCncContour", "mnuCncPocket", "mnuCncDrill", "mnuCncWrite",
              "mnuCncParallel", "mnuEditNc"});
    } else {
        // The clicked item becomes current, because every popup handler reads Selected().
        m_TreeCnc->setCurrentItem(item);
        const int level = TOperationsTreeView::Level(item);
        TOpManagerField* op = TOperationsTreeView::Operation(item);
        if (level == 0)
            show({"mnuSelPost"});
        else if (level == 1)
            show({"mnuDelete", "mnuEditParam", "mnuShowNci", "mnuSimulate", "mnuOpOnOff", "mnuPostThis", "mnuTp2Geo"});
        else if (level == 2)
            show({"mnuEditParam", "mnuShowNci", "mnuSimulate"});
        // A node with no operation leaves the item unchecked.
        m_PopupItems.at("mnuShowNci")->setChecked(op && op->Shown);
    }
    // The position is in viewport coordinates and is mapped to the global position of the popup.
    m_Popup->popup(m_TreeCnc->viewport()->mapToGlobal(position));
}
