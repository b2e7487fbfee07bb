/*
 * Serves the tool window's letters page, which edits either the label owned by the current letters
 * operation or, in the text-label command, a label kept by the page itself. ServedLabel picks
 * which label is edited. A tab click builds one TLabelEditor for that label, gives it the
 * stroke-font names read from the window's single-line text combo, and then builds its per-text
 * editors. Hiding the window frees the editor and ends command mode.
 */
#include "app/machining/LettersPage.h"

#include "app/machining/MachiningContext.h"
#include "app/toolwin/frmToolWin.h"
#include "cad/ui/AnsiText.h"
#include "cad/ui/LabelEditor.h"
#include "cam/ops/OpKinds.h"
#include "cam/ops/OpManager.h"
#include "core/entities/Etichetta.h"
#include "core/settings/LangKeys.h"

#include <QComboBox>
#include <QVBoxLayout>

#include <string>
#include <vector>

namespace {

constexpr int PageWidth = 348;
constexpr int LabelCommandHeight = 476;

// The tool window's stroke-font list, as the single-line text page shows it:
// the names and whether each can be chosen.
struct TStrokeFontItems {
    std::vector<std::string> Names;
    std::vector<bool> Readable;
};

// Reads the combo by its object name; a window without such a combo leaves both lists empty, and
// the editor then gets no font names.
TStrokeFontItems StrokeFontItems(const TfrmToolWin& window)
{
    TStrokeFontItems items;
    if (const auto* fonts = window.findChild<QComboBox*>(QStringLiteral("cboTextSL"))) {
        for (int i = 0; i < fonts->count(); ++i)
            items.Names.push_back(QStringToAnsi(fonts->itemText(i)));
        items.Readable = PickerItemsEnabled(*fonts);
    }
    return items;
}

} // namespace

TLettersPage::TLettersPage(TfrmToolWin& window, TQV_00CADProg* program) : m_Window(window), m_Program(program)
{
    m_Sheet = new QWidget;
    m_Sheet->setObjectName(QStringLiteral("sheetLetters"));
    auto* layout = new QVBoxLayout(m_Sheet);
    layout->setContentsMargins(4, 4, 4, 4);
    m_Window.AddPage("tabLetters", m_Sheet, [this] { tabLettersClick(); });
    // First of the hide work: the editors refer to a label that the
    // machining pages' hide may free.
    m_Window.HideHooks.insert(m_Window.HideHooks.begin(), [this] { FormHide(); });
}

TLettersPage::~TLettersPage()
{
    FreeCommandControls();
}

TEtichetta* TLettersPage::ServedLabel()
{
    // In command mode the shared label is served even when the current operation is a letters one.
    if (m_LabelCommand)
        return m_SharedLabel.get();
    TMachiningContext* context = MachiningContext();
    TOpManagerField* op = context ? context->CurrentOperation() : nullptr;
    if (!op || op->Kind != OpKind::Letters)
        return nullptr;
    // A letters operation without labels gets one on first service, so such an operation never
    // yields a null label here.
    if (!op->Parameters->Labels)
        op->Parameters->Labels = std::make_unique<TEtichetta>(true);
    return op->Parameters->Labels.get();
}

void TLettersPage::tabLettersClick()
{
    m_Window.resize(PageWidth, m_Window.height());
    TEtichetta* label = ServedLabel();
    if (!label)
        return;
    // A second click on the tab keeps the user's editors as they are when the editor already
    // serves this label with its editors built.
    if (m_Editor && &m_Editor->Label() == label && m_Editor->EditorsBuilt())
        return;
    // An editor on the same label whose label editors were freed keeps its command controls and
    // only gets the label editors back.
    if (!m_Editor || &m_Editor->Label() != label)
        BuildCommandControls(*label);
    BuildLabelEditors();
}

void TLettersPage::mnuTextLabelClick()
{
    // A page set that is up stays.
    if (m_Window.isVisible())
        return;
    // The shared label is made once and kept across commands; FormHide resets only m_LabelCommand,
    // so its texts remain.
    if (!m_SharedLabel)
        m_SharedLabel = std::make_unique<TEtichetta>(false);
    m_LabelCommand = true;
    m_Window.ShowPages({"tabLetters"}, std::string(LangKeys::frmToolWin::CaptionTextLabel), PageWidth,
                       LabelCommandHeight);
}

void TLettersPage::BuildCommandControls(TEtichetta& label)
{
    // The earlier editor is deleted first, so the sheet's layout holds at most one editor.
    FreeCommandControls();
    m_Editor = new TLabelEditor(label, m_Program, m_Window.Document(), m_Sheet);
    const TStrokeFontItems fonts = StrokeFontItems(m_Window);
    const std::vector<std::string>& names = fonts.Names;
    m_Editor->SetFontNames(names, fonts.Readable);
    // The font the picker shows is the one the texts are set in, also for a
    // label read from a document.
    if (label.FontIndex() >= 0 && label.FontIndex() < static_cast<int32_t>(names.size()))
        label.SetFont(label.FontIndex());
    m_Sheet->layout()->addWidget(m_Editor);
}

void TLettersPage::FreeCommandControls()
{
    // Deleting a null pointer does nothing, so this also runs without an editor, from the
    // destructor, FormHide and each rebuild.
    delete m_Editor.data();
}

TLabelEditor* TLettersPage::Editor() const
{
    return m_Editor.data();
}

void TLettersPage::BuildLabelEditors()
{
    if (m_Editor)
        m_Editor->BuildLabelEditors();
}

void TLettersPage::FreeLabelEditors()
{
    if (m_Editor)
        m_Editor->FreeLabelEditors();
}

void TLettersPage::FormHide()
{
    // Clearing the flag sends ServedLabel back to the current operation on the next show.
    FreeCommandControls();
    m_LabelCommand = false;
}
