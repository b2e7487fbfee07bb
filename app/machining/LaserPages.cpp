/*
 * Builds the laser engraving, cutting and pocketing pages of the tool window and keeps their
 * controls consistent with each other and with the operation being filled. The constructor builds
 * each page through a TPageGrid and registers it with the window together with a tab-click
 * handler. It then runs the three change handlers once so that visibility, enabled state and
 * pictures match the default values. Handlers reach controls by object name through m_Page, which
 * is the same page object the milling pages use, and every signal goes through GuardedCall.
 * AfterFillRow reacts to each control filled from an operation by ticking radio buttons and
 * rerunning the dependent handlers. KindShowing refreshes the read-only pixel size, and transform
 * and tab requests are passed on to the milling pages.
 */
#include "app/machining/LaserPages.h"

#include "app/machining/MillingPages.h"
#include "app/machining/PageGrid.h"
#include "app/toolwin/PagePictures.h"
#include "app/toolwin/ToolPageWidgets.h"
#include "app/toolwin/frmToolWin.h"
#include "cad/ui/AnsiText.h"
#include "cam/ops/OpManager.h"
#include "cam/params/ParametriOperazione.h"
#include "core/entities/Bitmap2D.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "core/settings/NumberText.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

using toolwin::BindEnterPicture;
using toolwin::Make;
using toolwin::TPageGrid;
using toolwin::ToggleButton;

namespace {

// Width the tool window is resized to when the engraving, cut or pocket tab is shown; the current
// height is kept.
constexpr int kParameterPageWidth = 348;

// A picture label spanning the grid.
void AddPicture(TPageGrid& grid, const char* image)
{
    // The label starts on picture 0, and the handlers later change it through its image name with
    // SetPagePicture.
    grid.Span(PictureLabel(grid.Group(), image, 0));
}

// The Calculate and Cancel buttons under a page's group.
void AddButtons(TPageGrid& grid, const char* calculate, const char* cancel)
{
    // Nothing is connected to these buttons here; they carry only the object names given by the
    // caller.
    auto* buttons = new QWidget(grid.Group());
    auto* row = new QHBoxLayout(buttons);
    // With zero margins the inner row adds no extra indent inside the spanned grid cell.
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(Make<QPushButton>(buttons, calculate, QStringLiteral("Calculate")));
    row->addWidget(Make<QPushButton>(buttons, cancel, QStringLiteral("Cancel")));
    grid.Span(buttons);
}

// Two radio buttons side by side, the first ticked; they exclude each
// other only.
std::pair<QRadioButton*, QRadioButton*> RadioPair(QWidget* parent, const char* first, const char* firstText,
                                                  const char* second, const char* secondText)
{
    // Both buttons get their own box as parent, and Qt's auto-exclusivity works among siblings, so
    // the pair does not interact with other radio buttons in the group.
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    auto* a = Make<QRadioButton>(box, first, QString::fromLatin1(firstText));
    auto* b = Make<QRadioButton>(box, second, QString::fromLatin1(secondText));
    // Ticking the first button guarantees that one button of the pair is always chosen, so raster
    // and dots are the defaults on the engraving page.
    a->setChecked(true);
    row->addWidget(a);
    row->addWidget(b);
    // Callers span the shared box through the first button's parentWidget().
    return {a, b};
}

double Length(const TVector3D& v)
{
    // Euclidean length, for example an axis of (3, 4, 0) has length 5.
    return std::sqrt(v.X * v.X + v.Y * v.Y + v.Z * v.Z);
}

} // namespace

// Returns an empty string for a null bitmap or an image with no pixels, which also avoids dividing
// by zero below.
std::string LaserPixelSizeText(const TBitmap2D* bitmap)
{
    if (!bitmap || bitmap->Bitmap().width() <= 0 || bitmap->Bitmap().height() <= 0)
        return {};
    const TScenePlane plane = bitmap->ScenePlane();
    // The plane's axes carry the entity's scale.
    const double width = std::abs(plane.Width) * Length(plane.AxisX);
    const double height = std::abs(plane.Height) * Length(plane.AxisY);
    // Scene size divided by pixel count on each axis, for example a plane width of 20 with an X
    // axis of length 0.5 gives 10 units, and over 400 pixels that is 0.025 per pixel.
    return LangToolWinText(LangKeys::frmToolWin::strPixelDim) + " X=" + FormatCoord(width / bitmap->Bitmap().width()) +
           ", Y=" + FormatCoord(height / bitmap->Bitmap().height());
}

// m_Page comes from the milling pages, so both classes address controls on the same page by name.
TLaserPages::TLaserPages(TfrmToolWin& window, TMillingPages& milling)
    : m_Window(window), m_Milling(milling), m_Page(milling.Page())
{
    // Pages are added in the order engrave, cut, pocket, and each lambda runs when its tab is
    // clicked.
    m_Window.AddPage("tabLaserEng", BuildEngravePage(), [this] { tabLaserEngClick(); });
    m_Window.AddPage("tabLaserCut", BuildCutPage(), [this] { tabLaserCutClick(); });
    m_Window.AddPage("tabLaserPocket", BuildPocketPage(), [this] { tabLaserPocketClick(); });
    // These run only after all three pages exist, because they reach the controls by name; they
    // set the raster or vector group, the tabs checkbox, the cut rules and the pocket type fields
    // from the defaults.
    rbtLasRasMetClick();
    cboLasCutMethodChange();
    cboLasPocTypeChange();
}

// --- Pages ----------------------------------------------------------------------------

QWidget* TLaserPages::BuildEngravePage()
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("sheetLaserEng"));
    // The grid creates the named group box inside the sheet and adds rows top to bottom in call
    // order.
    TPageGrid grid(sheet, "grpLaserEng");
    QWidget* group = grid.Group();
    AddPicture(grid, "imgLaser");
    QLineEdit* plane = grid.Edit("lblLaserPlane", "txtLaserPlane", "2", SignedDecimalKeyFilter);
    QComboBox* method = grid.Combo("lblLaserCM", "cboLaserCM", {QStringLiteral("Zig-zag"), QStringLiteral("One way")});
    // The Dots/Joined pair is spanned through the box that holds both buttons.
    const auto [dot, join] = RadioPair(group, "rbtLaserDot", "Dots", "rbtLaserJoin", "Joined");
    grid.Span(dot->parentWidget());
    const auto [raster, vector] = RadioPair(group, "rbtLasRasMet", "Raster", "rbtLasVecMet", "Vector");
    grid.Span(raster->parentWidget());

    // Both the raster and the vector groups are built, and rbtLasRasMetClick shows only one of
    // them at a time.
    auto* rasterGroup = Make<QGroupBox>(group, "grpLasRasMet", QStringLiteral("Raster"));
    auto* rasterRow = new QHBoxLayout(rasterGroup);
    // Horizontal and vertical share the group box as parent, so they exclude only each other.
    auto* horizontal = Make<QRadioButton>(rasterGroup, "rbtLasHor", QStringLiteral("Horizontal"));
    auto* vertical = Make<QRadioButton>(rasterGroup, "rbtLasVer", QStringLiteral("Vertical"));
    horizontal->setChecked(true);
    rasterRow->addWidget(horizontal);
    rasterRow->addWidget(vertical);
    grid.Span(rasterGroup);

    auto* vectorGroup = Make<QGroupBox>(group, "grpLasVecMet", QStringLiteral("Vector"));
    auto* vectorForm = new QGridLayout(vectorGroup);
    // Places the label in column 0 and the edit in column 1 of the given row, with the edit capped
    // at 70 pixels wide.
    const auto vectorEdit = [&](int row, const char* label, const char* labelText, const char* name,
                                const char* text, TCharKeyFilter::TFilter filter) {
        vectorForm->addWidget(Make<QLabel>(vectorGroup, label, QString::fromLatin1(labelText)), row, 0);
        QLineEdit* edit = toolwin::NumberEdit(vectorGroup, name, text, filter);
        edit->setMaximumWidth(70);
        vectorForm->addWidget(edit, row, 1);
        return edit;
    };
    QLineEdit* angle = vectorEdit(0, "lblLaserAngle", "Angle", "txtLaserAngle", "0", SignedDecimalKeyFilter);
    QLineEdit* stepOver = vectorEdit(1, "lblLasStepOv", "Step over", "txtLasStepOv", "0.3", DecimalKeyFilter);
    QLineEdit* stepAlong = vectorEdit(2, "lblLasStepAl", "Step along", "txtLasStepAl", "0.3", DecimalKeyFilter);
    grid.Span(vectorGroup);

    grid.Row(nullptr, Make<QCheckBox>(group, "chkLasGrey", QStringLiteral("Grey levels")));
    // Read-only; KindShowing writes the LaserPixelSizeText result into it.
    auto* pixel = Make<QLineEdit>(group, "txtLasPixDim");
    pixel->setReadOnly(true);
    grid.Span(pixel);
    AddButtons(grid, "sbtLasEngCal", "sbtLasEngCancel");

    // Wraps a handler so that the connected slot always calls it through GuardedCall.
    const auto guarded = [](auto fn) { return [fn] { GuardedCall(fn); }; };
    // Both buttons are connected because clicking either one changes which group is visible.
    for (QRadioButton* button : {raster, vector})
        QObject::connect(button, &QRadioButton::clicked, group, guarded([this] { rbtLasRasMetClick(); }));
    // currentIndexChanged also fires when the index is set from code, so a fill through
    // SetItemIndex updates the picture too.
    QObject::connect(method, &QComboBox::currentIndexChanged, group, guarded([this] { cboLaserCMChange(); }));
    toolwin::OnEnter(*method, [this] { cboLaserCMChange(); });
    // Image-list index that imgLaser shows when each button is clicked.
    const std::pair<QRadioButton*, int> clickPictures[] = {{vertical, 26}, {horizontal, 20}, {dot, 27}, {join, 28}};
    for (const auto& [button, picture] : clickPictures)
        QObject::connect(button, &QRadioButton::clicked, group,
                         guarded([this, index = picture] { SetPicture("imgLaser", index); }));
    // Each edit is bound to the imgLaser picture index to show when it is entered.
    BindEnterPicture(*plane, m_Page, "imgLaser", 22);
    BindEnterPicture(*angle, m_Page, "imgLaser", 23);
    BindEnterPicture(*stepOver, m_Page, "imgLaser", 24);
    BindEnterPicture(*stepAlong, m_Page, "imgLaser", 25);
    return sheet;
}

QWidget* TLaserPages::BuildCutPage()
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("sheetLaserCut"));
    TPageGrid grid(sheet, "grpLaserCut");
    QWidget* group = grid.Group();
    AddPicture(grid, "imgLasCut");
    QLineEdit* feed = grid.Edit("lblLasCutFeedPlane", "txtLasCutFeedPlane", "0", SignedDecimalKeyFilter);
    QLineEdit* safe = grid.Edit("lblLasCutZSafe", "txtLasCutZSafe", "2", SignedDecimalKeyFilter);
    QLineEdit* stock = grid.Edit("lblLasCutStockXY", "txtLasCutStockXY", "0", SignedDecimalKeyFilter);
    // The pass count runs from 1 to 99 and starts at 1.
    grid.Spin("lblLaserCutNPasses", "sedLaserCutNPasses", 1, 99, 1);
    // The method and rules combos start empty.
    QComboBox* method = grid.Combo("lblLasCutMethod", "cboLasCutMethod", {});
    grid.Combo("lblLasCutRules", "cboLasCutRules", {});
    auto* tabs = Make<QCheckBox>(group, "chkLasMakeTab", QStringLiteral("Holding tabs"));
    auto* tabButton = Make<QPushButton>(group, "sbtLasCncTab", QStringLiteral("Tabs..."));
    // Stays disabled until chkLasMakeTab is ticked; chkLasMakeTabClick keeps the two in step.
    tabButton->setEnabled(false);
    grid.Row(nullptr, tabs);
    grid.Row(nullptr, tabButton);
    auto* xform = ToggleButton(group, "sbtLasCutXform", "Step and repeat");
    grid.Row(nullptr, xform);
    grid.Row(nullptr, ToggleButton(group, "sbtCutEntExi", "Lead-in and lead-out"));
    AddButtons(grid, "sbtlasCutCalculate", "sbtLasCutCancel");

    const auto guarded = [](auto fn) { return [fn] { GuardedCall(fn); }; };
    // The rules follow the values, set by the user or by a fill.
    QObject::connect(method, &QComboBox::currentIndexChanged, group, guarded([this] { cboLasCutMethodChange(); }));
    QObject::connect(tabs, &QCheckBox::toggled, group, guarded([this] { chkLasMakeTabClick(); }));
    // ShowTabWindow is optional and is called only when it has been set.
    QObject::connect(tabButton, &QPushButton::clicked, group, guarded([this] {
                         if (m_Milling.ShowTabWindow)
                             m_Milling.ShowTabWindow();
                     }));
    QObject::connect(xform, &QToolButton::clicked, group, guarded([this] { sbtLasCutXformClick(); }));
    BindEnterPicture(*feed, m_Page, "imgLasCut", 39);
    BindEnterPicture(*safe, m_Page, "imgLasCut", 22);
    BindEnterPicture(*stock, m_Page, "imgLasCut", 4);
    return sheet;
}

QWidget* TLaserPages::BuildPocketPage()
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("sheetLaserPocket"));
    TPageGrid grid(sheet, "grpLasPocket");
    QWidget* group = grid.Group();
    AddPicture(grid, "imgLasPoc");
    QLineEdit* feed = grid.Edit("lblLasPocFeedPlane", "txtLasPocFeedPlane", "0", SignedDecimalKeyFilter);
    QLineEdit* safe = grid.Edit("lblLasPocZSafe", "txtLasPocZSafe", "2", SignedDecimalKeyFilter);
    QLineEdit* stock = grid.Edit("lblLasPocStockXY", "txtLasPocStockXY", "0", SignedDecimalKeyFilter);
    // Finish cuts run from 0 to kMaxSidePasses and start at 0.
    QSpinBox* finish = grid.Spin("lblLasPocNFinish", "speLasPocNFinishCuts", 0, kMaxSidePasses, 0);
    QLineEdit* finishSize = grid.Edit("lblLasPocFinishSize", "txtLasPocFinishSize", "0", DecimalKeyFilter);
    QComboBox* type = grid.Combo("lblLasPocType", "cboLasPocType", {QStringLiteral("Zig-zag"), QStringLiteral("Offset")});
    grid.Edit("lblLasAngZigZag", "txtLasAngZigZag", "0", SignedDecimalKeyFilter);
    auto* spiral = Make<QCheckBox>(group, "chkLasPocSpiralInOut", QStringLiteral("Spiral in to out"));
    spiral->setChecked(true);
    grid.Row(nullptr, spiral);
    auto* keepDown = Make<QCheckBox>(group, "chkLasKeepToolDown", QStringLiteral("Keep the laser on"));
    keepDown->setChecked(true);
    grid.Row(nullptr, keepDown);
    // Step over is a percentage and starts at 60.
    QLineEdit* stepOver = grid.Edit("lblLasPocStepOverPer", "txtLasPocStepOverPer", "60", DecimalKeyFilter);
    auto* xform = ToggleButton(group, "sbtLasPocXform", "Step and repeat");
    grid.Row(nullptr, xform);
    grid.Row(nullptr, ToggleButton(group, "sbtLasPocEntExi", "Lead-in and lead-out"));
    // Kept hidden: depth, increment and entry as the milling pocket has them.
    QLineEdit* depth = grid.Edit(nullptr, "SpTBXEdit4", "-1", SignedDecimalKeyFilter);
    QLineEdit* increment = grid.Edit(nullptr, "SpTBXEdit5", "1", DecimalKeyFilter);
    QComboBox* entry = grid.Combo(nullptr, "SpTBXComboBox3", {});
    // The hidden controls still take grid rows, and their values stay readable and are forwarded
    // below.
    for (QWidget* hidden : std::initializer_list<QWidget*>{depth, increment, entry})
        hidden->hide();
    AddButtons(grid, "sbtLasPocCalculate", "sbtLasPocCancel");

    const auto guarded = [](auto fn) { return [fn] { GuardedCall(fn); }; };
    QObject::connect(type, &QComboBox::currentIndexChanged, group, guarded([this] { cboLasPocTypeChange(); }));
    QObject::connect(xform, &QToolButton::clicked, group, guarded([this] { sbtLasPocXformClick(); }));
    // Edits to the hidden depth and increment are passed to the milling handlers with false.
    QObject::connect(depth, &QLineEdit::textChanged, group, guarded([this] { m_Milling.DepthChange(false); }));
    QObject::connect(increment, &QLineEdit::textChanged, group, guarded([this] { m_Milling.IncPassChange(false); }));
    BindEnterPicture(*feed, m_Page, "imgLasPoc", 39);
    BindEnterPicture(*safe, m_Page, "imgLasPoc", 22);
    BindEnterPicture(*stock, m_Page, "imgLasPoc", 4);
    BindEnterPicture(*stepOver, m_Page, "imgLasPoc", 8);
    BindEnterPicture(*finish, m_Page, "imgLasPoc", 5);
    BindEnterPicture(*finishSize, m_Page, "imgLasPoc", 6);
    return sheet;
}

void TLaserPages::SetPicture(const char* image, int index)
{
    SetPagePicture(m_Page, image, index);
}

// --- Engraving --------------------------------------------------------------------------

void TLaserPages::tabLaserEngClick()
{
    // The engraving tab does not use ParameterTabClick: it shows no status message and does not
    // touch the transform group.
    m_Window.resize(kParameterPageWidth, m_Window.height());
    SetPicture("imgLaser", 22);
    // The same visibility rule as rbtLasRasMetClick, but with the tab's own picture 22 instead of
    // 29 or 30.
    const bool raster = m_Page.Checked("rbtLasRasMet");
    m_Page.SetVisible("grpLasRasMet", raster);
    m_Page.SetVisible("grpLasVecMet", !raster);
}

void TLaserPages::rbtLasRasMetClick()
{
    const bool raster = m_Page.Checked("rbtLasRasMet");
    m_Page.SetVisible("grpLasRasMet", raster);
    m_Page.SetVisible("grpLasVecMet", !raster);
    // Picture 29 is shown for raster and 30 for vector.
    SetPicture("imgLaser", raster ? 29 : 30);
}

void TLaserPages::cboLaserCMChange()
{
    // Index 1 ("One way") shows picture 21; any other index, including -1 for no selection, shows
    // 20.
    SetPicture("imgLaser", m_Page.ItemIndex("cboLaserCM") == 1 ? 21 : 20);
}

// --- Cut --------------------------------------------------------------------------------

void TLaserPages::ParameterTabClick(int kind)
{
    // The status message is shown only when the window has a callback for it.
    if (m_Window.ShowStatusMessage)
        m_Window.ShowStatusMessage(LangText(LangKeys::String::StatusParameterPage));
    m_Window.resize(kParameterPageWidth, m_Window.height());
    // Showing the cut or pocket tab toggles that kind's transform group, just as its Step and
    // repeat button does.
    m_Milling.ToggleTransformGroup(kind);
}

void TLaserPages::tabLaserCutClick()
{
    ParameterTabClick(OpKind::LaserCut);
}

void TLaserPages::cboLasCutMethodChange()
{
    // Method index 1 does not allow holding tabs: the checkbox is disabled and, if it was ticked,
    // it is cleared.
    const bool method1 = m_Page.ItemIndex("cboLasCutMethod") == 1;
    m_Page.SetEnabled("chkLasMakeTab", !method1);
    if (method1 && m_Page.Checked("chkLasMakeTab")) {
        m_Page.SetChecked("chkLasMakeTab", false);
        // Calling this directly disables the Tabs button even when no toggled signal arrives from
        // SetChecked.
        chkLasMakeTabClick();
    }
    // The rules offered depend on whether method index 1 is selected.
    toolwin::OfferCutRules(m_Page, "cboLasCutRules", method1);
}

void TLaserPages::chkLasMakeTabClick()
{
    m_Page.SetEnabled("sbtLasCncTab", m_Page.Checked("chkLasMakeTab"));
}

void TLaserPages::sbtLasCutXformClick()
{
    // The tool button has flipped its down state itself.
    m_Milling.ToggleTransformGroup(OpKind::LaserCut);
}

// --- Pocket -----------------------------------------------------------------------------

void TLaserPages::tabLaserPocketClick()
{
    ParameterTabClick(OpKind::LaserPocket);
}

void TLaserPages::cboLasPocTypeChange()
{
    // The shared pocket-type logic is given this page's control names: the type combo, angle label
    // and edit, spiral checkbox and finish-cuts spin.
    toolwin::ApplyPocketType(m_Page, {"cboLasPocType", "lblLasAngZigZag", "txtLasAngZigZag", "chkLasPocSpiralInOut",
                                      "speLasPocNFinishCuts"});
}

void TLaserPages::sbtLasPocXformClick()
{
    m_Milling.ToggleTransformGroup(OpKind::LaserPocket);
}

// --- Filling ----------------------------------------------------------------------------

void TLaserPages::KindShowing(int kind)
{
    // Only engraving shows a pixel size; a null CurrentBitmap2D result gives an empty text.
    if (kind == OpKind::LaserEngrave)
        m_Page.SetText("txtLasPixDim", LaserPixelSizeText(CurrentBitmap2D()));
}

void TLaserPages::AfterFillRow(std::string_view control, const TOpManagerField& op)
{
    const TParametriOperazione& p = *op.Parameters;
    // A radio button cannot be unticked: the one the operation names is ticked.
    const auto pair = [this, control](const char* name, const char* other, bool first) {
        if (control == name)
            m_Page.SetChecked(first ? name : other, true);
    };
    // The engraving choices are stored in LeadAtMidSegment, DepthOrder and KeepToolDown, with any
    // nonzero value meaning the first-named button.
    pair("rbtLasVecMet", "rbtLasRasMet", p.LeadAtMidSegment != 0);
    pair("rbtLasVer", "rbtLasHor", p.DepthOrder != 0);
    pair("rbtLaserDot", "rbtLaserJoin", p.KeepToolDown != 0);
    if (control == "rbtLasVecMet") {
        // Reruns the visibility and picture handler, since a tick from code does not send clicked.
        rbtLasRasMetClick();
    } else if (control == "cboLaserCM") {
        // A nonzero SpiralInOut selects index 1 ("One way"), and zero selects "Zig-zag".
        m_Page.SetItemIndex("cboLaserCM", p.SpiralInOut != 0 ? 1 : 0);
    } else if (control == "cboLasCutMethod") {
        cboLasCutMethodChange();
    } else if (control == "cboLasPocType") {
        cboLasPocTypeChange();
    } else if (control == "chkLasMakeTab") {
        // The method's rule again: the tabs were filled after it.
        cboLasCutMethodChange();
        chkLasMakeTabClick();
        // The tab window is filled only when the operation has tabs and a FillTabWindow callback
        // is set.
        if (p.Tabs.Count() > 0 && FillTabWindow)
            FillTabWindow();
    }
}
