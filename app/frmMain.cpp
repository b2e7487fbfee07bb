/*
 * Builds and runs the main window: the scene view in the middle, a docked Geometry/Machining tab
 * panel, the File and View menus, four top toolbars, the status bar, and the floating tool window
 * whose pages carry the drawing and machining commands. The constructor's order matters: the
 * status bar exists before the work monitor that writes into its labels, the file commands exist
 * before the toolbars and tool window that use them, and the tool window exists before the
 * machining pages and the dialogs that hook into it. File, menu and key commands run inside
 * GuardedCall, and the file commands report back through callbacks that update the caption, the
 * recent-file list and the panel. The window also stands as the program's shell services, work
 * monitor and panel readout, keeps the previous ones, and puts them back in its destructor after
 * cutting the callbacks that the longer-lived program, scene and tool window hold into it.
 */
#include "app/frmMain.h"

#include "app/FileCommands.h"
#include "app/toolwin/OpenFilePages.h"
#include "app/toolwin/VectorizePage.h"
#include "io/ui/DlgOpenGeo.h"
#include "app/KeyPreview.h"
#include "app/mainwin/ImageLists.h"
#include "app/mainwin/MainStatusBar.h"
#include "app/machining/LathePages.h" // lathe pages
#include "app/machining/OperationPages.h"
#include "app/mainwin/MachiningMenu.h"
#include "app/mainwin/MenuItems.h"
#include "app/machining/MachiningContext.h"
#include "app/machining/MillingPages.h"
#include "app/machining/LettersPage.h"
#include "cam/ops/OpManager.h"
#include "cam/params/ListaTab.h"
#include "cam/tools/UnitToolLibraries.h"
#include "cam/ui/frmCncTab.h"
#include "nc/writer/ScriveGCode.h"
#include "app/mainwin/RecentCommands.h"
#include "app/mainwin/ToolbarCommands.h"
#include "app/mainwin/TreeCommands.h"
#include "app/mainwin/ViewCommands.h"
#include "app/mainwin/WindowLayout.h"
#include "app/mainwin/frmCoord.h"
#include "app/mainwin/HelpCommands.h"
#include "app/toolwin/SettingsPages.h"
#include "app/toolwin/EditPageCommands.h"
#include "app/toolwin/ChainPages.h"
#include "app/toolwin/frmToolWin.h"
// The tab window's pictures come from the pages' picture list.
#include "app/toolwin/PagePictures.h"
#include "cad/edit/QV2d_MuoveInLayer.h"
#include "cad/edit/QV_85Offset.h"
#include "cad/panel/InfoEditModel.h"
#include "cad/states/DrawStateParams.h"
#include "cad/states/PositionStates.h"
#include "core/entities/Container2D.h"
#include "io/text/Testo2Container.h"
#include "cam/chains/Catena.h"
#include "cad/program/EventGuard.h"
#include "cad/scene/QVScene.h"
#include "cad/program/QV_00Prog.h"
#include "cad/ui/AnsiText.h"
#include "cad/ui/CharKeyFilter.h"
#include "cad/ui/InfoEdit.h"
#include "cad/ui/frmGrid.h"
#include "cad/ui/frmLayer.h"
#include "cad/ui/QPainterCanvas.h"
#include "cad/ui/QtWorkMonitor.h"
#include "cad/ui/SceneViewer.h"
#include "core/settings/AppConfig.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "core/settings/NumberText.h"
#include "core/model/QV_01Cmp2D.h"
#include "core/file/UndoRedo.h"
#include "core/model/UserNotifier.h"
#include "nc/ui/NodraMain.h"
#include "core/model/ViewInterfaces.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QRadioButton>
#include <QCloseEvent>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The docked tool window's least width, so that the panel's grid fits.
constexpr int ToolDockMinimumWidth = 236;

// Turns a file name held as bytes in a std::string into a QString with Qt's file-name decoding, so
// names outside Latin-1 show as the file system gives them; used for the caption and the
// recent-files items.
QString FileNameText(const std::string& fileName)
{
    return QFile::decodeName(QByteArray::fromStdString(fileName));
}

// The status slots and the language texts that fill them.
constexpr std::pair<int, std::string_view> StatusSlots[] = {
    {0, LangKeys::String::StatusVectorize},    {1, LangKeys::String::StatusPlacement},
    {2, LangKeys::String::StatusLayerDialog},  {3, LangKeys::String::StatusGridDialog},
    {4, LangKeys::String::StatusPostPage},     {5, LangKeys::String::StatusToolPage},
    {6, LangKeys::String::StatusChainPage},    {7, LangKeys::String::StatusParameterPage},
    {8, LangKeys::String::StatusDrillPage},    {12, LangKeys::String::StatusDeleteSmall},
    {13, LangKeys::String::StatusRecentHint},
};
// Must match the slot given to StatusRecentHint in StatusSlots; the description and change-layer
// hooks show this slot in place of the state's prompt.
constexpr int RecentHintSlot = 13;

// The editors of the properties grid take signed decimals only.
class TSignedDecimalDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Takes whatever editor the base delegate makes for the cell and, only when it is a line edit,
    // fits a key filter that lets through just the keys of a signed decimal; any other editor kind
    // is returned untouched.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            TCharKeyFilter::Install(*edit, &SignedDecimalKeyFilter);
        return editor;
    }
};

// The images of the File toolbar.
constexpr int NewImage = 0;
constexpr int OpenImage = 1;
constexpr int MergeImage = 2;
constexpr int SaveImage = 3;
constexpr int SaveAsImage = 37;
constexpr int CncImage = 5;
constexpr int ExitImage = 7;
constexpr int VectorizeImage = 4;

} // namespace

// The scene, document, program and configuration are held by reference and must outlive the
// window. The build steps below run in the order of what each one uses: the status bar before the
// monitor, the file commands before their callbacks and the tool window, and the tool window
// before the machining pages, the settings and the end-of-operation hooks that call into it.
TfrmMain::TfrmMain(TQVScene& scene, TQV_01Cmp2D& document, TQV_00Prog& prg, TAppConfig& config,
                   const std::string& programFolder)
    : m_Scene(scene), m_Document(document), m_Prg(prg), m_Config(config)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QString::fromLatin1(BaseCaption));
    setMinimumSize(800, 600);

    m_GraphicView = new TSceneViewer(scene, this);
    setCentralWidget(m_GraphicView);
    BuildStatusBar();
    BuildMenus();
    BuildToolDock();

    // The monitor writes status text, progress and the coordinate readout into the status bar's
    // widgets, so BuildStatusBar must have run already; the monitor installed before is kept so
    // the destructor can put it back.
    m_Monitor = std::make_unique<TQtWorkMonitor>(m_StatusBarMess, m_ProgressBar1, m_lblCoordinate);
    m_PreviousMonitor = SetWorkMonitor(m_Monitor.get());
    m_PreviousShell = SetShellServices(this);
    ConnectShell(m_Prg, *this);

    m_FileCommands = std::make_unique<TFileCommands>(document, prg, scene, config);
    // A name joins the recent files once its file was read or written.
    m_FileCommands->OnFileOpened = [this](const std::string& fileName) {
        ShowFileInCaption(fileName);
        CurrLayerInfo(); // a merge may change the current layer
        // Adding fires the list's OnChange, which BuildFileToolbar points at BuildRecentFilesMenu,
        // so the Recent files submenu follows at once.
        m_RecentFiles.Add(fileName);
    };
    // A file read only in part is shown under its name, marked incomplete;
    // it does not join the recent files.
    m_FileCommands->OnFilePartlyRead = [this](const std::string& fileName) {
        // Same form as ShowFileInCaption, with the language's partly-read text added after a
        // space.
        setWindowTitle(QString::fromLatin1(BaseCaption) + QStringLiteral(" - ") + FileNameText(fileName) +
                       QStringLiteral(" ") + AnsiToQString(LangText(LangKeys::String::PartlyReadTitle)));
        CurrLayerInfo();
    };
    m_FileCommands->OnFileSaved = [this](const std::string& fileName) {
        ShowFileInCaption(fileName);
        m_RecentFiles.Add(fileName);
    };
    // The caption drops back to the bare base caption and the panel is hidden; the recent-file
    // list is left as it is.
    m_FileCommands->OnDrawingCleared = [this] {
        setWindowTitle(QString::fromLatin1(BaseCaption));
        m_InfoEdit->SetPanelVisible(false);
    };

    BuildDrawMenu();
    BuildToolbars();
    // The tree is rebuilt from the document first, so it already shows the new drawing when the
    // panel page is cleared and the layer button is refreshed.
    m_FileCommands->OnDrawingReplaced = [this] {
        m_InfoEdit->TreeGeo().RebuildGeoTree(m_Document);
        // Nothing of the drawing that went stays on the panel, and the
        // layer button shows the current layer of the one that came.
        m_InfoEdit->ClearPage();
        CurrLayerInfo();
    };

    BuildToolWin(programFolder);
    BuildMachining();
    BuildSettings(programFolder);
    // Both hooks need the tool window, so they are set only after BuildToolWin; the toolbar
    // commands were given m_EndOperation by reference earlier and see these hooks once they are
    // set.
    m_EndOperation.HideToolWin = [this] { m_frmToolWin->HideAtCommandEnd(); };
    m_EndOperation.RefreshPanel = [this] { RefreshInfoEdit(); };

    // Built after the machining pages, because the lathe pages receive the coordinate dialog right
    // after this call.
    BuildDialogs();
    // Lathe pages: the home position is typed in the coordinate dialog.
    m_OperationPages->Lathe().CoordDialog = m_frmCoord;
    // The status bar's grid and axis buttons start from the saved configuration.
    m_StatusItems->SetGridButtonDown(m_Config.SGrid);
    m_StatusItems->SetAxisButtonDown(m_Config.SAxis);
    CurrLayerInfo();
    // Keys the preview catches go to FormKeyPress inside GuardedCall; it is made last, when every
    // object FormKeyPress touches already stands.
    m_KeyPreview = std::make_unique<TKeyPreview>(*this, [this](int key) { GuardedCall([&] { FormKeyPress(key); }); });
}

// Tears down in the order the shared objects need: the key preview and page owners first, then the
// tool window with its hooks emptied, then the program's and scene's callbacks cut, then the
// dialogs and the panel, and last the shell services and work monitor that stood before the
// constructor.
TfrmMain::~TfrmMain()
{
    m_KeyPreview.reset();
    m_HelpCommands.reset();
    m_SettingsPages.reset();
    // Letters page: its editors go while the tool window and the labels stand.
    m_LettersPage.reset();
    m_MachiningMenu.reset();
    m_OperationPages.reset();
    // Hands the tab-marker document back to the one BuildMachining replaced with this drawing.
    SetTabMarkerDocument(m_PreviousTabMarkerDocument);
    // The tool window's hide must not reach the panel or the program.
    m_frmToolWin->HideHooks.clear();
    m_frmToolWin->ClearOverlay = nullptr;
    delete m_frmToolWin;
    m_frmToolWin = nullptr;
    // The program outlives the window: its callbacks must not reach it.
    m_Prg.OnEndOperation = nullptr;
    m_Prg.OnDescriptionChanged = nullptr;
    m_Scene.OnMouseMove2D = nullptr;
    // The dialogs and the panel go while the shell and the shared objects
    // they point at are all still there; the panel's destructor takes its
    // tree from the document and its hook from the journal.
    delete m_frmGrid;
    m_frmGrid = nullptr;
    delete m_frmLayer;
    m_frmLayer = nullptr;
    // The readout is put back only if it is still this panel, so a readout installed later by
    // other code is not overwritten.
    TViewServices services = ViewServices();
    if (services.Readout == m_InfoEdit) {
        services.Readout = m_PreviousReadout;
        InstallViewServices(services);
    }
    delete m_InfoEdit;
    m_InfoEdit = nullptr;
    SetShellServices(m_PreviousShell);
    SetWorkMonitor(m_PreviousMonitor);
}

// The status bar object owns the progress bar, coordinate label, message label, layer button and
// colour item; this window keeps pointers to them for the monitor and CurrLayerInfo. Its layer and
// grid buttons and its slot hints reach back through the three callbacks set here.
void TfrmMain::BuildStatusBar()
{
    m_StatusItems = new TMainStatusBar(*this, m_Prg, m_Scene, m_Config);
    m_ProgressBar1 = m_StatusItems->ProgressBar1();
    m_lblCoordinate = m_StatusItems->lblCoordinate();
    m_StatusBarMess = m_StatusItems->StatusBarMess();
    m_sbtLayer = &m_StatusItems->sbtLayer();
    m_SpTBXCLCol = &m_StatusItems->SpTBXCLCol();
    m_StatusItems->OpenLayerDialog = [this] { RunLayerDialog(); };
    m_StatusItems->OpenGridDialog = [this] { RunGridDialog(); };
    m_StatusItems->ShowStatusSlot = [this](int slot) { ShowStatusSlot(slot); };
}

// Only File and View are built here; BuildDrawMenu later inserts Draw between them, and Merge and
// the recent files are reached from the File toolbar's open button, not from this menu.
void TfrmMain::BuildMenus()
{
    m_mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    m_mnuFile->setObjectName(QStringLiteral("mnuFile"));

    m_mnuNew = m_mnuFile->addAction(QStringLiteral("&New"));
    m_mnuNew->setObjectName(QStringLiteral("mnuNew"));
    m_mnuNew->setShortcut(QKeySequence::New);
    // New, Open, Save and Save As run their file command inside GuardedCall through their click
    // handlers; Exit calls close(), so it passes through closeEvent and FormClose like the
    // window's own close button.
    connect(m_mnuNew, &QAction::triggered, this, [this] { mnuNewClick(); });

    m_mnuOpen = m_mnuFile->addAction(QStringLiteral("&Open..."));
    m_mnuOpen->setObjectName(QStringLiteral("mnuOpen"));
    m_mnuOpen->setShortcut(QKeySequence::Open);
    connect(m_mnuOpen, &QAction::triggered, this, [this] { mnuOpenClick(); });

    m_mnuSave = m_mnuFile->addAction(QStringLiteral("&Save"));
    m_mnuSave->setObjectName(QStringLiteral("mnuSave"));
    m_mnuSave->setShortcut(QKeySequence::Save);
    connect(m_mnuSave, &QAction::triggered, this, [this] { mnuSaveClick(); });
    m_mnuSaveAs = m_mnuFile->addAction(QStringLiteral("Save &As..."));
    m_mnuSaveAs->setObjectName(QStringLiteral("mnuSaveAs"));
    connect(m_mnuSaveAs, &QAction::triggered, this, [this] { mnuSaveAsClick(); });

    m_mnuFile->addSeparator();
    m_mnuExit = m_mnuFile->addAction(QStringLiteral("E&xit"));
    m_mnuExit->setObjectName(QStringLiteral("mnuExit"));
    m_mnuExit->setShortcut(QKeySequence::Quit);
    connect(m_mnuExit, &QAction::triggered, this, [this] { mnuExitClick(); });

    m_mnuView = menuBar()->addMenu(QStringLiteral("&View"));
    m_mnuView->setObjectName(QStringLiteral("mnuView"));
    m_mnuLayers = m_mnuView->addAction(QStringLiteral("&Layers..."));
    m_mnuLayers->setObjectName(QStringLiteral("mnuLayers"));
    // The View menu opens the layer and grid dialogs with open(), without blocking, whereas the
    // status-bar and tree buttons go through the modal RunLayerDialog and RunGridDialog.
    connect(m_mnuLayers, &QAction::triggered, this, [this] { mnuLayersClick(); });
    m_mnuGrid = m_mnuView->addAction(QStringLiteral("&Grid..."));
    m_mnuGrid->setObjectName(QStringLiteral("mnuGrid"));
    connect(m_mnuGrid, &QAction::triggered, this, [this] { mnuGridClick(); });
}

// Must run after BuildMenus, because it places the Draw menu before the View menu's action.
void TfrmMain::BuildDrawMenu()
{
    // Placed before the View menu; the Create toolbar's commands fill it.
    m_mnuDraw = new QMenu(QStringLiteral("&Draw"), this);
    m_mnuDraw->setObjectName(QStringLiteral("mnuDraw"));
    menuBar()->insertMenu(m_mnuView->menuAction(), m_mnuDraw);
}

// The dock holds a two-tab widget: Geometry with the info panel and a Machining tab left empty
// here. The dock can move and float but has no close button, and docks only left or right.
void TfrmMain::BuildToolDock()
{
    m_toolWin = new QDockWidget(QStringLiteral("Tools"), this);
    m_toolWin->setObjectName(QStringLiteral("toolWin"));
    m_toolWin->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    m_toolWin->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);

    m_pgCtrGeoCnc = new QTabWidget(m_toolWin);
    m_pgCtrGeoCnc->setObjectName(QStringLiteral("pgCtrGeoCnc"));
    m_pgCtrGeoCnc->setMinimumWidth(ToolDockMinimumWidth);

    auto* tabGeo = new QWidget(m_pgCtrGeoCnc);
    tabGeo->setObjectName(QStringLiteral("tabGeo"));
    auto* geoLayout = new QVBoxLayout(tabGeo);
    geoLayout->setContentsMargins(2, 2, 2, 2);
    // The panel is built with the configured unit; it is the m_InfoEdit that every later step and
    // callback works with.
    m_InfoEdit = new TInfoEdit(m_Config.Unit, tabGeo);
    geoLayout->addWidget(m_InfoEdit);
    m_pgCtrGeoCnc->addTab(tabGeo, QStringLiteral("Geometry"));

    auto* tabCnc = new QWidget(m_pgCtrGeoCnc);
    tabCnc->setObjectName(QStringLiteral("tabCnc"));
    m_pgCtrGeoCnc->addTab(tabCnc, QStringLiteral("Machining"));

    m_toolWin->setWidget(m_pgCtrGeoCnc);
    addDockWidget(Qt::LeftDockWidgetArea, m_toolWin);

    // The grid's key filter (SGInfoEditKeyPress).
    m_InfoEdit->Grid().setItemDelegate(new TSignedDecimalDelegate(&m_InfoEdit->Grid()));
    // The panel gets the tab widget, document, program and undo journal it works with; the
    // destructor counts on it still holding the document's tree and the journal hook when it is
    // deleted.
    m_InfoEdit->SetTabControl(m_pgCtrGeoCnc);
    m_InfoEdit->SetDocument(&m_Document);
    m_InfoEdit->SetProgram(&m_Prg);
    m_InfoEdit->ConnectUndoJournal(UndoJournal());
    // Installs the panel as the view services' readout and remembers the readout it replaced,
    // which the destructor restores.
    TViewServices services = ViewServices();
    m_PreviousReadout = services.Readout;
    services.Readout = m_InfoEdit;
    InstallViewServices(services);
}

void TfrmMain::BuildDialogs()
{
    m_frmLayer = new TfrmLayer(this);
    m_frmLayer->SetDocument(&m_Document);
    m_frmGrid = new TfrmGrid(this);
    m_frmGrid->SetTargets(&m_Scene, &m_Prg, &m_Config);
    m_frmCoord = new TfrmCoord(this);

    std::vector<QIcon> treeImages;
    // Every index from 0 up to the last listed TreeGeo index gets an icon pushed in order, so an
    // image number in the tree is its position in this vector.
    for (int index = 0; index <= ImageListIndices(TImageList::TreeGeo).back(); ++index)
        treeImages.push_back(ListImage(TImageList::TreeGeo, index));
    m_InfoEdit->TreeGeo().SetImages(std::move(treeImages));
    // Tree commands work on the panel's geometry tree, and their layer item opens the same modal
    // layer dialog as the status-bar button.
    m_TreeCommands = new TTreeCommands(*this, m_InfoEdit->TreeGeo(), m_Document, m_Scene);
    m_TreeCommands->OpenLayerDialog = [this] { RunLayerDialog(); };
    // Picking an object in the panel shows it in the scene as the drag object.
    m_InfoEdit->OnObjectSelected = [this](TObject2D& object) { m_Scene.ShowDragObject(&object); };
}

// The File toolbar is built first because the other bars are laid out after it; the end result is
// two rows of bars in the top area.
void TfrmMain::BuildToolbars()
{
    BuildFileToolbar();

    m_ViewCommands = new TViewCommands(*this, m_Prg, m_Scene, m_Document, *m_StatusItems);
    m_ViewCommands->CoordClick = [this] { mnuCoordClick(); };
    // The scene view's right-click shows the view commands' popup at the click point.
    m_GraphicView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_GraphicView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { m_ViewCommands->ShowPopup(*m_GraphicView, position); });

    m_tbrCreate = new QToolBar(this);
    m_tbrCreate->setObjectName(QStringLiteral("tbrCreate"));
    m_tbrCreate->setWindowTitle(QStringLiteral("Create"));
    m_tbrEdit = new QToolBar(this);
    m_tbrEdit->setObjectName(QStringLiteral("tbrEdit"));
    m_tbrEdit->setWindowTitle(QStringLiteral("Edit"));

    // The recent-commands bar and its list must exist before BuildCommandToolbars, which passes
    // the list to the toolbar commands.
    m_tbrMRU = new QToolBar(this);
    QToolBar* tbrMRU = m_tbrMRU;
    tbrMRU->setObjectName(QStringLiteral("tbrMRU"));
    tbrMRU->setWindowTitle(QStringLiteral("Recent commands"));
    m_RecentCommands = new TRecentCommands(*tbrMRU);
    BuildCommandToolbars();

    // Two rows: files and view; drawing, editing and the recent commands.
    for (QToolBar* bar : {m_tbrFile, &m_ViewCommands->tbrView()})
        addToolBar(Qt::TopToolBarArea, bar);
    addToolBarBreak(Qt::TopToolBarArea);
    for (QToolBar* bar : {m_tbrCreate, m_tbrEdit, tbrMRU})
        addToolBar(Qt::TopToolBarArea, bar);
}

// The toolbar commands receive the Create and Edit bars, the Draw menu, the recent-commands list
// and the end-of-operation hooks they work with.
void TfrmMain::BuildCommandToolbars()
{
    m_ToolbarCommands = new TToolbarCommands(m_Prg, *m_RecentCommands, m_EndOperation, *m_tbrCreate, *m_tbrEdit,
                                             m_mnuDraw);
    m_ToolbarCommands->SetView(&m_Scene, &m_Document);
    // Window selection is read from the status bar's check item each time it is asked, so the
    // current tick always counts.
    m_ToolbarCommands->WindowSelection = [this] { return m_StatusItems->mnuWinSelect().isChecked(); };
    // Moves the panel tree's current item to the object's node; an object whose node has no item
    // leaves the tree as it is.
    m_ToolbarCommands->SelectTreeNode = [this](TObject2D& object) {
        TGeoTreeView& tree = m_InfoEdit->TreeGeo();
        if (const TGeoTreeItem item = tree.Item(object.TreeNode()))
            tree.setCurrentItem(item);
    };
    // Maps each page command's name to the handler that opens its tool-window page. This whole map
    // is assigned here, before BuildMachining adds mnuTextLabel; assigning it later would drop
    // that entry.
    m_ToolbarCommands->PageCommands = {
        {"mnuPtAlong", [this] { mnuPtAlongClick(); }},         {"mnuTextTT", [this] { TextTTClick(); }},
        {"mnuTextSL", [this] { TextSLClick(); }},              {"mnuDeleteSmall", [this] { MyDeleteSmallClick(); }},
        {"mnuChangeLayer", [this] { MyChangeLayerClick(); }}, {"mnuOffset", [this] { MyOffsetClick(); }},
        {"mnuInfoEntities", [this] { MyInfoClick(); }},
    };
    // Any cell edit in the panel grid, whatever its row and column, goes to the toolbar commands.
    m_InfoEdit->OnCellChange = [this](int, int) { m_ToolbarCommands->SGInfoEditCellChange(); };
}

void TfrmMain::BuildFileToolbar()
{
    m_tbrFile = new QToolBar(this);
    m_tbrFile->setObjectName(QStringLiteral("tbrFile"));
    m_tbrFile->setWindowTitle(QStringLiteral("File"));

    // New, Open, Save, Save As and Exit are the same actions as in the File menu, so shortcut and
    // handler are shared; only their icons are set here.
    SetImage(*m_mnuNew, TImageList::File, NewImage);
    m_tbrFile->addAction(m_mnuNew);

    // Merge is reached only from the open button's menu; its handler differs from Open only by
    // passing true to OpenGeo.
    m_mnuMerge = new QAction(QStringLiteral("Merge..."), this);
    m_mnuMerge->setObjectName(QStringLiteral("mnuMerge"));
    SetImage(*m_mnuMerge, TImageList::File, MergeImage);
    connect(m_mnuMerge, &QAction::triggered, this, [this] { mnuMergeClick(); });
    SetImage(*m_mnuOpen, TImageList::File, OpenImage);
    auto* openMenu = new QMenu(this);
    openMenu->setObjectName(QStringLiteral("mnuOpenMenu"));
    openMenu->addAction(m_mnuOpen);
    openMenu->addAction(m_mnuMerge);
    openMenu->addSeparator();
    m_mruRecentFiles = openMenu->addMenu(QStringLiteral("Recent files"));
    m_mruRecentFiles->setObjectName(QStringLiteral("mruRecentFiles"));
    m_mruRecentFiles->menuAction()->setObjectName(QStringLiteral("mruRecentFiles"));
    // A split button: a click on its face runs Open, the arrow shows Open, Merge and the recent
    // files.
    m_sbtOpen = new QToolButton(m_tbrFile);
    m_sbtOpen->setObjectName(QStringLiteral("sbtOpen"));
    m_sbtOpen->setPopupMode(QToolButton::MenuButtonPopup);
    m_sbtOpen->setMenu(openMenu);
    m_sbtOpen->setDefaultAction(m_mnuOpen);
    m_tbrFile->addWidget(m_sbtOpen);
    // The submenu is rebuilt on every change to the list, and once now for the list as it stands.
    m_RecentFiles.OnChange = [this] { BuildRecentFilesMenu(); };
    BuildRecentFilesMenu();

    // The split button repeats the item chosen last.
    SetImage(*m_mnuSave, TImageList::File, SaveImage);
    SetImage(*m_mnuSaveAs, TImageList::File, SaveAsImage);
    auto* saveMenu = new QMenu(this);
    saveMenu->setObjectName(QStringLiteral("mnuSaveMenu"));
    saveMenu->addAction(m_mnuSave);
    saveMenu->addAction(m_mnuSaveAs);
    m_sbtSave = new QToolButton(m_tbrFile);
    m_sbtSave->setObjectName(QStringLiteral("sbtSave"));
    m_sbtSave->setPopupMode(QToolButton::MenuButtonPopup);
    m_sbtSave->setMenu(saveMenu);
    m_sbtSave->setDefaultAction(m_mnuSave);
    // The save button keeps whichever of Save and Save As ran last as its face action; the tooltip
    // is set again from the language text because setDefaultAction replaces it with the action's
    // own.
    const auto remember = [this](QAction* chosen) {
        m_sbtSave->setDefaultAction(chosen);
        m_sbtSave->setToolTip(AnsiToQString(LangMainHint(LangKeys::frmMain::sbtSave)));
    };
    connect(m_mnuSave, &QAction::triggered, this, [remember, this] { remember(m_mnuSave); });
    connect(m_mnuSaveAs, &QAction::triggered, this, [remember, this] { remember(m_mnuSaveAs); });
    m_tbrFile->addWidget(m_sbtSave);

    // The Machining submenu; the machining menu gives its items their commands.
    auto* cncMenu = new QMenu(this);
    cncMenu->setObjectName(QStringLiteral("mnuCnc"));
    for (const TMenuItemSpec& spec : MachiningMenuItems)
        CreaItemMenu(spec.Name, *cncMenu, nullptr, spec.Image, TImageList::File);
    auto* sbtCnc = new QToolButton(m_tbrFile);
    sbtCnc->setObjectName(QStringLiteral("sbtCnc"));
    // InstantPopup: the Machining button has no action of its own, so any click opens the menu.
    sbtCnc->setPopupMode(QToolButton::InstantPopup);
    sbtCnc->setMenu(cncMenu);
    SetImage(*sbtCnc, TImageList::File, CncImage);
    m_tbrFile->addWidget(sbtCnc);

    // Exit stays last; BuildToolWin later inserts the vectorize action just before it.
    SetImage(*m_mnuExit, TImageList::File, ExitImage);
    m_tbrFile->addAction(m_mnuExit);
}

// Items are numbered from 1 with an accelerator, e.g. names {a, b} give "&1 a" and "&2 b". An
// empty list leaves the submenu disabled.
void TfrmMain::BuildRecentFilesMenu()
{
    m_mruRecentFiles->clear();
    const std::vector<std::string>& names = m_RecentFiles.Names();
    for (size_t i = 0; i < names.size(); ++i) {
        QAction* item = m_mruRecentFiles->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(FileNameText(names[i])));
        // Copied into the item's handler, because the list's vector may change before the item is
        // triggered.
        const std::string name = names[i];
        connect(item, &QAction::triggered, this, [this, name] { mruRecentFilesClick(name); });
    }
    m_mruRecentFiles->menuAction()->setEnabled(!names.empty());
}

// Runs the dialog modally through the user notifier under the name frmLayer and returns what
// exec() returns; RunGridDialog does the same for frmGrid.
int TfrmMain::RunLayerDialog()
{
    return UserNotifier().RunDialog("frmLayer", [this] { return m_frmLayer->exec(); });
}

int TfrmMain::RunGridDialog()
{
    return UserNotifier().RunDialog("frmGrid", [this] { return m_frmGrid->exec(); });
}

// Only while the Geometry tab (index 0) is showing does the panel go back to command page 0; on
// the Machining tab nothing changes.
void TfrmMain::RefreshInfoEdit()
{
    if (m_pgCtrGeoCnc->currentIndex() == 0)
        m_InfoEdit->SetCommandPage(0);
}

QString TfrmMain::StatusMessage() const
{
    return m_StatusBarMess->text();
}

// All texts are emptied first, so slots not listed in StatusSlots (9 to 11 and any others) stay
// empty after the language is reloaded.
void TfrmMain::LoadStatusMessages()
{
    for (std::string& text : m_StatusTexts)
        text.clear();
    for (const auto& [slot, key] : StatusSlots)
        m_StatusTexts[static_cast<size_t>(slot)] = LangText(key);
}

// Any slot below 0 or at least StatusTextCount gives a function-static empty string, so the
// reference returned stays valid either way.
const std::string& TfrmMain::StatusText(int slot) const
{
    static const std::string none;
    return slot >= 0 && slot < StatusTextCount ? m_StatusTexts[static_cast<size_t>(slot)] : none;
}

void TfrmMain::ShowStatusMessage(const std::string& text)
{
    m_Monitor->ShowStatusMessage(text);
}

// E.g. slot 12 shows the text loaded for StatusDeleteSmall; an unlisted slot shows an empty
// message.
void TfrmMain::ShowStatusSlot(int slot)
{
    ShowStatusMessage(StatusText(slot));
}

// Applies the configured style, icons only or text under the icon, to four bars; the
// recent-commands bar keeps its own style.
void TfrmMain::ImpostaTbr()
{
    const Qt::ToolButtonStyle style = m_Config.TbrImagesOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextUnderIcon;
    for (QToolBar* bar : {m_tbrFile, &m_ViewCommands->tbrView(), m_tbrCreate, m_tbrEdit})
        bar->setToolButtonStyle(style);
}

namespace {

// Eats the tool-tip events of the widgets it watches.
class TNoHints final : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true only for ToolTip swallows the tip; every other event passes on to the widget.
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::ToolTip; }
};

} // namespace

// Turns tool tips off or on for the toolbars, the status bar and the scene view, following
// ShowInt. One filter object, found by name among the direct children, is reused across calls, and
// it is removed from each target before being installed, so calling this again never fits it
// twice.
void TfrmMain::ImpostaHint()
{
    static const char* const FilterName = "kbNoHints";
    auto* filter = findChild<TNoHints*>(QString::fromLatin1(FilterName), Qt::FindDirectChildrenOnly);
    if (!filter) {
        filter = new TNoHints(this);
        filter->setObjectName(QString::fromLatin1(FilterName));
    }
    std::vector<QWidget*> targets{m_tbrFile,  &m_ViewCommands->tbrView(), m_tbrCreate,
                                  m_tbrEdit,  &m_RecentCommands->Bar(),    statusBar(),
                                  m_GraphicView};
    // Loops over a copy because children are appended to targets inside the loop; only the seven
    // listed widgets are searched, and findChildren already returns their deeper descendants.
    for (QWidget* target : std::vector<QWidget*>(targets)) {
        for (QWidget* child : target->findChildren<QWidget*>())
            targets.push_back(child);
    }
    // Widgets created after this call get no filter until ImpostaHint runs again.
    for (QWidget* target : targets) {
        target->removeEventFilter(filter);
        if (!m_Config.ShowInt)
            target->installEventFilter(filter);
    }
}

// Without a configuration folder nothing is read. Otherwise the settings file gives the saved
// toolbar and dock state and the recent files; an empty state leaves the layout as built.
void TfrmMain::RestoreLayout()
{
    if (m_Config.ConfigFolder().empty())
        return;
    QByteArray state;
    LoadToolbarsAndRecentFiles(m_Config.SettingsFileName(), state, m_RecentFiles);
    if (!state.isEmpty())
        restoreState(state);
}

// close starts false and is set only from FormClose's return, so the event is accepted only when
// FormClose returns true.
void TfrmMain::closeEvent(QCloseEvent* event)
{
    bool close = false;
    GuardedCall([&] { close = FormClose(); });
    if (close)
        event->accept();
    else
        event->ignore();
}

// Steps in order: the tool window may refuse, the user must answer Yes, settings are stored only
// when a configuration folder exists, and last the G-code editor must agree. A refusal at any step
// returns false and the window stays open.
bool TfrmMain::FormClose()
{
    // Not while long work runs; a play is stopped first and the close asked
    // again once its loop has returned.
    if (!m_frmToolWin->AllowMainClose([window = QPointer<TfrmMain>(this)] {
            if (window)
                window->close();
        }))
        return false;
    if (UserNotifier().AskYesNo(LangText(LangKeys::String::CloseQuestion), LangText(LangKeys::String::ErrorCaption)) !=
        EUserAnswer::Yes)
        return false;
    // The tool window is hidden once the user said Yes, even if the G-code editor later keeps the
    // window open.
    m_frmToolWin->hide();
    if (m_Config.ConfigFolder().empty())
        return CloseGCodeEditor();
    // Window bounds go into the configuration before it is saved, so the saved file holds them.
    StoreWindowBounds(*this, m_Config);
    m_Config.Save(); // a failure is on stderr; the close goes on
    std::string error;
    // Not written is not worth keeping the program open for.
    (void)SaveToolbarsAndRecentFiles(m_Config.SettingsFileName(), saveState(), m_RecentFiles, error);
    return CloseGCodeEditor();
}

bool TfrmMain::CloseGCodeEditor()
{
    // The editor asks for its modified tabs; a Cancel there keeps both
    // windows open rather than losing the text.
    if (!CloseNodraEditor())
        return false;
    // The current NC file name is cleared only after the editor has closed.
    CurrentNcFile().clear();
    return true;
}

// Fills the dialog with the cursor point; on OK the cursor moves to the typed coordinates and a
// left mouse-down is sent there, so the running command takes the typed point as a click. Any
// other result changes nothing.
void TfrmMain::mnuCoordClick()
{
    GuardedCall([this] {
        const TPoint2D cursor = m_Prg.GetCursorPoint();
        m_frmCoord->txtCoordX().setText(AnsiToQString(FormatCoord(cursor.X)));
        m_frmCoord->txtCoordY().setText(AnsiToQString(FormatCoord(cursor.Y)));
        m_frmCoord->txtCoordX().setFocus();
        if (UserNotifier().RunDialog("frmCoord", [this] { return m_frmCoord->exec(); }) != TfrmCoord::ResultOk)
            return;
        const double x = CoordFromText(QStringToAnsi(m_frmCoord->txtCoordX().text()));
        const double y = CoordFromText(QStringToAnsi(m_frmCoord->txtCoordY().text()));
        m_Prg.SetCursorPoint(TPoint2D{x, y, 1.0});
        m_Prg.SendMouseEvent(TCADEventKind::MouseDown, TMouseButton::Left, TShiftState(), 0);
    });
}

void TfrmMain::mnuMergeClick()
{
    // Differs from mnuOpenClick only by passing true; both pass no file name, whereas the
    // recent-file and startup opens pass one.
    GuardedCall([this] { m_FileCommands->OpenGeo(std::string(), true); });
}

void TfrmMain::mruRecentFilesClick(const std::string& fileName)
{
    // The name is taken by reference; it stays valid because the call finishes inside GuardedCall.
    GuardedCall([this, &fileName] { m_FileCommands->OpenGeo(fileName, false); });
}

void TfrmMain::mnuOpenClick()
{
    GuardedCall([this] { m_FileCommands->OpenGeo(std::string(), false); });
}

void TfrmMain::mnuNewClick()
{
    GuardedCall([this] { m_FileCommands->sbtNewClick(); });
}

void TfrmMain::mnuSaveClick()
{
    GuardedCall([this] { m_FileCommands->MySaveClick(); });
}

void TfrmMain::mnuSaveAsClick()
{
    GuardedCall([this] { m_FileCommands->MySaveAsClick(); });
}

void TfrmMain::mnuExitClick()
{
    // Goes through closeEvent, so Exit asks the same questions as closing the window.
    close();
}

void TfrmMain::mnuLayersClick()
{
    m_frmLayer->open();
}

void TfrmMain::mnuGridClick()
{
    m_frmGrid->open();
}

// Esc cancels the running operation; Return or Enter accepts in a busy program or, when idle,
// repeats the last command from the recent list. Every other key is ignored here.
void TfrmMain::FormKeyPress(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Escape:
        m_Prg.CancelOperation();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter in a cell being typed into commits the cell, and nothing
        // else: a command started or ended now would take the panel's page
        // away before the cell is stored.
        if (EditingPanelCell())
            break;
        if (m_Prg.Busy())
            m_Prg.SendUserEvent(TCADUserEvent::Accept);
        else
            RipetiUltimaOp();
        break;
    default:
        break;
    }
}

bool TfrmMain::EditingPanelCell() const
{
    // True only when focus lies inside the grid but not on the grid itself, that is in a cell
    // editor such as the delegate's line edit; with no focus widget it is false.
    const QWidget* focus = QApplication::focusWidget();
    const QTableWidget& grid = m_InfoEdit->Grid();
    return focus && focus != &grid && grid.isAncestorOf(focus);
}

void TfrmMain::RipetiUltimaOp()
{
    m_RecentCommands->RipetiUltimaOp();
}

// FormShow runs on the first show only; m_Shown keeps later shows from zooming again and reopening
// the startup file.
void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_Shown)
        return;
    m_Shown = true;
    FormShow();
}

// Zooms the scene to the drawing first; a startup file, if one is set, is opened from the event
// loop by a zero-delay timer.
void TfrmMain::FormShow()
{
    GuardedCall([this] { ZoomToDrawing(m_Document, m_Scene); });
    if (m_StartupFile.empty())
        return;
    // After the window has appeared, so that a message box of the open has
    // a window to sit on.
    QTimer::singleShot(0, this, [this] {
        GuardedCall([this] { m_FileCommands->OpenGeo(m_StartupFile, false); });
    });
}

void TfrmMain::ShowFileInCaption(const std::string& fileName)
{
    // Base caption, " - ", then the decoded name; the partly-read callback builds the same text
    // and adds a mark.
    setWindowTitle(QString::fromLatin1(BaseCaption) + QStringLiteral(" - ") + FileNameText(fileName));
}

// --- TShellServices ------------------------------------------------------------

void TfrmMain::CurrLayerInfo()
{
    // The layer button shows the language's layer label, a space and the number, e.g. the label
    // followed by " 3" for layer 3, and the colour item takes that layer's pen colour.
    const int layer = m_Document.CurrentLayer();
    m_sbtLayer->setText(
        AnsiToQString(LangMainText(LangKeys::frmMain::LayerButton) + " " + std::to_string(layer)));
    CurrLayerCol(m_Document.Layers().GetLayer(layer).Pen().Color);
}

void TfrmMain::CurrLayerCol(uint32_t color)
{
    m_StatusItems->SetLayerColor(color);
}

void TfrmMain::SetGridButtonDown(bool down)
{
    // Both setters keep the flag in this window and push it to the status bar as well.
    m_GridButtonDown = down;
    m_StatusItems->SetGridButtonDown(down);
}

void TfrmMain::ShowSnapToGrid(bool on)
{
    m_SnapToGridShown = on;
    m_StatusItems->ShowSnapToGrid(on);
}

void TfrmMain::QV_PrgEndOperation(TQV_00CADProg& sender, TCADStateClass operation, TQV_00CADPrgParam*)
{
    // The end-of-operation hooks run for every end, nested or not; only the recent-command
    // bookkeeping below is limited.
    m_EndOperation.QV_PrgEndOperation(sender, operation);
    // A nested operation's end belongs to the command it interrupted.
    if (!sender.Suspended())
        m_RecentCommands->CommandEnded();
}

void TfrmMain::QV_PrgDescriptionChanged(TQV_00State& state)
{
    // A pending recent-command hint is shown in slot 13 instead of the state's prompt; otherwise
    // the prompt goes to the status line.
    if (m_RecentCommands->ConsumeRecentHint())
        ShowStatusSlot(RecentHintSlot);
    else
        m_Monitor->ShowStatusMessage(state.Prompt());
}

void TfrmMain::GraphicViewMouseMove2D(const TShiftState&, double, double, int32_t, int32_t)
{
    // The event's own coordinates are unused; the label shows the program's snapped point rather
    // than the raw mouse position.
    const TPoint2D p = m_Prg.GetSnappedPoint();
    m_lblCoordinate->setText(AnsiToQString("X: " + FormatCoord(p.X) + " Y: " + FormatCoord(p.Y)));
}

TOpenedFile TfrmMain::OpenedFile() const
{
    return m_FileCommands->OpenedFile();
}

void TfrmMain::ShowPages(const std::vector<TToolWinTab>& tabs, const std::string& captionKey, int32_t clientWidth,
                         int32_t clientHeight)
{
    // Tab enums become their page names, which go to the tool window with the caption key and the
    // client size.
    std::vector<std::string> names;
    for (const TToolWinTab tab : tabs)
        names.push_back(TfrmToolWin::TabName(tab));
    m_frmToolWin->ShowPages(names, captionKey, clientWidth, clientHeight);
}

std::string TfrmMain::ToolWinText(TToolWinText field) const
{
    // This and the getters and setters below forward to the tool window unchanged.
    return m_frmToolWin->Text(field);
}

void TfrmMain::SetToolWinText(TToolWinText field, const std::string& text)
{
    m_frmToolWin->SetText(field, text);
}

bool TfrmMain::ToolWinChecked(TToolWinCheck check) const
{
    return m_frmToolWin->Checked(check);
}

void TfrmMain::SetToolWinChecked(TToolWinCheck check, bool checked)
{
    m_frmToolWin->SetChecked(check, checked);
}

int32_t TfrmMain::ToolWinItemIndex(TToolWinIndex list) const
{
    return m_frmToolWin->ItemIndex(list);
}

void TfrmMain::SetToolWinItemIndex(TToolWinIndex list, int32_t index)
{
    m_frmToolWin->SetItemIndex(list, index);
}

bool TfrmMain::CopySwitch() const
{
    return m_frmToolWin->CopySwitch();
}

bool TfrmMain::UniformScaleSwitch() const
{
    return m_frmToolWin->UniformScaleSwitch();
}

// --- Tool window and its page commands ------------------------------------------------

void TfrmMain::BuildToolWin(const std::string& programFolder)
{
    m_frmToolWin = new TfrmToolWin(m_Prg, m_Config, m_Monitor.get(), programFolder, this);
    m_frmToolWin->SetQuasiModalTargets({m_tbrFile, m_tbrCreate, m_tbrEdit, m_tbrMRU, m_pgCtrGeoCnc});
    m_frmToolWin->ClearOverlay = [this] { m_Scene.ClearOverlay(); };
    m_frmToolWin->SetDocument(&m_Document);
    m_frmToolWin->ShowStatusMessage = [this](const std::string& text) { ShowStatusMessage(text); };
    // The :: reaches the free function of that name, which is given the drawing with del and size
    // passed through.
    m_frmToolWin->IdentDelSmallEnt = [this](bool del, double size) {
        return ::IdentDelSmallEnt(m_Document, del, size);
    };
    // A null selection, or an unset SelectTreeNode, leaves the tree alone.
    m_frmToolWin->OnSelectedObj = [this](TObject2D* selected) {
        if (selected && m_ToolbarCommands->SelectTreeNode)
            m_ToolbarCommands->SelectTreeNode(*selected);
    };
    m_frmToolWin->MyTTFConvClick = [this] { MyTTFConvClick(); };
    m_frmToolWin->MySLFConvClick = [this] { MySLFConvClick(); };
    m_frmToolWin->ChangeLayerSelect = [this](bool window, bool move) {
        // The selection itself is no command of its own on the recent list.
        m_RecentCommands->SetRecentAdded(false);
        StartChangeLayerCommand(m_Prg, window, move);
    };
    // When the change-layer command finishes, a recent-command hint is asked for and shown in slot
    // 13 if one is pending.
    m_frmToolWin->ChangeLayerDone = [this] {
        m_RecentCommands->AskRecentHint();
        if (m_RecentCommands->ConsumeRecentHint())
            ShowStatusSlot(RecentHintSlot);
    };
    // Letters page: registered before the operation pages, so its tab
    // stands before the contour tab of a letters operation.
    m_LettersPage = std::make_unique<TLettersPage>(*m_frmToolWin, &m_Prg);
    // Chain pages set the status bar's window-select item and read the scene scale at each call.
    TChainPages& chains = m_frmToolWin->ChainPages();
    chains.SetWindowSelection = [this](bool on) { m_StatusItems->mnuWinSelect().setChecked(on); };
    chains.ViewSceneScale = [this] { return m_Scene.Camera().SceneScale(); };

    // AddOpenFilePages puts the open-file pages on the tool window and returns its vectorize page;
    // a preview is shown as the scene's drag object, and a null preview hides it.
    TVectorizePage& vectorize = AddOpenFilePages(*m_frmToolWin, *m_FileCommands, m_Document);
    vectorize.OnShowPreview = [this](TContainer2D* preview) {
        if (preview)
            m_Scene.ShowDragObject(preview);
        else
            m_Scene.HideDragObject();
    };
    vectorize.RunLayerDialog = [this] { RunLayerDialog(); };
    // The vectorize action is inserted just before Exit on the File toolbar, which already stands.
    auto* vect = new QAction(AnsiToQString(LangText(LangKeys::String::VectorizeCaption)), this);
    vect->setObjectName(QStringLiteral("sbtVect"));
    SetImage(*vect, TImageList::File, VectorizeImage);
    connect(vect, &QAction::triggered, this, [this] { GuardedCall([this] { m_FileCommands->sbtVectClick(); }); });
    m_tbrFile->insertAction(m_mnuExit, vect);
}

TOpenGeoPicker* TfrmMain::OpenGeoPanel()
{
    // Null while m_FileCommands does not exist, so callers must check the result.
    return m_FileCommands ? m_FileCommands->OpenGeoPanel() : nullptr;
}

void TfrmMain::BuildMachining()
{
    // The current post goes into the G-code writer before the tree's root
    // is captioned with its name. A post that cannot be read was reported.
    if (!m_Config.ConfigFolder().empty()) {
        try {
            // LoadPst's warning and PostFileNotice are shown separately, so up to two warnings
            // appear; an exception from loading the post is dropped and startup goes on.
            const std::string warning = GCodeWriter().LoadPst(m_Config.ConfigFolder());
            if (!warning.empty())
                UserNotifier().ShowMessage(EMessageKind::Warning, warning, LangText(LangKeys::String::ErrorCaption));
            // A file that was not read, holds no post or lacks frame sections is
            // named once.
            const std::string notice = GCodeWriter().PostFileNotice();
            if (!notice.empty())
                UserNotifier().ShowMessage(EMessageKind::Warning, notice, LangText(LangKeys::String::ErrorCaption));
        } catch (const std::exception&) {
        }
        // Libraries saved for the other unit are not read in this one.
        const std::string libraries = FollowUnitToolLibrariesAtStart(m_Config);
        // Shown with the same warning caption as the post messages above.
        if (!libraries.empty())
            UserNotifier().ShowMessage(EMessageKind::Warning, libraries, LangText(LangKeys::String::ErrorCaption));
    }
    // Holding-tab markers are objects of this drawing.
    m_PreviousTabMarkerDocument = TabMarkerDocument();
    SetTabMarkerDocument(&m_Document);
    // The operation pages go on the same tool window; their hooks open the tab window, fill it
    // without showing, or unbind and hide it.
    m_OperationPages = std::make_unique<TOperationPages>(*m_frmToolWin, m_Monitor.get());
    m_OperationPages->ShowInfoText = [this](const std::string& text) { m_Scene.ShowInfoText(text); };
    m_OperationPages->Milling().ShowTabWindow = [this] { ShowTabWindow(false); };
    m_OperationPages->FillTabWindow = [this] { ShowTabWindow(true); };
    m_OperationPages->HideTabWindow = [this] {
        if (m_frmCncTab) {
            m_frmCncTab->Bind(nullptr, nullptr);
            m_frmCncTab->hide();
        }
    };
    m_MachiningMenu = std::make_unique<TMachiningMenu>(*this, *m_OperationPages, m_Config, nullptr);
    m_MachiningMenu->RepaintViews = [this] { m_Document.RepaintViewports(); };
    // Set here because the machining menu did not exist when the file commands were built.
    m_FileCommands->DeleteAllOperations = [this] { m_MachiningMenu->DeleteAllOperations(); };
    // Letters page: the label command; the page itself stands already.
    m_OperationPages->LettersRead = [this] { m_LettersPage->FreeCommandControls(); };
    // Added to the map BuildCommandToolbars assigned, which is why that map had to be set first.
    m_ToolbarCommands->PageCommands["mnuTextLabel"] = [this] { m_LettersPage->mnuTextLabelClick(); };
}

// Without a machining context or a current operation nothing happens. The window is made once,
// kept on top and reused; each call binds it again to the current operation's tab list and chains,
// and with fillOnly true it is filled but neither shown nor raised.
void TfrmMain::ShowTabWindow(bool fillOnly)
{
    TMachiningContext* context = MachiningContext();
    TOpManagerField* op = context ? context->CurrentOperation() : nullptr;
    if (!op)
        return;
    if (!m_frmCncTab) {
        m_frmCncTab = new TfrmCncTab(this);
        m_frmCncTab->setObjectName(QStringLiteral("frmCncTab"));
        m_frmCncTab->setWindowFlag(Qt::WindowStaysOnTopHint);
        m_frmCncTab->SetProgram(&m_Prg);
        // The tab kinds' pictures: those of the operation pages.
        m_frmCncTab->SetPictures(ToolWinPicture);
    }
    // Binding shows the operation's tabs in the window, or gives a list
    // without tabs the values the window shows.
    m_frmCncTab->Bind(&op->Parameters->Tabs, &op->Chains);
    if (!fillOnly) {
        m_frmCncTab->show();
        m_frmCncTab->raise();
    }
}

void TfrmMain::MyDeleteSmallClick()
{
    // The last report is cleared before the page opens at 272 by 220, and status slot 12 gives its
    // hint.
    m_frmToolWin->findChild<QLabel*>(QStringLiteral("stxReportSmall"))->clear();
    m_frmToolWin->ShowPages({"tabDelSmall"}, std::string(LangKeys::frmToolWin::CaptionDelSmall), 272, 220);
    ShowStatusSlot(12);
}

void TfrmMain::MyChangeLayerClick()
{
    m_frmToolWin->SetText(TToolWinText::MCLayer, std::string());
    m_frmToolWin->ShowPages({"tabChangeLayer"}, std::string(LangKeys::frmToolWin::CaptionChangeLayer), 272, 200);
    // Names of layers 0 to 255 fill the list, with the document's current layer chosen.
    std::vector<std::string> names;
    for (int layer = 0; layer < 256; ++layer)
        names.push_back(m_Document.Layers().GetLayer(layer).Name());
    m_frmToolWin->FillLayerList(names, m_Document.CurrentLayer());
}

void TfrmMain::MyOffsetClick()
{
    m_frmToolWin->ShowPages({"tabOffset"}, std::string(LangKeys::frmToolWin::CaptionOffset), 250, 180);
    // The offset command starts with the toolbar commands' selection callback once its page is
    // open.
    StartOffsetCommand(m_Prg, m_ToolbarCommands->SelectionCallback());
}

void TfrmMain::MyInfoClick()
{
    m_frmToolWin->ShowPages({"tabInfoDb"}, std::string(LangKeys::frmToolWin::CaptionInfo), 336, 311);
    // The page shows counts taken from the drawing when the command is chosen.
    m_frmToolWin->ShowStatistics(CountDrawing(m_Document));
}

void TfrmMain::mnuPtAlongClick()
{
    // The global chain list is emptied before the point-along page opens, so chains from an
    // earlier command are not carried over.
    GlobalChainList().ClearChains();
    m_frmToolWin->ShowPages({"tabPtAlong"}, std::string(LangKeys::frmToolWin::CaptionPtAlong), 233, 264);
}

void TfrmMain::TextTTClick()
{
    m_frmToolWin->ShowPages({"tabTextTT"}, std::string(LangKeys::frmToolWin::CaptionTextTT), 248, 476);
    // The sample shows "Abc", then the page's text is converted and placed at once.
    m_frmToolWin->findChild<QLabel*>(QStringLiteral("lblTTChar"))->setText(QStringLiteral("Abc"));
    MyTTFConvClick();
}

void TfrmMain::TextSLClick()
{
    m_frmToolWin->ShowPages({"tabTextSL"}, std::string(LangKeys::frmToolWin::CaptionTextSL), 248, 476);
    MySLFConvClick();
}

// Cancels the running command first, then converts the page's lines with the chosen family, bold
// and italic. E.g. lines {"  "} hold no character above a space, so an empty result is silently
// dropped; lines {"A"} giving no outlines show the warning and place nothing.
void TfrmMain::MyTTFConvClick()
{
    m_Prg.SendUserEvent(TCADUserEvent::Cancel);
    TFontRequest font;
    font.Family = m_frmToolWin->TrueTypeFamily();
    font.Bold = m_frmToolWin->TrueTypeBold();
    font.Italic = m_frmToolWin->TrueTypeItalic();
    const std::vector<std::u16string> lines = m_frmToolWin->TrueTypeLines();
    std::unique_ptr<TContainer2D> text = m_frmToolWin->TextConverter().TrueTypeToContainer(lines, font);
    // Text to draw that gives no outline at all: the font lacks its
    // characters, or cannot be read. Said, so the OK does not seem ignored.
    const bool hasInk = std::any_of(lines.begin(), lines.end(), [](const std::u16string& line) {
        return std::any_of(line.begin(), line.end(), [](char16_t c) { return c > u' '; });
    });
    if (hasInk && (!text || text->Objects().Count() == 0)) {
        UserNotifier().ShowMessage(EMessageKind::Warning,
                                   LangFormat(LangText(LangKeys::String::FontNoOutlines), {font.Family}),
                                   LangText(LangKeys::String::ErrorCaption));
        return;
    }
    PlaceText(std::move(text));
}

void TfrmMain::MySLFConvClick()
{
    // Same cancel-then-place path for stroke text, without the empty-result warning.
    m_Prg.SendUserEvent(TCADUserEvent::Cancel);
    PlaceText(m_frmToolWin->TextConverter().StrokeTextToContainer(m_frmToolWin->StrokeLines()));
}

// A null or empty container is dropped. Otherwise ownership moves into the parameter of a
// position-object operation whose first argument names the explode-container state, and the
// container's address is set as its user object before the operation starts.
void TfrmMain::PlaceText(std::unique_ptr<TContainer2D> container)
{
    if (!container || container->Objects().Count() == 0)
        return;
    // Taken before the move, since container is empty afterwards.
    TContainer2D* raw = container.get();
    auto param = std::make_unique<TQV_40PositionObjectParam>(StateClassOf<TQV_40ExplodeContainer>(),
                                                             std::move(container));
    param->SetUserObject(raw);
    m_Prg.StartOperation(StateClassOf<TQV_40PositionObject>(), std::move(param));
}
