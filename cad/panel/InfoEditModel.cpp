/*
 * Implements the properties-panel model. It builds command pages from a page spec and entity pages
 * from an object, and keeps each page's cell texts and editable flags in two parallel grids. Typed
 * text becomes command values, a typed line end point, or entity edits applied through ApplyEdits.
 * Callers pick a page with SetCommandPage or ShowObject, the widget reads Layout, Cell and
 * CellEditable and reports back through CellEdited and ButtonClick, and drawing states write live
 * read-outs with the Show*Info methods. Most changes end in Notify, which calls OnChange. A
 * file-scope pointer holds the installed panel and is cleared when that panel is destroyed.
 */
#include "cad/panel/InfoEditModel.h"

#include "core/settings/Language.h"
#include "core/settings/NumberText.h"
#include "core/model/QV_01Cmp2D.h"
#include "core/file/UndoRedo.h"
#include "core/model/WorkMonitor.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

namespace {

// Multiplying radians by this gives degrees; for example, atan2(1, 1) = pi/4 becomes 45.
constexpr double RadToDeg = 180.0 / std::numbers::pi;
// The End point row of the line's page.
constexpr int LineEndPointRow = 1;

// Not owned. SetInfoEditPanel swaps it, and the destructor clears it only when it still points at
// the dying model.
TInfoEditModel* g_Panel = nullptr;

// A function-local static, so Cell can return a reference that outlives the call for cells outside
// the grid.
const std::string& EmptyText()
{
    static const std::string empty;
    return empty;
}

} // namespace

TInfoEditModel* InfoEditPanel()
{
    return g_Panel;
}

TInfoEditModel* SetInfoEditPanel(TInfoEditModel* panel)
{
    // The previous panel is returned so a caller can put it back later.
    TInfoEditModel* previous = g_Panel;
    g_Panel = panel;
    return previous;
}

TInfoEditModel::TInfoEditModel(bool metric) : m_Values(DefaultInfoEditValues(metric)) {}

TInfoEditModel::~TInfoEditModel()
{
    // Removes the OnUndoStart hook, whose lambda captures this, so the journal cannot call into a
    // destroyed model.
    ConnectUndoJournal(nullptr);
    if (g_Panel == this)
        g_Panel = nullptr;
}

void TInfoEditModel::ConnectUndoJournal(TUndoRedo* journal)
{
    // The old journal is unhooked before switching; otherwise it would keep a callback into this
    // model.
    if (m_Journal)
        m_Journal->OnUndoStart = nullptr;
    m_Journal = journal;
    if (m_Journal)
        m_Journal->OnUndoStart = [this] {
            SetReadOnly(false);
            SetPanelVisible(false);
        };
}

void TInfoEditModel::Notify()
{
    if (OnChange)
        OnChange();
}

void TInfoEditModel::SetCommandPage(uint8_t type)
{
    m_PanelVisible = true;
    // Entity pages share some numbers with command pages (a frame's page is
    // 9, the rectangle command's too): a command always replaces an entity
    // page.
    if (type == m_PageType && (m_Kind != TPanelPageKind::Entity || type == InfoEditPage::None)) {
        Notify();
        return;
    }
    m_PageType = type;
    // Type None keeps the layout and cells on screen; it sets the stored type to 0 and only clears
    // read-only.
    if (type == InfoEditPage::None) {
        m_ReadOnly = false;
    } else if (const TCommandPageSpec* spec = FindCommandPage(type)) {
        BuildCommandPage(*spec);
    }
    Notify();
}

void TInfoEditModel::BuildCommandPage(const TCommandPageSpec& spec)
{
    m_Layout = TPanelLayout{};
    m_Layout.Title = LangText(spec.TitleKey);
    for (std::string_view key : spec.RowKeys)
        m_Layout.RowCaptions.push_back(LangText(key));
    // Column titles and gutter come only with rows, so a page of buttons alone has ColumnCount 0.
    if (!spec.RowKeys.empty()) {
        for (std::string_view key : spec.ColumnKeys)
            m_Layout.ColumnTitles.push_back(LangText(key));
        m_Layout.GutterWidth = spec.GutterWidth;
    }
    for (size_t i = 0; i < spec.Buttons.size(); ++i)
        m_Layout.Buttons.push_back(
            {LangText(spec.Buttons[i].CaptionKey), spec.Buttons[i].X, spec.Buttons[i].Y, static_cast<int32_t>(i)});
    m_Layout.GroupBoxHeight = spec.GroupBoxHeight;
    // A new revision is what tells the widget to rebuild its grid and buttons.
    ++m_LayoutRevision;

    const size_t rows = m_Layout.RowCaptions.size();
    const size_t cols = m_Layout.ColumnTitles.size();
    m_Cells.assign(rows, std::vector<std::string>(cols));
    m_Editable.assign(rows, std::vector<bool>(cols, false));
    m_Kind = TPanelPageKind::Command;
    m_EntryRow = -1;
    m_EditedID = -1;
    m_EntityPage = TEntityPage{};
    // The value rows are capped at the row count: 4 value rows on a 3-row page give 3. A negative
    // ValueBase means no value rows and leaves m_ValueBase at the previous page's base.
    m_ValueRows = spec.ValueBase >= 0 ? std::min<int>(spec.ValueRows, static_cast<int>(rows)) : 0;
    if (spec.ValueBase >= 0)
        m_ValueBase = spec.ValueBase;
    // Only column 0 of the value rows becomes editable. Rows past InfoEditValueCount stay editable
    // but show no text.
    for (int row = 0; row < m_ValueRows && cols > 0; ++row) {
        m_Editable[row][0] = true;
        if (m_ValueBase + row < InfoEditValueCount)
            m_Cells[row][0] = FormatCoord(m_Values[m_ValueBase + row]);
    }
    m_ReadOnly = spec.ReadOnly;
}

double TInfoEditModel::GetValue(int i) const
{
    // The current base applies on any page: with base 10, GetValue(3) reads value 13. Indices
    // outside the array read 0.0.
    const int index = m_ValueBase + i;
    return index >= 0 && index < InfoEditValueCount ? m_Values[index] : 0.0;
}

void TInfoEditModel::SetValueText(int i, std::string& text)
{
    const int index = m_ValueBase + i;
    if (m_Kind != TPanelPageKind::Command || i < 0 || i >= m_ValueRows || index >= InfoEditValueCount)
        return;
    std::replace(text.begin(), text.end(), ',', '.');
    // With no columns the row vectors are empty, while m_ValueRows can still be positive; this
    // guard keeps the write inside the row.
    if (ColumnCount() > 0)
        m_Cells[i][0] = text;
    // Text that does not parse is still shown but leaves the stored value unchanged.
    if (const std::optional<double> v = ParseDecimal(text))
        m_Values[index] = *v;
    Notify();
}

void TInfoEditModel::ShowObject(TObject2D& object)
{
    TEntityPage page = BuildEntityPage(object);
    // For a class without a page, nothing changes and nothing is notified.
    if (page.ObjectType == EntityPage::None)
        return;
    m_EditedID = object.ID();
    // An entity page whose type is 0 leaves the stored page type as it was.
    if (page.PageType != 0)
        m_PageType = page.PageType;
    ShowEntityPage(std::move(page));
    Notify();
}

void TInfoEditModel::ShowEntityPage(TEntityPage page)
{
    m_EntityPage = std::move(page);
    m_Layout = TPanelLayout{};
    m_Layout.Title = m_EntityPage.Title;
    m_Layout.RowCaptions = m_EntityPage.RowCaptions;
    m_Layout.ColumnTitles = m_EntityPage.ColumnTitles;
    m_Layout.GutterWidth = m_EntityPage.GutterWidth;
    m_Layout.Buttons = m_EntityPage.Buttons;
    if (m_EntityPage.RowCaptions.empty() && !m_EntityPage.Buttons.empty())
        m_Layout.GroupBoxHeight = 60;
    ++m_LayoutRevision;
    m_Kind = TPanelPageKind::Entity;
    // Entity pages have no value rows, so no edit on them can reach m_Values.
    m_ValueRows = 0;
    m_EntryRow = -1;
    m_Cells.clear();
    m_Editable.clear();
    // Rows may differ in length, which is why Cell and CellEdited check each row's own size.
    for (const std::vector<TEntityCell>& row : m_EntityPage.Cells) {
        std::vector<std::string> texts;
        std::vector<bool> editable;
        for (const TEntityCell& cell : row) {
            texts.push_back(cell.Text);
            editable.push_back(cell.Editable);
        }
        m_Cells.push_back(std::move(texts));
        m_Editable.push_back(std::move(editable));
    }
}

TObject2D* TInfoEditModel::EditedObject() const
{
    // The object is looked up by ID on every call rather than held as a pointer.
    if (m_Kind != TPanelPageKind::Entity || !m_Document || m_EditedID < 0)
        return nullptr;
    return m_Document->GetObject(m_EditedID);
}

void TInfoEditModel::ButtonClick(size_t index)
{
    if (index >= m_Layout.Buttons.size())
        return;
    const TPanelButton& button = m_Layout.Buttons[index];
    // The apply button is checked first, on any page kind.
    if (button.Apply) {
        ApplyEdits();
        return;
    }
    if (m_Kind != TPanelPageKind::Command ||
        (m_PageType != InfoEditPage::Polyline && m_PageType != InfoEditPage::Spline))
        return;
    if (OnUserEvent)
        OnUserEvent(button.Tag == 0 ? TCADUserEvent::StepBack : TCADUserEvent::ClosePath);
}

void TInfoEditModel::ApplyEdits()
{
    TObject2D* object = EditedObject();
    if (!object || !m_EntityPage.HasApply())
        return;
    const int32_t id = object->ID();
    // The undo step goes to whichever journal UndoJournal returns when ApplyEntityPage calls back.
    // When that returns null, nothing is recorded.
    const bool changed = ApplyEntityPage(*object, m_EntityPage, m_Cells, [id] {
        if (TUndoRedo* journal = UndoJournal())
            journal->AddUndo(TUndoKind::NodeEdit, {id});
    });
    // Views are refreshed only when ApplyEntityPage reports a change; the span covers the one ID.
    if (changed)
        m_Document->RefreshViewports(std::span(&id, 1));
    // The status message is cleared even when nothing changed.
    WorkMonitor().ShowStatusMessage("");
    // The repaint may have dropped the entity (nothing does today); the page
    // is shown again only from a live one.
    if (TObject2D* live = EditedObject()) {
        // The page is rebuilt from the stored entity, so the cells show what was actually kept
        // rather than what was typed.
        TEntityPage page = BuildEntityPage(*live);
        if (page.ObjectType != EntityPage::None)
            ShowEntityPage(std::move(page));
    }
    Notify();
}

void TInfoEditModel::ClearPage()
{
    // Values, value base, visibility, document and journal survive; only page state is reset.
    m_Layout = TPanelLayout{};
    ++m_LayoutRevision;
    m_Kind = TPanelPageKind::None;
    m_PageType = InfoEditPage::None;
    m_EditedID = -1;
    m_EntityPage = TEntityPage{};
    m_Cells.clear();
    m_Editable.clear();
    m_ValueRows = 0;
    m_EntryRow = -1;
    m_ReadOnly = false;
    Notify();
}

void TInfoEditModel::SetReadOnly(bool readOnly)
{
    // Setting false does not hide the panel.
    m_ReadOnly = readOnly;
    if (readOnly)
        m_PanelVisible = true;
    Notify();
}

void TInfoEditModel::SetPanelVisible(bool visible)
{
    m_PanelVisible = visible;
    Notify();
}

const std::string& TInfoEditModel::Cell(int row, int col) const
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= static_cast<int>(m_Cells[row].size()))
        return EmptyText();
    return m_Cells[row][col];
}

bool TInfoEditModel::CellEditable(int row, int col) const
{
    return row >= 0 && row < RowCount() && col >= 0 && col < static_cast<int>(m_Editable[row].size()) &&
           m_Editable[row][col];
}

void TInfoEditModel::CellEdited(int row, int col, std::string text)
{
    if (row < 0 || row >= RowCount() || col < 0 || col >= static_cast<int>(m_Cells[row].size()))
        return;
    // On the end-point row, the cell is stored and notified before PointTyped is sent. For
    // example, "12,5" becomes "12.5", parses, and sends the event, while "abc" is stored without
    // one.
    if (m_Kind == TPanelPageKind::Command && row == m_EntryRow) {
        std::replace(text.begin(), text.end(), ',', '.');
        m_Cells[row][col] = text;
        Notify();
        if (ParseDecimal(text) && OnUserEvent)
            OnUserEvent(TCADUserEvent::PointTyped);
        return;
    }
    // Other cells are stored as typed. A value row's text then passes through SetValueText, which
    // rewrites the comma and notifies; other rows notify here.
    m_Cells[row][col] = text;
    if (m_Kind == TPanelPageKind::Command && col == 0 && row < m_ValueRows)
        SetValueText(row, text);
    else
        Notify();
}

void TInfoEditModel::OpenEndPointEntry()
{
    // Entry needs the line command page and at least two rows, because the End point row is row 1.
    if (m_Kind != TPanelPageKind::Command || m_PageType != InfoEditPage::Line || RowCount() <= LineEndPointRow)
        return;
    m_EntryRow = LineEndPointRow;
    // Every cell of the row becomes editable and read-only is lifted, so the grid accepts typing.
    m_Editable[LineEndPointRow].assign(m_Editable[LineEndPointRow].size(), true);
    m_ReadOnly = false;
    Notify();
}

void TInfoEditModel::CloseEndPointEntry()
{
    if (m_EntryRow < 0)
        return;
    // BuildCommandPage resets m_EntryRow, so the row here still belongs to the page that opened
    // it.
    m_Editable[m_EntryRow].assign(m_Editable[m_EntryRow].size(), false);
    m_EntryRow = -1;
    // The end of the command may have made the grid editable already.
    if (m_PageType == InfoEditPage::Line)
        m_ReadOnly = true;
    Notify();
}

std::optional<TPoint2D> TInfoEditModel::TypedEndPoint() const
{
    // X is read from column 0 and Y from column 1, so the page needs at least two columns.
    if (m_EntryRow < 0 || ColumnCount() < 2)
        return std::nullopt;
    const std::optional<double> x = ParseDecimal(m_Cells[m_EntryRow][0]);
    const std::optional<double> y = ParseDecimal(m_Cells[m_EntryRow][1]);
    if (!x || !y)
        return std::nullopt;
    return Point2D(*x, *y);
}

void TInfoEditModel::WriteReadout(int row, int col, const std::string& text)
{
    // Only command-page rows at or past the value rows are written, so live read-outs never
    // overwrite a value. No Notify happens here; each Show* method notifies once after all its
    // writes.
    if (m_Kind != TPanelPageKind::Command || row < m_ValueRows || row >= RowCount() ||
        col >= static_cast<int>(m_Cells[row].size()))
        return;
    m_Cells[row][col] = text;
}

void TInfoEditModel::WritePointReadout(int row, const TPoint2D& p)
{
    WriteReadout(row, 0, FormatCoord(p.X));
    WriteReadout(row, 1, FormatCoord(p.Y));
}

void TInfoEditModel::ShowLineInfo(const TPoint2D& p1, const TPoint2D& p2)
{
    switch (m_PageType) {
    case InfoEditPage::Line:
    case InfoEditPage::PolarLine:
    case InfoEditPage::TangentLineAngle:
    case InfoEditPage::TangentLineArcs:
    case InfoEditPage::Measure:
        break;
    default:
        return;
    }
    // The rows hold start, end, delta, length and angle. For p1 (0,0) and p2 (3,4), the delta is 3
    // and 4, the length is 5, and the angle is about 53.13 degrees, in the range -180 to 180.
    const double dx = p2.X - p1.X;
    const double dy = p2.Y - p1.Y;
    WritePointReadout(0, p1);
    WritePointReadout(1, p2);
    WriteReadout(2, 0, FormatCoord(dx));
    WriteReadout(2, 1, FormatCoord(dy));
    WriteReadout(3, 0, FormatCoord(std::hypot(dx, dy)));
    WriteReadout(4, 0, FormatCoord(std::atan2(dy, dx) * RadToDeg));
    Notify();
}

void TInfoEditModel::ShowFrameInfo(const TPoint2D& p1, const TPoint2D& p2)
{
    if (m_PageType != InfoEditPage::Rectangle)
        return;
    WritePointReadout(0, p1);
    WritePointReadout(1, p2);
    // Width and height are absolute: (5,1) and (2,7) give 3 and 6.
    WriteReadout(2, 0, FormatCoord(std::abs(p2.X - p1.X)));
    WriteReadout(3, 0, FormatCoord(std::abs(p2.Y - p1.Y)));
    Notify();
}

void TInfoEditModel::ShowCircleInfo(const TPoint2D& p1, const TPoint2D& p2, double value)
{
    if (m_PageType != InfoEditPage::Circle)
        return;
    WritePointReadout(0, p1);
    WritePointReadout(1, p2);
    WriteReadout(2, 0, FormatCoord(value));
    Notify();
}

void TInfoEditModel::ShowArcInfo(double x, double y, double r, double a1, double a2)
{
    if (m_PageType != InfoEditPage::ThreePoints && m_PageType != InfoEditPage::ArcCentre)
        return;
    WriteReadout(0, 0, FormatCoord(x));
    WriteReadout(0, 1, FormatCoord(y));
    WriteReadout(1, 0, FormatCoord(r));
    // Start and end angles arrive in radians and are shown in degrees.
    WriteReadout(2, 0, FormatCoord(a1 * RadToDeg));
    WriteReadout(3, 0, FormatCoord(a2 * RadToDeg));
    Notify();
}

void TInfoEditModel::ShowSizeInfo(const TPoint2D& p1, const TPoint2D& p2)
{
    if (m_PageType != InfoEditPage::Ellipse)
        return;
    WriteReadout(0, 0, FormatCoord(std::abs(p2.X - p1.X)));
    WriteReadout(1, 0, FormatCoord(std::abs(p2.Y - p1.Y)));
    Notify();
}

void TInfoEditModel::ShowVertexCounts(int32_t n1, int32_t n2)
{
    if (m_PageType != InfoEditPage::Simplify)
        return;
    // Counts are written as plain integers rather than through FormatCoord.
    WriteReadout(1, 0, std::to_string(n1));
    WriteReadout(2, 0, std::to_string(n2));
    Notify();
}
