/*
 * Builds the tab window's widgets at fixed positions, wires their signals to the named handlers,
 * and keeps the bound TListaTab in step with what the edits and radio buttons show. Bind decides
 * which side wins: a list with tabs overwrites the widgets, while a list without tabs takes the
 * widget values. The handlers write width, thickness and kind into the bound list, send cancel and
 * start requests to the interaction program, and rebuild or repaint the scene after markers
 * change. The list widget is filled both directly by this window and through a TTabListBox adapter
 * that the bound tab list writes its own lines to.
 */
#include "cam/ui/frmCncTab.h"

#include "cad/program/QV_00CADProg.h"
#include "cad/scene/ProgramScene.h"
#include "cad/ui/AnsiText.h"
#include "cad/ui/CharKeyFilter.h"
#include "cad/ui/FormTranslate.h"
#include "cam/chains/Catena.h"
#include "cam/chains/TabPlacing.h"
#include "core/model/QV_01Cmp2D.h"
#include "core/model/UserNotifier.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "core/settings/NumberText.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>

#include <optional>
#include <string_view>

namespace {

namespace LK = LangKeys::frmCncTab;

// Uses the view's explicit size, so the text need not be null-terminated.
QString Name(std::string_view name)
{
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// The new widget is owned by parent. Text is set only when T has a setText taking a QString and
// text is non-null, so a QGroupBox, which has no setText, keeps an empty title here.
template <class T> T* Named(QWidget* parent, std::string_view name, const char* text = nullptr)
{
    auto* w = new T(parent);
    w->setObjectName(Name(name));
    if constexpr (requires { w->setText(QString()); })
        if (text)
            w->setText(QString::fromLatin1(text));
    return w;
}

// The tab list's lines on the window's list box.
class TQtTabListBox final : public TTabListBox {
public:
    // Holds a reference, not ownership. The adapter is a member of the dialog, so it is destroyed
    // before the QWidget base deletes the child list widget, and the reference stays valid for the
    // adapter's whole life.
    explicit TQtTabListBox(QListWidget& list) : m_List(list) {}
    void AddLine(const std::string& text) override { m_List.addItem(AnsiToQString(text)); }
    void DeleteLine(int index) override
    {
        // Out-of-range indexes are ignored. takeItem hands the item to the caller, so it must be
        // deleted here.
        if (index >= 0 && index < m_List.count())
            delete m_List.takeItem(index);
    }
    void Clear() override { m_List.clear(); }

private:
    QListWidget& m_List;
};

// The edit's number once it holds a complete one (IsCompleteNumber).
std::optional<double> CompleteNumber(const QLineEdit& edit)
{
    // Text that IsCompleteNumber rejects gives nothing without parsing. Otherwise ParseDecimal's
    // result is passed on unchanged.
    const std::string text = QStringToAnsi(edit.text());
    return IsCompleteNumber(text) ? ParseDecimal(text) : std::nullopt;
}

} // namespace

TfrmCncTab::TfrmCncTab(QWidget* parent) : QDialog(parent)
{
    setObjectName(Name(LK::frmCncTab));
    // A tool window that stays above other windows, with a fixed 270 by 362 size.
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setFixedSize(270, 362);

    m_grpTabSet = Named<QGroupBox>(this, LK::grpTabSet);
    m_grpTabSet->setGeometry(8, 8, 254, 130);
    m_imgTab = new QLabel(m_grpTabSet);
    m_imgTab->setObjectName(QStringLiteral("imgTab"));
    m_imgTab->setGeometry(8, 20, 100, 60);
    m_rbtTabFull = Named<QRadioButton>(m_grpTabSet, LK::rbtTabFull, "Full");
    m_rbtTabFull->setGeometry(120, 20, 120, 20);
    // These checks happen before the toggled connections exist, so no handler runs for them.
    // FormCreate applies the matching enabled states instead.
    m_rbtTabFull->setChecked(true);
    m_rbtTabPartial = Named<QRadioButton>(m_grpTabSet, LK::rbtTabPartial, "Partial");
    m_rbtTabPartial->setGeometry(120, 44, 120, 20);
    m_lblTabWidth = Named<QLabel>(m_grpTabSet, LK::lblTabWidth, "Width");
    m_lblTabWidth->setGeometry(8, 90, 70, 16);
    m_txtTabWidth = Named<QLineEdit>(m_grpTabSet, "txtTabWidth", "1");
    m_txtTabWidth->setGeometry(80, 88, 45, 20);
    m_lblTabThick = Named<QLabel>(m_grpTabSet, LK::lblTabThick, "Thickness");
    m_lblTabThick->setGeometry(130, 90, 70, 16);
    m_txtTabThick = Named<QLineEdit>(m_grpTabSet, "txtTabThick", "1");
    m_txtTabThick->setGeometry(200, 88, 45, 20);

    m_grpTabPos = Named<QGroupBox>(this, LK::grpTabPos);
    m_grpTabPos->setGeometry(8, 144, 254, 176);
    m_sbtTabPos = Named<QPushButton>(m_grpTabPos, LK::sbtTabPos, "Place");
    m_sbtTabPos->setGeometry(8, 20, 80, 25);
    m_rbtTabManual = Named<QRadioButton>(m_grpTabPos, LK::rbtTabManual, "Manual");
    m_rbtTabManual->setGeometry(96, 18, 80, 20);
    m_rbtTabManual->setChecked(true);
    m_rbtTabAuto = Named<QRadioButton>(m_grpTabPos, LK::rbtTabAuto, "Automatic");
    m_rbtTabAuto->setGeometry(96, 40, 80, 20);
    m_lblTabNum = Named<QLabel>(m_grpTabPos, LK::lblTabNum, "Count");
    m_lblTabNum->setGeometry(180, 20, 40, 16);
    m_txtTabNum = Named<QLineEdit>(m_grpTabPos, "txtTabNum", "2");
    m_txtTabNum->setGeometry(220, 18, 28, 20);

    m_sbtTabCancel = Named<QPushButton>(this, LK::sbtTabCancel, "Cancel");
    m_sbtTabCancel->setGeometry(104, 330, 75, 25);
    m_sbtTabOk = Named<QPushButton>(this, LK::sbtTabOk, "OK");
    m_sbtTabOk->setGeometry(187, 330, 75, 25);

    m_mnuCncTab = new QMenu(this);
    m_mnuCncTab->setObjectName(QStringLiteral("mnuCncTab"));
    QAction* del = m_mnuCncTab->addAction(QStringLiteral("Delete"));
    del->setObjectName(Name(LK::mnuTabDel));
    QAction* delAll = m_mnuCncTab->addAction(QStringLiteral("Delete all"));
    delAll->setObjectName(Name(LK::mnuTabDelAll));

    // Only width and thickness get the decimal key filter; the count edit accepts any keys.
    TCharKeyFilter::Install(*m_txtTabWidth, DecimalKeyFilter);
    TCharKeyFilter::Install(*m_txtTabThick, DecimalKeyFilter);

    // Must run before the connections below, because it creates m_LstBox, which the itemClicked
    // and context-menu connections need. Its click handlers run while m_Tabs is still null, so
    // they touch no list.
    FormCreate();

    // The kind follows its buttons however they are set: a click, the
    // keyboard, or the window showing the operation's tabs.
    connect(m_rbtTabFull, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbtTabFullClick();
    });
    connect(m_rbtTabPartial, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbtTabPartialClick();
    });
    connect(m_rbtTabManual, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbtTabManualClick();
    });
    connect(m_rbtTabAuto, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            rbtTabAutoClick();
    });
    connect(m_sbtTabPos, &QPushButton::clicked, this, [this] { sbtTabPosClick(); });
    // Only the user's typing: the window fills the edits itself on binding.
    connect(m_txtTabWidth, &QLineEdit::textEdited, this, [this] { txtTabWidthChange(); });
    connect(m_txtTabThick, &QLineEdit::textEdited, this, [this] { txtTabThickChange(); });
    // itemClicked fires only for mouse clicks on an item; moving the current row with the keyboard
    // does not call LstBoxClick.
    connect(m_LstBox, &QListWidget::itemClicked, this, [this] { LstBoxClick(); });
    // For a scroll area the requested position is in viewport coordinates, hence the viewport's
    // mapping. The menu's actions work on the current row, not on the item under the cursor.
    connect(m_LstBox, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { m_mnuCncTab->popup(m_LstBox->viewport()->mapToGlobal(p)); });
    connect(del, &QAction::triggered, this, [this] { mnuTabDelClick(); });
    connect(delAll, &QAction::triggered, this, [this] { mnuTabDelAllClick(); });
    connect(m_sbtTabCancel, &QPushButton::clicked, this, [this] { sbtTabCancelClick(); });
    connect(m_sbtTabOk, &QPushButton::clicked, this, [this] { sbtTabOkClick(); });
}

TfrmCncTab::~TfrmCncTab()
{
    // Detaches the adapter from the bound list first, so the list no longer writes lines through
    // an adapter that is about to be destroyed.
    Bind(nullptr, nullptr);
}

void TfrmCncTab::FormCreate()
{
    // Applies the default states: image 9, thickness disabled, Place enabled, count disabled.
    rbtTabFullClick();
    rbtTabManualClick();
    m_LstBox = new QListWidget(m_grpTabPos);
    m_LstBox->setObjectName(QStringLiteral("LstBox"));
    // Fills the position group below the Place controls with 8 px side margins, starting at y 72.
    // With the 254 by 176 group this gives 238 by 96.
    m_LstBox->setGeometry(8, 72, m_grpTabPos->width() - 16, m_grpTabPos->height() - 80);
    m_LstBox->setFrameShape(QFrame::NoFrame);
    m_LstBox->setContextMenuPolicy(Qt::CustomContextMenu);
    m_ListBox = std::make_unique<TQtTabListBox>(*m_LstBox);
}

void TfrmCncTab::Bind(TListaTab* tabs, TListaCatene* chains)
{
    // Takes the adapter back only if the old list still uses this window's adapter; a list given
    // another box keeps it.
    if (m_Tabs && m_Tabs->ListBox() == m_ListBox.get())
        m_Tabs->SetListBox(nullptr);
    // m_Tabs stays null while the new list is shown or read. This keeps the toggled handlers fired
    // by ShowTabs' setChecked from writing Full into either the old list or the new one before
    // binding is complete.
    m_Tabs = nullptr;
    m_Chains = chains;
    if (tabs) {
        if (tabs->Count() > 0)
            ShowTabs(*tabs);
        else
            TakeShownValues(*tabs);
        // Set after the lines have been shown. From then on, the list's own line changes reach the
        // list widget through the adapter.
        tabs->SetListBox(m_ListBox.get());
    }
    m_Tabs = tabs;
}

void TfrmCncTab::ShowTabs(const TListaTab& tabs)
{
    // setText does not emit textEdited, so the width and thickness change handlers do not run for
    // these updates.
    m_txtTabWidth->setText(AnsiToQString(FormatCoord(tabs.TabWidth)));
    m_txtTabThick->setText(AnsiToQString(FormatCoord(tabs.TabThickness)));
    (tabs.Full ? m_rbtTabFull : m_rbtTabPartial)->setChecked(true);
    m_LstBox->clear();
    for (int i = 0; i < tabs.Count(); ++i) {
        const TVector2D& at = tabs.Tab(i).ChainPoint;
        // Each line is the tab's chain point: formatted X, a space, then formatted Y.
        m_LstBox->addItem(AnsiToQString(FormatCoordX(at.X) + " " + FormatCoordY(at.Y)));
    }
}

void TfrmCncTab::TakeShownValues(TListaTab& tabs)
{
    // Incomplete text in an edit leaves the list's value in place and resets the edit to show it.
    // Example: an empty width edit is refilled with the list's TabWidth.
    if (const std::optional<double> width = CompleteNumber(*m_txtTabWidth))
        tabs.TabWidth = *width;
    else
        m_txtTabWidth->setText(AnsiToQString(FormatCoord(tabs.TabWidth)));
    if (const std::optional<double> thickness = CompleteNumber(*m_txtTabThick))
        tabs.TabThickness = *thickness;
    else
        m_txtTabThick->setText(AnsiToQString(FormatCoord(tabs.TabThickness)));
    tabs.Full = m_rbtTabFull->isChecked() ? 1 : 0;
    // The list has no tabs, so any earlier lines are cleared.
    m_LstBox->clear();
}

void TfrmCncTab::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a window is restored.
    // Only a show requested by the program runs FormShow.
    if (!event->spontaneous())
        FormShow();
}

void TfrmCncTab::FormShow()
{
    // Moves only horizontally, to 16 px right of the owner's left edge; the vertical position is
    // kept.
    if (QWidget* owner = parentWidget())
        move(owner->geometry().left() + 16, y());
    TranslateForms({this}, LanguageIni());
    if (!m_Tabs || m_Tabs->Count() == 0)
        m_LstBox->clear();
    // Writes the shown kind into the list, because the kind buttons may have been changed while no
    // list was bound.
    if (m_Tabs)
        m_Tabs->Full = m_rbtTabFull->isChecked() ? 1 : 0;
}

void TfrmCncTab::SetPictures(std::function<QPixmap(int index)> pictures)
{
    m_Pictures = std::move(pictures);
    // The remembered index is shown at once, so pictures set after a kind change still match that
    // kind.
    ShowTabImage(m_TabImage);
}

void TfrmCncTab::ShowTabImage(int index)
{
    m_TabImage = index;
    // Without pictures only the index is stored, and the label keeps whatever pixmap it already
    // has.
    if (m_Pictures)
        m_imgTab->setPixmap(m_Pictures(index).scaled(m_imgTab->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TfrmCncTab::rbtTabFullClick()
{
    ShowTabImage(9);
    // The thickness controls are disabled for the full kind; the stored thickness is left
    // unchanged.
    m_lblTabThick->setEnabled(false);
    m_txtTabThick->setEnabled(false);
    if (m_Tabs)
        m_Tabs->Full = 1;
}

void TfrmCncTab::rbtTabPartialClick()
{
    ShowTabImage(10);
    m_lblTabThick->setEnabled(true);
    m_txtTabThick->setEnabled(true);
    if (m_Tabs)
        m_Tabs->Full = 0;
}

void TfrmCncTab::rbtTabManualClick()
{
    // Manual placement uses the Place button and automatic placement uses the count. Neither
    // handler writes to the tab list.
    m_sbtTabPos->setEnabled(true);
    m_txtTabNum->setEnabled(false);
    m_lblTabNum->setEnabled(false);
}

void TfrmCncTab::rbtTabAutoClick()
{
    m_sbtTabPos->setEnabled(false);
    m_txtTabNum->setEnabled(true);
    m_lblTabNum->setEnabled(true);
}

void TfrmCncTab::CancelPlacement()
{
    if (m_Program)
        m_Program->SendUserEvent(TCADUserEvent::Cancel);
}

void TfrmCncTab::RebuildScene()
{
    // The program's viewport is rebuilt when it exists. Otherwise the tab marker document repaints
    // its viewports, if there is such a document.
    if (m_Program && m_Program->ViewPort()) {
        m_Program->ViewPort()->RebuildScene(false);
        return;
    }
    if (TQV_01Cmp* document = TabMarkerDocument())
        document->RepaintViewports();
}

void TfrmCncTab::sbtTabPosClick()
{
    // The warning comes before the program check, so it shows even when no program is set.
    if (!m_Tabs || !m_Chains || m_Chains->Count() == 0) {
        UserNotifier().ShowMessage(EMessageKind::Warning, LangText(LangKeys::String::NoChainsForTabs),
                                   LangText(LangKeys::String::ErrorCaption));
        return;
    }
    if (!m_Program)
        return;
    // A width edit without a complete number falls back to the list's stored width.
    const double width = CompleteNumber(*m_txtTabWidth).value_or(m_Tabs->TabWidth);
    // The placement state gets the kind, the width, this window's adapter, the list and the
    // chains. It can therefore add lines and tabs while it runs.
    m_Program->StartOperation(StateClassOf<TMuoveDinamico>(),
                              std::make_unique<TMuoveDinamicoParam>(nullptr, m_Tabs->Full, width, m_ListBox.get(),
                                                                    m_Tabs, m_Chains));
}

void TfrmCncTab::txtTabWidthChange()
{
    const std::optional<double> width = CompleteNumber(*m_txtTabWidth);
    // Returning before the cancel means partial typing such as "." or an emptied edit leaves a
    // running placement untouched.
    if (!width)
        return;
    CancelPlacement();
    // If a state is still current after the cancel and its parameter is a TMuoveDinamicoParam,
    // that parameter takes the new width.
    if (m_Program && m_Program->CurrentState())
        if (auto* running = dynamic_cast<TMuoveDinamicoParam*>(m_Program->CurrentState()->Param()))
            running->TabWidth = *width;
    if (!m_Tabs)
        return;
    m_Tabs->TabWidth = *width;
    // All markers are removed, then one marker per tab is shown again at the new width, on the
    // chain found by the tab's chain id. Without chains the markers stay removed.
    m_Tabs->RemoveMarkers();
    if (m_Chains)
        for (int i = 0; i < m_Tabs->Count(); ++i) {
            TDatiTab& tab = m_Tabs->Tab(i);
            ShowTabMarker(FindChainByID(*m_Chains, tab.ChainId), tab, true, *width);
        }
    RebuildScene();
}

void TfrmCncTab::txtTabThickChange()
{
    // Only a complete number reaches a bound list, and the scene is not touched.
    if (const std::optional<double> thickness = CompleteNumber(*m_txtTabThick); thickness && m_Tabs)
        m_Tabs->TabThickness = *thickness;
}

void TfrmCncTab::LstBoxClick()
{
    // The cancel happens for every click, including clicks that then return early.
    CancelPlacement();
    const int row = m_LstBox->currentRow();
    // The row must be valid both for the list widget and for the tab list, since the two can
    // differ in length.
    if (row < 0 || !m_Tabs || row >= m_Tabs->Count() || !m_Program)
        return;
    // A marker can be looked up by id only when the marker document is a TQV_01Cmp2D.
    auto* document = dynamic_cast<TQV_01Cmp2D*>(TabMarkerDocument());
    TQVScene* scene = ProgramScene(*m_Program);
    if (!document || !scene)
        return;
    if (TObject2D* marker = document->GetObject(m_Tabs->Tab(row).MarkerId))
        scene->ShowDragObject(marker);
}

void TfrmCncTab::mnuTabDelClick()
{
    const int row = m_LstBox->currentRow();
    if (row < 0 || !m_Tabs)
        return;
    if (m_Program)
        if (TQVScene* scene = ProgramScene(*m_Program))
            scene->HideDragObject(); // it may show the marker that goes
    m_Tabs->DeleteTab(row);
    RebuildScene();
}

void TfrmCncTab::mnuTabDelAllClick()
{
    if (!m_Tabs)
        return;
    if (m_Program)
        if (TQVScene* scene = ProgramScene(*m_Program))
            scene->HideDragObject();
    m_Tabs->ClearTabs();
    RebuildScene();
}

void TfrmCncTab::sbtTabCancelClick()
{
    CancelPlacement();
    hide();
}

void TfrmCncTab::sbtTabOkClick()
{
    CancelPlacement();
    // Both buttons cancel a running placement before the window goes away.
    close();
}
