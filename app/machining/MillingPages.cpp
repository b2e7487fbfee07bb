/*
 * Builds the contour, pocket and drill parameter pages of the tool window and keeps their fields
 * consistent. Each page is laid out with a TPageGrid and its signals are wired to handlers through
 * GuardedCall. Later reads and writes go through the shared TWidgetToolPage by object name.
 * Editing a Z field recomputes the current operation's depth passes and shows its two summary
 * texts, entering a field swaps the page picture, and the combos and checks enable or reset the
 * fields that depend on them. The step-and-repeat group is created and destroyed on demand,
 * widening the window by 160 while it is shown.
 */
#include "app/machining/MillingPages.h"

#include "app/machining/MachiningContext.h"
#include "app/machining/PageGrid.h"
#include "app/machining/PageParams.h"
#include "app/toolwin/PagePictures.h"
#include "app/toolwin/PageWidgets.h"
#include "app/toolwin/ToolPageWidgets.h"
#include "app/toolwin/frmToolWin.h"
#include "cad/program/EventGuard.h"
#include "cad/ui/AnsiText.h"
#include "cad/ui/CharKeyFilter.h"
#include "cam/ops/OpManager.h"
#include "cam/params/ParametriOperazione.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "core/settings/NumberText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace {

using toolwin::Make;
using toolwin::TPageGrid;
using toolwin::ToggleButton;

// The summary labels, the picture and the buttons under a page's group.
void PageFooter(TPageGrid& grid, const char* image, const char* summary1, const char* summary2,
                const char* calculate, const char* cancel)
{
    // The footer rows are added in order under the fields: picture, both summary labels, then one
    // row holding the calculate and cancel buttons side by side.
    QWidget* group = grid.Group();
    grid.Span(PictureLabel(group, image, 0));
    grid.Span(Make<QLabel>(group, summary1));
    grid.Span(Make<QLabel>(group, summary2));
    auto* buttons = new QWidget(group);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(Make<QPushButton>(buttons, calculate, QStringLiteral("Calculate")));
    row->addWidget(Make<QPushButton>(buttons, cancel, QStringLiteral("Cancel")));
    grid.Span(buttons);
}

bool Usable(const std::string& text)
{
    // A lone "." or "-" is what a user has typed halfway into a number, so such text, like empty
    // text, does not count as a value yet.
    return !text.empty() && text != "." && text != "-";
}

// Moves a page's picture into a third column right of the (narrow) fields
// of the rows [0, rows) and lets every later row reach across that column;
// the labels take no more width than they need.
void PictureBeside(TPageGrid& grid, const char* image, int rows)
{
    // The static_cast relies on the grid's group having a QGridLayout.
    auto* layout = static_cast<QGridLayout*>(grid.Group()->layout());
    QWidget* picture = grid.Field(image);
    // The picture is taken out before the scan so it is neither counted nor widened, and it is put
    // back at its new place at the end.
    layout->removeWidget(picture);
    std::vector<std::pair<QWidget*, QPoint>> widen;
    // Items are only collected here and moved in a second loop, because removing widgets while
    // indexing the layout would shift the indices still to visit.
    for (int i = 0; i < layout->count(); ++i) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        layout->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        QWidget* widget = layout->itemAt(i)->widget();
        // Only widgets on rows at or past rows whose span ends at column 2, the old right edge,
        // are widened: a field at column 1 with span 1 (1 + 1 == 2) gets span 3 - 1 == 2, and a
        // row spanning from column 0 gets span 3.
        if (widget && row >= rows && column + columnSpan == 2)
            widen.emplace_back(widget, QPoint(column, row));
    }
    for (const auto& [widget, at] : widen) {
        layout->removeWidget(widget);
        layout->addWidget(widget, at.y(), at.x(), 1, 3 - at.x());
    }
    picture->setFixedSize(ToolWinPictureWidth, ToolWinPictureHeight);
    // The picture fills column 2 over the first rows rows, at the top right; the stretch on column
    // 1 gives the spare width to the fields instead of the labels.
    layout->addWidget(picture, 0, 2, rows, 1, Qt::AlignTop | Qt::AlignRight);
    layout->setColumnStretch(1, 1);
}

} // namespace

TMillingPages::TMillingPages(TfrmToolWin& window)
    : m_Window(window), m_Page(std::make_unique<TWidgetToolPage>(window, window))
{
    // Each page is registered with its click handler, which the window calls when that tab is
    // chosen.
    m_Window.AddPage("tabContour", BuildContourPage(), [this] { tabContourClick(); });
    m_Window.AddPage("tabPocket", BuildPocketPage(), [this] { tabPocketClick(); });
    m_Window.AddPage("tabDrill", BuildDrillPage(), [this] { tabDrillClick(); });
    // The combos are filled first, then the pocket-type and cycle rules run once so the pages
    // start with the visibility and enabling those rules set.
    InitOperationCombos();
    cboPocTypeChange();
    cboCycleChange();
}

TMillingPages::~TMillingPages() = default;

QWidget* TMillingPages::BuildContourPage()
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("sheetContour"));
    TPageGrid grid(sheet, "grpContour");
    QWidget* group = grid.Group();
    grid.Edit("lblConZRapid", "txtConZRapid", "2", SignedDecimalKeyFilter);
    grid.Edit("lblConTopStock", "txtConTopStock", "0", SignedDecimalKeyFilter);
    grid.Edit("lblConZDepthTot", "txtConZDepthTot", "-1", SignedDecimalKeyFilter);
    grid.Edit("lblConIncPassZ", "txtConIncPassZ", "1", DecimalKeyFilter);
    grid.Retract("chkConRetr", "lblContourAA", "txtConZRetr");
    QLineEdit* stock = grid.Edit("lblConStockXY", "txtConStockXY", "0", SignedDecimalKeyFilter);
    QSpinBox* rough = grid.Spin("lblConNRough", "speConNRoughCuts", 1, kMaxSidePasses, 1);
    QLineEdit* roughSize = grid.Edit("lblConRoughSize", "txtConRoughSize", "0", DecimalKeyFilter);
    QSpinBox* finish = grid.Spin("lblConNFinish", "speConNFinishCuts", 0, kMaxSidePasses, 0);
    QLineEdit* finishSize = grid.Edit("lblConFinishSize", "txtConFinishSize", "0", DecimalKeyFilter);
    QComboBox* method = grid.Combo("lblMethod", "cboMethod", {});
    grid.Combo("lblDepthCutOrder", "cboDepthCutOrder", {});
    grid.Combo("lblCutRules", "cboCutRules", {});
    auto* tabs = Make<QCheckBox>(group, "chkMakeTab", QStringLiteral("Holding tabs"));
    auto* tabButton = Make<QPushButton>(group, "sbtCncTab", QStringLiteral("Tabs..."));
    // Stays off until the holding-tabs check is ticked; chkMakeTabClick keeps the two in step.
    tabButton->setEnabled(false);
    grid.Row(nullptr, tabs);
    grid.Row(nullptr, tabButton);
    auto* xform = ToggleButton(group, "sbtConXform", "Step and repeat");
    grid.Row(nullptr, xform);
    grid.Row(nullptr, ToggleButton(group, "sbtConEntExi", "Lead-in and lead-out"));
    PageFooter(grid, "imgContour", "lblConNumDCuts", "lblConNumFCuts", "sbtConCalculate", "sbtConCancel");
    // The first 11 grid rows keep their narrow fields beside the picture; later rows reach across
    // under it.
    PictureBeside(grid, "imgContour", 11);

    // Wraps a handler so it runs through GuardedCall; the connections made in this function use
    // it.
    const auto guarded = [](auto fn) { return [fn] { GuardedCall(fn); }; };
    // true selects the contour names; the Z fields get their change handlers and pictures there
    // rather than here.
    BindZFields(*group, true);
    QObject::connect(rough, &QSpinBox::valueChanged, group, guarded([this] { speConNRoughCutsChange(); }));
    QObject::connect(finish, &QSpinBox::valueChanged, group, guarded([this] { speConNFinishCutsChange(); }));
    // The rules follow the values, whoever sets them: the user or a fill
    // of the pages from an operation.
    QObject::connect(method, &QComboBox::currentIndexChanged, group, guarded([this] { cboMethodChange(); }));
    QObject::connect(tabs, &QCheckBox::toggled, group, guarded([this] { chkMakeTabClick(); }));
    QObject::connect(tabButton, &QPushButton::clicked, group, guarded([this] {
                         // ShowTabWindow may be unset, and then the button does nothing.
                         if (ShowTabWindow)
                             ShowTabWindow();
                     }));
    // 1 selects the contour page and button in ToggleTransformGroup; the pocket page passes 2.
    QObject::connect(xform, &QToolButton::clicked, group, guarded([this] { ToggleTransformGroup(1); }));
    // BindPicture's last argument sets what entering the field does to the summary: 2, as for the
    // retract field, shows it, and 0 clears it.
    BindPicture(*grid.Field("txtConZRetr"), "imgContour", 40, 2);
    BindPicture(*stock, "imgContour", 4, 0);
    BindPicture(*rough, "imgContour", 5, 0);
    BindPicture(*finish, "imgContour", 5, 0);
    BindPicture(*roughSize, "imgContour", 6, 0);
    BindPicture(*finishSize, "imgContour", 6, 0);
    return sheet;
}

QWidget* TMillingPages::BuildPocketPage()
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("sheetPocket"));
    TPageGrid grid(sheet, "grpPocket");
    QWidget* group = grid.Group();
    grid.Edit("lblPocZRapid", "txtPocZRapid", "2", SignedDecimalKeyFilter);
    grid.Edit("lblPocTopStock", "txtPocTopStock", "0", SignedDecimalKeyFilter);
    grid.Edit("lblPocZDepthTot", "txtPocZDepthTot", "-1", SignedDecimalKeyFilter);
    grid.Edit("lblPocIncPassZ", "txtPocIncPassZ", "1", DecimalKeyFilter);
    grid.Retract("chkPocRetr", "lblPocketAA", "txtPocZRetr");
    QLineEdit* stock = grid.Edit("lblPocStockXY", "txtPocStockXY", "0", SignedDecimalKeyFilter);
    QSpinBox* finish = grid.Spin("lblPocNFinish", "spePocNFinishCuts", 0, kMaxSidePasses, 0);
    QLineEdit* finishSize = grid.Edit("lblPocFinishSize", "txtPocFinishSize", "0", DecimalKeyFilter);
    QComboBox* type = grid.Combo("lblPocType", "cboPocType", {QStringLiteral("Zig-zag"), QStringLiteral("Offset")});
    QLineEdit* angle = grid.Edit("lblAngZigZag", "txtAngZigZag", "0", SignedDecimalKeyFilter);
    auto* spiral = Make<QCheckBox>(group, "chkPocSpiralInOut", QStringLiteral("Spiral in to out"));
    spiral->setChecked(true);
    grid.Row(nullptr, spiral);
    QLineEdit* stepOver = grid.Edit("lblPocStepOverPer", "txtPocStepOverPer", "60", DecimalKeyFilter);
    auto* keepDown = Make<QCheckBox>(group, "chkKeepToolDown", QStringLiteral("Keep tool down"));
    keepDown->setChecked(true);
    grid.Row(nullptr, keepDown);
    grid.Combo("lblPocketEntry", "cboPocketEntry", {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    auto* xform = ToggleButton(group, "sbtPocXform", "Step and repeat");
    grid.Row(nullptr, xform);
    grid.Row(nullptr, ToggleButton(group, "sbtPocEntExi", "Lead-in and lead-out"));
    PageFooter(grid, "imgPocket", "lblPocNumDCuts", "lblPocNumFCuts", "sbtPocCalculate", "sbtPocCancel");
    PictureBeside(grid, "imgPocket", 9);

    const auto guarded = [](auto fn) { return [fn] { GuardedCall(fn); }; };
    BindZFields(*group, false);
    QObject::connect(type, &QComboBox::currentIndexChanged, group, guarded([this] { cboPocTypeChange(); }));
    QObject::connect(xform, &QToolButton::clicked, group, guarded([this] { ToggleTransformGroup(2); }));
    BindPicture(*grid.Field("txtPocZRetr"), "imgPocket", 40, 2);
    BindPicture(*stock, "imgPocket", 4, 0);
    BindPicture(*angle, "imgPocket", 4, 0);
    BindPicture(*finish, "imgPocket", 5, 0);
    BindPicture(*finishSize, "imgPocket", 6, 0);
    BindPicture(*stepOver, "imgPocket", 8, 0);
    return sheet;
}

QWidget* TMillingPages::BuildDrillPage()
{
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("sheetDrill"));
    TPageGrid grid(sheet, "grpDrill");
    QWidget* group = grid.Group();
    QLineEdit* rapid = grid.Edit("lblDriZRapid", "txtDriZRapid", "2", SignedDecimalKeyFilter);
    QLineEdit* top = grid.Edit("lblDriTopStock", "txtDriTopStock", "0", SignedDecimalKeyFilter);
    QLineEdit* depth = grid.Edit("lblDriZDepthTot", "txtDriZDepthTot", "-1", SignedDecimalKeyFilter);
    grid.Retract("chkDriRetr", "lblDrillAA", "txtDriZRetr");
    QComboBox* cycle = grid.Combo("lblCycle", "cboCycle",
                                  {QStringLiteral("Drill"), QStringLiteral("Peck"), QStringLiteral("Tap")});
    grid.Edit("lblCycleInc", "txtDriIncPassZ", "1", DecimalKeyFilter);
    // The pitch edit has no label of its own: it shares lblCycleInc with txtDriIncPassZ, and
    // cboCycleChange shows at most one of the two edits.
    grid.Span(Make<QLineEdit>(group, "dri_txtPasso", QStringLiteral("1")));
    // The filter is installed by looking the edit up by name, since Make's result goes straight to
    // Span.
    TCharKeyFilter::Install(*static_cast<QLineEdit*>(grid.Field("dri_txtPasso")), SignedDecimalKeyFilter);
    QLabel* picture = PictureLabel(group, "imgDrill", 0);
    // No PictureBeside here: the drill picture gets its fixed size directly and stands in its own
    // row under the fields.
    picture->setFixedSize(ToolWinPictureWidth, ToolWinPictureHeight);
    grid.Span(picture);
    auto* buttons = new QWidget(group);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(Make<QPushButton>(buttons, "sbtDriCalculate", QStringLiteral("Calculate")));
    row->addWidget(Make<QPushButton>(buttons, "sbtDriCancel", QStringLiteral("Cancel")));
    grid.Span(buttons);

    const auto guarded = [](auto fn) { return [fn] { GuardedCall(fn); }; };
    QObject::connect(cycle, &QComboBox::currentIndexChanged, group, guarded([this] { cboCycleChange(); }));
    auto* retract = static_cast<QCheckBox*>(grid.Field("chkDriRetr"));
    // The drill retract check is wired here because BindZFields knows only the contour and pocket
    // names.
    QObject::connect(retract, &QCheckBox::toggled, group, guarded([this] {
                         const bool on = m_Page->Checked("chkDriRetr");
                         m_Page->SetEnabled("txtDriZRetr", on);
                         m_Page->SetEnabled("lblDrillAA", on);
                     }));
    // Every drill field passes summary 0, and BindPicture skips clearing for imgDrill, whose page
    // has no summary labels.
    BindPicture(*rapid, "imgDrill", 0, 0);
    BindPicture(*top, "imgDrill", 1, 0);
    BindPicture(*depth, "imgDrill", 2, 0);
    BindPicture(*grid.Field("txtDriZRetr"), "imgDrill", 40, 0);
    return sheet;
}

void TMillingPages::BindZFields(QWidget& group, bool contour)
{
    // Finds the edits by object name inside the group, so the page must already be built with
    // these names.
    const auto field = [&group](const char* name) { return group.findChild<QLineEdit*>(QString::fromLatin1(name)); };
    const auto bind = [&field](const char* name, std::function<void()> change) {
        QLineEdit* edit = field(name);
        // Every textChanged, whether typed or set by code, runs the handler through GuardedCall.
        QObject::connect(edit, &QLineEdit::textChanged, edit, [change] { GuardedCall(change); });
    };
    const char* const rapid = contour ? "txtConZRapid" : "txtPocZRapid";
    const char* const top = contour ? "txtConTopStock" : "txtPocTopStock";
    bind(contour ? "txtConIncPassZ" : "txtPocIncPassZ", [this, contour] { IncPassChange(contour); });
    bind(contour ? "txtConZDepthTot" : "txtPocZDepthTot", [this, contour] { DepthChange(contour); });
    // Top and rapid share one handler; the name passed tells it which field changed, and only that
    // field's text is tested for being usable.
    bind(top, [this, contour, top] { TopOrRapidChange(contour, top); });
    bind(rapid, [this, contour, rapid] { TopOrRapidChange(contour, rapid); });
    // The pictures of the four Z fields, with the summary.
    const char* const image = contour ? "imgContour" : "imgPocket";
    const char* const names[] = {rapid, top, contour ? "txtConZDepthTot" : "txtPocZDepthTot",
                                 contour ? "txtConIncPassZ" : "txtPocIncPassZ"};
    // Picture indices 0 to 3 follow the order of names, and summary 1 marks these four as Z
    // fields.
    for (int i = 0; i < 4; ++i)
        BindPicture(*field(names[i]), image, i, 1);

    auto* check = group.findChild<QCheckBox*>(QString::fromLatin1(contour ? "chkConRetr" : "chkPocRetr"));
    auto* edit = field(contour ? "txtConZRetr" : "txtPocZRetr");
    QObject::connect(check, &QCheckBox::toggled, check, [this, contour] {
        GuardedCall([this, contour] {
            const bool on = m_Page->Checked(contour ? "chkConRetr" : "chkPocRetr");
            m_Page->SetEnabled(contour ? "txtConZRetr" : "txtPocZRetr", on);
            m_Page->SetEnabled(contour ? "lblContourAA" : "lblPocketAA", on);
        });
    });
    // Each change to the retract height rechecks it against the top of stock.
    QObject::connect(edit, &QLineEdit::textChanged, edit,
                     [this, contour] { GuardedCall([this, contour] { RetractChange(contour); }); });
}

void TMillingPages::BindPicture(QWidget& field, const char* image, int index, int summary)
{
    // The image name is copied into a std::string so the comparisons below compare text, not
    // pointers.
    const std::string picture = image;
    toolwin::OnEnter(field, [this, picture, index, summary, &field] {
        // Z fields of an "LPJ_Post" show the one picture of its own.
        const bool zField = summary == 1;
        // Only Z fields (summary 1) switch to picture 7 on such a post; the retract field (summary
        // 2) keeps its own index.
        SetPicture(picture.c_str(), zField && PostInfo().LPJPost() ? 7 : index);
        const bool contour = picture == "imgContour";
        // Summaries 1 and 2 show the operation's depth-pass texts, and 0 blanks them on contour
        // and pocket.
        if (summary != 0) {
            ShowSummary(contour);
        } else if (picture != "imgDrill") {
            m_Page->SetText(contour ? "lblConNumDCuts" : "lblPocNumDCuts", std::string());
            m_Page->SetText(contour ? "lblConNumFCuts" : "lblPocNumFCuts", std::string());
        }
        (void)field;
    });
}

void TMillingPages::SetPicture(const char* image, int index)
{
    SetPagePicture(*m_Page, image, index);
}

// --- Lists and enabling rules -----------------------------------------------------

void TMillingPages::InitOperationCombos()
{
    // The laser pocket combo is set here too; refill likewise skips any combo the page does not
    // find.
    m_Page->SetItemIndex("cboCycle", 0);
    m_Page->SetItemIndex("cboPocType", 0);
    m_Page->SetItemIndex("cboLasPocType", 0);
    const auto refill = [this](const char* name, std::initializer_list<const char*> keys, int selected) {
        auto* combo = qobject_cast<QComboBox*>(m_Page->Find(name));
        if (!combo)
            return;
        // Clearing first lets each list be rebuilt from its language keys in the current language.
        combo->clear();
        for (const char* key : keys)
            combo->addItem(AnsiToQString(LangToolWinText(key)));
        combo->setCurrentIndex(selected);
    };
    refill("cboMethod", {"cboMethod0", "cboMethod1", "cboMethod2"}, 0);
    // The depth cut order starts at its second entry; the others start at their first.
    refill("cboDepthCutOrder", {"cboDepthCutOrder0", "cboDepthCutOrder1"}, 1);
    refill("cboCutRules", {"cboCutRules0"}, 0);
    refill("cboLasCutMethod", {"cboMethod0", "cboMethod1", "cboMethod2"}, 0);
    refill("cboLasCutRules", {"cboCutRules0"}, 0);
}

void TMillingPages::cboCCDirChange()
{
    // Index 0 turns compensation off; every higher index counts as on.
    const bool on = m_Page->ItemIndex("cboCCDir") >= 1;
    if (!on) {
        // Without compensation only one rough pass and no finish pass remain, and both spin boxes
        // are disabled after the reset.
        m_Page->SetText("speConNRoughCuts", "1");
        m_Page->SetText("speConNFinishCuts", "0");
    }
    m_Page->SetEnabled("chkG41G42", on);
    EnableLeadButton();
    // The size rules run again so the rough and finish sizes follow the counts just set.
    speConNRoughCutsChange();
    m_Page->SetEnabled("speConNRoughCuts", on);
    m_Page->SetEnabled("lblConNRough", on);
    speConNFinishCutsChange();
    m_Page->SetEnabled("speConNFinishCuts", on);
    m_Page->SetEnabled("lblConNFinish", on);
    TMachiningContext* context = MachiningContext();
    // When an operation is being edited, its chains redraw their direction arrows for the chosen
    // index.
    if (TOpManagerField* op = context ? context->CurrentOperation() : nullptr)
        op->Chains.DrawArrows(m_Page->ItemIndex("cboCCDir"), true);
}

void TMillingPages::speConNRoughCutsChange()
{
    // Text that does not parse counts as 0. Example: "3" enables the rough size; "1" disables it
    // and sets it to "0.0".
    const bool many = ParseInteger(m_Page->Text("speConNRoughCuts")).value_or(0) > 1;
    m_Page->SetEnabled("txtConRoughSize", many);
    m_Page->SetEnabled("lblConRoughSize", many);
    if (!many)
        m_Page->SetText("txtConRoughSize", "0.0");
}

void TMillingPages::speConNFinishCutsChange()
{
    // Compared as text: any count other than "0" enables the finish size.
    const bool any = m_Page->Text("speConNFinishCuts") != "0";
    m_Page->SetEnabled("txtConFinishSize", any);
    m_Page->SetEnabled("lblConFinishSize", any);
    if (!any)
        m_Page->SetText("txtConFinishSize", "0.0");
}

void TMillingPages::cboMethodChange()
{
    // Nested areas (method 1) cut level by level and make neither holding
    // tabs nor leads. The rule runs again for a method that stays (at the
    // end of every fill): the order is remembered and given back once, when
    // method 1 comes and when it goes.
    const bool free = m_Page->ItemIndex("cboMethod") != 1;
    for (const char* name : {"cboDepthCutOrder", "lblDepthCutOrder", "chkMakeTab"})
        m_Page->SetEnabled(name, free);
    EnableLeadButton();
    if (free) {
        // Example: with order 1 shown, picking method 1 saves 1 and shows 0; a later fill that
        // keeps method 1 finds m_DepthOrderHeld set and does not save that 0; picking method 0
        // then shows 1 again and clears the flag.
        if (m_DepthOrderHeld)
            m_Page->SetItemIndex("cboDepthCutOrder", RememberedDepthOrder);
        m_DepthOrderHeld = false;
    } else {
        // Unticking the holding tabs also runs its click rule, so the tabs button is disabled with
        // it.
        if (m_Page->Checked("chkMakeTab")) {
            m_Page->SetChecked("chkMakeTab", false);
            chkMakeTabClick();
        }
        if (!m_DepthOrderHeld)
            RememberedDepthOrder = m_Page->ItemIndex("cboDepthCutOrder");
        m_DepthOrderHeld = true;
        m_Page->SetItemIndex("cboDepthCutOrder", 0);
    }
    // The cut-rule choices depend on whether nested areas are chosen.
    toolwin::OfferCutRules(*m_Page, "cboCutRules", !free);
}

void TMillingPages::EnableLeadButton()
{
    // Leads are made on a compensated path of a method other than nested
    // areas.
    const bool on = m_Page->ItemIndex("cboCCDir") >= 1 && m_Page->ItemIndex("cboMethod") != 1;
    m_Page->SetEnabled("sbtConEntExi", on);
}

void TMillingPages::cboPocTypeChange()
{
    toolwin::ApplyPocketType(*m_Page,
                             {"cboPocType", "lblAngZigZag", "txtAngZigZag", "chkPocSpiralInOut", "spePocNFinishCuts"});
}

void TMillingPages::cboCycleChange()
{
    // The items are Drill, Peck and Tap in that order: 0 hides the increment row, 1 shows the
    // increment edit and 2 the pitch edit, with the label text set to match.
    const int cycle = m_Page->ItemIndex("cboCycle");
    m_Page->SetVisible("txtDriIncPassZ", cycle == 1);
    m_Page->SetVisible("dri_txtPasso", cycle == 2);
    m_Page->SetVisible("lblCycleInc", cycle == 1 || cycle == 2);
    m_Page->SetText("lblCycleInc",
                    LangText(cycle == 2 ? LangKeys::String::CyclePitch : LangKeys::String::CycleIncrement));
}

void TMillingPages::chkMakeTabClick()
{
    m_Page->SetEnabled("sbtCncTab", m_Page->Checked("chkMakeTab"));
}

// --- Z fields -------------------------------------------------------------------------

void TMillingPages::ShowSummary(bool contour)
{
    TMachiningContext* context = MachiningContext();
    TOpManagerField* op = context ? context->CurrentOperation() : nullptr;
    // Without an operation the labels keep what they showed before.
    if (!op)
        return;
    m_Page->SetText(contour ? "lblConNumDCuts" : "lblPocNumDCuts", op->DepthPassText1);
    m_Page->SetText(contour ? "lblConNumFCuts" : "lblPocNumFCuts", op->DepthPassText2);
}

namespace {

// The object names of one page's five Z edits, so the handlers below serve contour and pocket
// alike.
struct TZFields {
    const char* Rapid;
    const char* Top;
    const char* Depth;
    const char* Step;
    const char* Retract;
};
constexpr TZFields ContourZ{"txtConZRapid", "txtConTopStock", "txtConZDepthTot", "txtConIncPassZ", "txtConZRetr"};
constexpr TZFields PocketZ{"txtPocZRapid", "txtPocTopStock", "txtPocZDepthTot", "txtPocIncPassZ", "txtPocZRetr"};

TOpManagerField* EditedOperation()
{
    TMachiningContext* context = MachiningContext();
    return context ? context->CurrentOperation() : nullptr;
}

void Compute(const TWidgetToolPage& page, TOpManagerField& op, const TZFields& z)
{
    op.ComputeDepthPasses(page.Text(z.Rapid), page.Text(z.Top), page.Text(z.Depth), page.Text(z.Step));
}

// a < b when both texts are numbers; none when one is not.
std::optional<bool> Below(const std::string& a, const std::string& b)
{
    const auto x = ParseDecimal(a);
    const auto y = ParseDecimal(b);
    if (!x || !y)
        return std::nullopt;
    return *x < *y;
}

} // namespace

void TMillingPages::ComputeDepthPasses(TOpManagerField& op)
{
    // Letters operations take their Z values from the contour fields; other kinds compute nothing
    // here.
    if (op.Kind == OpKind::Contour || op.Kind == OpKind::Letters)
        Compute(*m_Page, op, ContourZ);
    else if (op.Kind == OpKind::Pocket)
        Compute(*m_Page, op, PocketZ);
}

void TMillingPages::IncPassChange(bool contour)
{
    TOpManagerField* op = EditedOperation();
    if (!op)
        return;
    // Recomputes with whatever the fields hold, without the usable check the other Z handlers
    // make.
    Compute(*m_Page, *op, contour ? ContourZ : PocketZ);
    ShowSummary(contour);
}

void TMillingPages::DepthChange(bool contour)
{
    TOpManagerField* op = EditedOperation();
    if (!op)
        return;
    const TZFields& z = contour ? ContourZ : PocketZ;
    // A depth still being typed is ignored, and the summary keeps the texts of the last
    // computation.
    if (Usable(m_Page->Text(z.Depth))) {
        Compute(*m_Page, *op, z);
        // Example: top 0 and depth 1 give 0 < 1, so the computed second text is replaced by the
        // top-below-depth message; top 0 and depth -1 keep the computed texts.
        if (Below(m_Page->Text(z.Top), m_Page->Text(z.Depth)).value_or(false))
            op->DepthPassText2 = LangText(LangKeys::String::ZTopBelowDepth);
    }
    ShowSummary(contour);
}

void TMillingPages::TopOrRapidChange(bool contour, const char* field)
{
    TOpManagerField* op = EditedOperation();
    if (!op)
        return;
    const TZFields& z = contour ? ContourZ : PocketZ;
    if (Usable(m_Page->Text(field))) {
        // Example: rapid 2 and top 0 give true and recompute; top 3 and rapid 2 give false and set
        // the message; when either text is not a number nothing changes.
        const std::optional<bool> below = Below(m_Page->Text(z.Top), m_Page->Text(z.Rapid));
        if (below.value_or(false))
            Compute(*m_Page, *op, z);
        else if (below)
            op->DepthPassText2 = LangText(LangKeys::String::ZTopNotBelowRapid);
    }
    ShowSummary(contour);
}

void TMillingPages::RetractChange(bool contour)
{
    TOpManagerField* op = EditedOperation();
    if (!op)
        return;
    const TZFields& z = contour ? ContourZ : PocketZ;
    if (Usable(m_Page->Text(z.Retract))) {
        // The same test as for the rapid height, with the retract height in its place.
        const std::optional<bool> below = Below(m_Page->Text(z.Top), m_Page->Text(z.Retract));
        if (below.value_or(false)) {
            Compute(*m_Page, *op, z);
        } else if (below) {
            // On the contour page the first text is blanked too, so only the message shows.
            if (contour)
                op->DepthPassText1.clear();
            op->DepthPassText2 = LangText(LangKeys::String::ZTopNotBelowRapid);
        }
    }
    ShowSummary(contour);
}

// --- Step and repeat --------------------------------------------------------------------

void TMillingPages::ToggleTransformGroup(int kind)
{
    // The page and its button: contour and letters, pocket, laser cut and
    // laser pocket.
    const char* tab = "tabContour";
    const char* button = "sbtConXform";
    // Any other kind, including the 1 the contour page passes, keeps the contour page and button.
    if (kind == OpKind::Pocket) {
        tab = "tabPocket";
        button = "sbtPocXform";
    } else if (kind == OpKind::LaserCut) {
        tab = "tabLaserCut";
        button = "sbtLasCutXform";
    } else if (kind == OpKind::LaserPocket) {
        tab = "tabLaserPocket";
        button = "sbtLasPocXform";
    }
    QWidget* sheet = m_Window.Sheet(tab);
    TOpManagerField* op = EditedOperation();
    // While the pages are being put up (hidden) a page's tab handler may run
    // before the operation's values fill the button: the switch it stores
    // is left alone then, and the group follows once the page is clicked.
    if (!sheet || !op || !m_Window.isVisible())
        return;
    TParametriOperazione& p = *op->Parameters;
    // The button's checked state and whether the group already exists on the sheet choose between
    // creating it, only widening again, or removing it.
    const bool down = m_Page->Checked(button);
    auto* existing = sheet->findChild<QGroupBox*>(QStringLiteral("grpCncXform"));
    if (down && !existing) {
        m_Window.resize(m_Window.width() + 160, m_Window.height());
        auto* group = new QGroupBox(AnsiToQString(LangToolWinCaption("grpCncXform")), sheet);
        group->setObjectName(QStringLiteral("grpCncXform"));
        // The group sits at x 360, inside the 160 added to the base page width of 348 (348 + 160 =
        // 508).
        group->setGeometry(360, 8, 140, 258);
        const char* const labels[] = {"lblCncXformXStep", "lblCncXformXDelta", "lblCncXformYStep",
                                      "lblCncXformYDelta"};
        const int tops[] = {24, 48, 80, 104};
        // The edits open with the counts and steps stored in the operation's parameters.
        const std::string values[] = {std::to_string(p.StepCountX), FormatCoord(p.StepX),
                                      std::to_string(p.StepCountY), FormatCoord(p.StepY)};
        // The edit names depend on the kind, so each page's group has names of its own.
        const char* const* names = TransformEditNames(kind);
        for (int i = 0; i < 4; ++i) {
            auto* label = Make<QLabel>(group, labels[i], AnsiToQString(LangToolWinCaption(labels[i])));
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            label->setGeometry(8, tops[i], 60, 13);
            auto* edit = Make<QLineEdit>(group, names[i], AnsiToQString(values[i]));
            edit->setGeometry(68, tops[i], 60, 21);
            // Even rows are counts and take digits only; odd rows are steps and take signed
            // decimals.
            TCharKeyFilter::Install(*edit, i % 2 == 0 ? DigitKeyFilter : SignedDecimalKeyFilter);
        }
        group->show();
        // XformOn records on the operation that the group is shown.
        p.XformOn = 1;
    } else if (down) {
        // Shown again with its page (the page set its own width first).
        m_Window.resize(m_Window.width() + 160, m_Window.height());
    } else if (!down && p.XformOn) {
        // Shrinks only when the group was recorded as on; a raised button with XformOn 0 leaves
        // width and sheet as they are.
        m_Window.resize(m_Window.width() - 160, m_Window.height());
        delete existing;
        p.XformOn = 0;
    }
}

// --- Tabs -------------------------------------------------------------------------------

void TMillingPages::tabContourClick()
{
    if (m_Window.ShowStatusMessage)
        m_Window.ShowStatusMessage(LangText(LangKeys::String::StatusParameterPage));
    // The width is reset before ToggleTransformGroup so that a shown group adds its 160 to the
    // base width only once.
    m_Window.resize(348, m_Window.height());
    ToggleTransformGroup(1);
    // Recomputes the depth passes and refreshes the summary for the operation on this page.
    IncPassChange(true);
}

void TMillingPages::tabPocketClick()
{
    if (m_Window.ShowStatusMessage)
        m_Window.ShowStatusMessage(LangText(LangKeys::String::StatusParameterPage));
    m_Window.resize(348, m_Window.height());
    ToggleTransformGroup(2);
    IncPassChange(false);
}

void TMillingPages::tabDrillClick()
{
    if (m_Window.ShowStatusMessage)
        m_Window.ShowStatusMessage(LangText(LangKeys::String::StatusParameterPage));
    // Drill has no step-and-repeat group, so only the base width is restored.
    m_Window.resize(348, m_Window.height());
}
