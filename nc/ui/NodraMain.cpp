/*
 * Implements the Nodrapad editor window. Each tab page wraps one TNodraEdit. m_CurrentEditor
 * follows the active tab and is reset by AddTab, TabChanged and RemoveTab. A tab's caption holds
 * its path, "UntitledN" for a new text, and a trailing '*' once edited. TextChanged adds the star,
 * saves write a caption without it, and m_Loading keeps program loads from adding it. Every text
 * swap goes through TextReplaced, which keeps the simulation bar in step. A single window lives in
 * g_Editor, and its bounds are kept across a close for the next window.
 */
#include "nc/ui/NodraMain.h"

#include "core/model/UserNotifier.h"
#include "nc/editor/TextSimulation.h"
#include "nc/ui/FeedSpeedDialog.h"
#include "nc/ui/NodraDialogs.h"
#include "nc/ui/NodraEdit.h"
#include "platform/IniFile.h"
#include "platform/RegularFile.h"

#include <QApplication>
#include <QActionGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// A QPointer turns null once the window is deleted, and WA_DeleteOnClose deletes it on close, so
// NodraEditor() then returns null and ShowNodraEditor builds a new window.
QPointer<TNodraFrmMain> g_Editor;
// Saved by closeEvent and applied at the next window's first show; g_BoundsKnown keeps the first
// window at its default size.
QRect g_EditorBounds;
bool g_BoundsKnown = false;

// Passes the byte count explicitly, so embedded NUL characters survive the conversion.
std::string ToStd(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), bytes.size());
}

QString FromStd(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Finds the editor inside a tab page by child lookup; a null page, as with no tabs left, gives
// null.
TNodraEdit* EditOf(QWidget* page)
{
    return page ? page->findChild<TNodraEdit*>() : nullptr;
}

} // namespace

// currentChanged is connected before the first AddTab, so that tab already runs TabChanged;
// TextReplaced then returns at once because the window is not yet visible.
TNodraFrmMain::TNodraFrmMain(QWidget* parent) : QMainWindow(parent), m_TextSource(std::make_unique<TNodraTextSource>(*this))
{
    setObjectName("NodraFrmMain");
    setWindowTitle("Nodrapad v 0.9.9.2");
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Deleting on close is what nulls g_Editor and runs the destructor's stop of a running play.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(607, 432);
    setAcceptDrops(true);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    // The tab strip's popup lists the actions added to PageControl1 at the end of CreateMenus.
    PageControl1->setContextMenuPolicy(Qt::ActionsContextMenu);
    setCentralWidget(PageControl1);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { TabChanged(); });

    // The initial text uses the same format that UpdateCaretStatus writes later.
    m_Panel0 = new QLabel("  ln 0 col 0", this);
    m_Panel0->setObjectName("pnlCaret");
    m_Panel0->setFixedWidth(100);
    m_Panel1 = new QLabel("ready...", this);
    m_Panel1->setObjectName("pnlState");
    m_Panel1->setMinimumWidth(50);
    statusBar()->addWidget(m_Panel0);
    statusBar()->addWidget(m_Panel1, 1);

    m_FindDialog = new TNodraFindDialog(*this);
    m_ReplaceDialog = new TNodraReplaceDialog(*this);
    CreateMenus();
    CreateSimulationBar();
    AddTab("Untitled1", QFont("Courier New", 10));
}

TNodraFrmMain::~TNodraFrmMain()
{
    // A play loop lower on the stack reads this window's text: it must end
    // before reading again.
    if (m_Playing)
        if (TEditorSimulation* simulation = EditorSimulation())
            simulation->Stop();
}

// Each action is also added to the window, so its shortcut works while the menu is closed, and
// even when menu is null. The object name lets findChild fetch it by name for the tab popup.
QAction* TNodraFrmMain::AddAction(QMenu* menu, const char* name, const char* caption, const QKeySequence& key)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    if (!key.isEmpty())
        action->setShortcut(key);
    if (menu)
        menu->addAction(action);
    addAction(action);
    return action;
}

void TNodraFrmMain::CreateMenus()
{
    QMenu* file = menuBar()->addMenu("&File");
    connect(AddAction(file, "mnuNew", "&New", QKeySequence("Ctrl+N")), &QAction::triggered, this, [this] { NewClick(); });
    connect(AddAction(file, "mnuOpen", "&Open...", QKeySequence("Ctrl+O")), &QAction::triggered, this,
            [this] { OpenClick(false); });
    connect(AddAction(file, "mnuOpenRO", "Open &Read-Only", QKeySequence("Ctrl+R")), &QAction::triggered, this,
            [this] { OpenClick(true); });
    connect(AddAction(file, "mnuSave", "&Save", QKeySequence("Ctrl+S")), &QAction::triggered, this, [this] { SaveClick(); });
    connect(AddAction(file, "mnuSaveAs", "Save &As..."), &QAction::triggered, this, [this] { SaveAsClick(); });
    QAction* close = AddAction(file, "mnuClose", "&Close", QKeySequence("Ctrl+W"));
    connect(close, &QAction::triggered, this, [this] { CloseTabClick(); });
    mnuToggleRO = AddAction(file, "mnuToggleRO", "&Toggle Read-Only");
    mnuToggleRO->setCheckable(true);
    connect(mnuToggleRO, &QAction::triggered, this, [this] { ToggleReadOnlyClick(); });
    file->addSeparator();
    connect(AddAction(file, "mnuPrint", "&Print", QKeySequence("Ctrl+P")), &QAction::triggered, this,
            [this] { PrintClick(); });
    QMenu* setup = file->addMenu("Printer Setup...");
    connect(AddAction(setup, "mnuPrinterSetup", "&Printer Setup"), &QAction::triggered, this,
            [this] { PrinterSetupClick(); });
    // Each group is exclusive. The initially checked entries match the field defaults Header and
    // None, so the menu and the print options agree before any click.
    auto radio = [&](QActionGroup* group, const char* name, const char* caption, auto apply, bool checked) {
        QAction* action = AddAction(setup, name, caption);
        action->setCheckable(true);
        action->setChecked(checked);
        group->addAction(action);
        connect(action, &QAction::triggered, this, apply);
    };
    setup->addSeparator();
    auto* pages = new QActionGroup(this);
    radio(pages, "mnuPNHeader", "Print page number in &header", [this] { m_PageNumberPlace = EPrintPlace::Header; }, true);
    radio(pages, "mnuPNFooter", "Print page number in &footer", [this] { m_PageNumberPlace = EPrintPlace::Footer; }, false);
    radio(pages, "mnuPNNone", "&No page number", [this] { m_PageNumberPlace = EPrintPlace::None; }, false);
    setup->addSeparator();
    auto* names = new QActionGroup(this);
    radio(names, "mnuFNHeader", "Print filen&ame in header", [this] { m_FileNamePlace = EPrintPlace::Header; }, false);
    radio(names, "mnuFNFooter", "Print filename in f&ooter", [this] { m_FileNamePlace = EPrintPlace::Footer; }, false);
    radio(names, "mnuFNNone", "No filenam&e", [this] { m_FileNamePlace = EPrintPlace::None; }, true);
    file->addSeparator();
    // Exit goes through close(), so closeEvent's save questions can still keep the window.
    connect(AddAction(file, "mnuExit", "E&xit", QKeySequence(Qt::Key_F10)), &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu("&Edit");
    mnuCut = AddAction(edit, "mnuCut", "Cu&t", QKeySequence("Ctrl+X"));
    // Cut, Paste and Delete check read-only at trigger time; Copy, Undo and Select All do not.
    connect(mnuCut, &QAction::triggered, this, [this] {
        if (!m_CurrentEditor->isReadOnly())
            m_CurrentEditor->cut();
    });
    mnuCopy = AddAction(edit, "mnuCopy", "&Copy", QKeySequence("Ctrl+C"));
    connect(mnuCopy, &QAction::triggered, this, [this] { m_CurrentEditor->copy(); });
    mnuPaste = AddAction(edit, "mnuPaste", "&Paste", QKeySequence("Ctrl+V"));
    connect(mnuPaste, &QAction::triggered, this, [this] {
        if (!m_CurrentEditor->isReadOnly())
            m_CurrentEditor->replaceSelectedText(QApplication::clipboard()->text());
    });
    connect(AddAction(edit, "mnuUndo", "&Undo", QKeySequence("Ctrl+Z")), &QAction::triggered, this,
            [this] { m_CurrentEditor->undo(); });
    mnuDelete = AddAction(edit, "mnuDelete", "De&lete");
    connect(mnuDelete, &QAction::triggered, this, [this] {
        if (!m_CurrentEditor->isReadOnly())
            m_CurrentEditor->removeSelectedText();
    });
    connect(AddAction(edit, "mnuSelectAll", "Select &all", QKeySequence("Ctrl+A")), &QAction::triggered, this,
            [this] { m_CurrentEditor->selectAll(); });
    edit->addSeparator();
    QAction* next = AddAction(edit, "mnuNextTab", "&Move to Next Tab");
    next->setShortcuts({QKeySequence(Qt::Key_F4), QKeySequence("Ctrl+Tab")});
    connect(next, &QAction::triggered, this, [this] { NextTabClick(); });
    connect(AddAction(edit, "mnuSearch", "&Search", QKeySequence("Ctrl+F")), &QAction::triggered, this,
            [this] { SearchClick(); });
    connect(AddAction(edit, "mnuSearchAgain", "Search &Again", QKeySequence(Qt::Key_F3)), &QAction::triggered, this,
            [this] { SearchAgainClick(); });
    connect(AddAction(edit, "mnuReplace", "&Replace", QKeySequence("Ctrl+Alt+R")), &QAction::triggered, this,
            [this] { ReplaceClick(); });
    connect(AddAction(edit, "mnuGoLine", "&Go to Line", QKeySequence("Ctrl+G")), &QAction::triggered, this,
            [this] { GoLineClick(); });
    // The enabled states are recomputed each time the Edit menu opens.
    connect(edit, &QMenu::aboutToShow, this, [this] { PopulateEditMenu(); });

    QMenu* text = menuBar()->addMenu("&Text");
    connect(AddAction(text, "mnuFont", "&Font..."), &QAction::triggered, this, [this] { FontClick(); });

    QMenu* tools = menuBar()->addMenu("&Tools");
    mnuSimIso = AddAction(tools, "mnuSimIso", "Simulate GCode");
    mnuSimIso->setCheckable(true);
    mnuSimIso->setChecked(true);
    // Hiding the bar also decides later behaviour: showEvent and TextReplaced prepare the text
    // only while the bar is visible.
    connect(mnuSimIso, &QAction::toggled, this, [this](bool on) { m_SimBar->setVisible(on); });
    connect(AddAction(tools, "mnuFeedSpeed", "Feed and Speed Calculator"), &QAction::triggered, this,
            [this] { ShowFeedSpeedCalculator(this); });

    QMenu* help = menuBar()->addMenu("&Help");
    connect(AddAction(help, "mnuKeyList", "&Keyboard Shortcuts"), &QAction::triggered, this, [this] {
        auto* list = new TNodraFrmKList(this);
        list->setAttribute(Qt::WA_DeleteOnClose);
        list->show();
    });
    connect(AddAction(help, "mnuAbout", "&About"), &QAction::triggered, this, [this] {
        TNodraFrmAbout about(this);
        // RunDialog receives 1 for an accepted dialog and 2 otherwise, the same mapping
        // GoLineClick uses.
        UserNotifier().RunDialog("NodraFrmAbout", [&] { return about.exec() == QDialog::Accepted ? 1 : 2; });
    });

    // The tab strip's popup.
    for (const char* name : {"mnuClose", "mnuNew", "mnuOpen", "mnuSave", "mnuSaveAs"})
        PageControl1->addAction(findChild<QAction*>(name));
    (void)close;
}

// Paste depends only on the clipboard holding text; Cut, Copy and Delete need a selection in the
// current editor.
void TNodraFrmMain::PopulateEditMenu()
{
    const bool selected = m_CurrentEditor && m_CurrentEditor->hasSelectedText();
    mnuPaste->setEnabled(!QApplication::clipboard()->text().isEmpty());
    mnuCut->setEnabled(selected);
    mnuCopy->setEnabled(selected);
    mnuDelete->setEnabled(selected);
}

// The editor sits in a zero-margin page widget, and EditOf finds it there again. setCurrentIndex
// fires TabChanged, and the assignment after it also holds when no change signal is emitted.
TNodraEdit* TNodraFrmMain::AddTab(const QString& caption, const QFont& font)
{
    auto* page = new QWidget;
    auto* edit = new TNodraEdit(*this, page);
    edit->SetEditorFont(font);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit);
    connect(edit, &QsciScintilla::textChanged, this, [this] { TextChanged(); });
    connect(edit, &QsciScintilla::cursorPositionChanged, this, [this] { UpdateCaretStatus(); });
    const int index = PageControl1->addTab(page, caption);
    PageControl1->setCurrentIndex(index);
    m_CurrentEditor = edit;
    return edit;
}

QsciScintilla* TNodraFrmMain::CurrentEditor() const
{
    return m_CurrentEditor;
}

QString TNodraFrmMain::TabCaption(int index) const
{
    return PageControl1->tabText(index);
}

QString TNodraFrmMain::CurrentCaption() const
{
    return PageControl1->tabText(PageControl1->currentIndex());
}

QString TNodraFrmMain::StatusText(int panel) const
{
    return panel == 0 ? m_Panel0->text() : m_Panel1->text();
}

// Always renames the current tab, so callers must make the target tab current first, as AddTab
// does.
void TNodraFrmMain::SetCaption(const QString& caption)
{
    PageControl1->setTabText(PageControl1->currentIndex(), caption);
}

void TNodraFrmMain::SetState(const QString& text)
{
    m_Panel1->setText(text);
}

// The star is appended only once; for example "C:/p/a.nc" becomes "C:/p/a.nc*". Changes made under
// m_Loading leave both the caption and the state untouched.
void TNodraFrmMain::TextChanged()
{
    if (m_Loading)
        return;
    const QString caption = CurrentCaption();
    if (!caption.endsWith('*'))
        SetCaption(caption + '*');
    SetState("Modified");
}

// With no page left, m_CurrentEditor keeps its value here; RemoveTab resets it afterwards.
void TNodraFrmMain::TabChanged()
{
    if (TNodraEdit* edit = EditOf(PageControl1->currentWidget()))
        m_CurrentEditor = edit;
    UpdateCaretStatus();
    TextReplaced();
}

void TNodraFrmMain::TextReplaced()
{
    TEditorSimulation* simulation = EditorSimulation();
    // Before the first showing and while closing, the window's own show
    // and close prepare and end the simulation.
    if (!simulation || m_Closing || !isVisible())
        return;
    if (m_Playing) {
        m_ReplacedWhilePlaying = true;
        StopClick();
        return;
    }
    // Unchecking and disabling the limits button drops the previous text's limits before that
    // text's simulation ends.
    sbtIsoLimits->setChecked(false);
    sbtIsoLimits->setEnabled(false);
    simulation->EndTextSimulation();
    if (m_SimBar->isVisible())
        simulation->PrepareText();
}

void TNodraFrmMain::UpdateCaretStatus()
{
    if (!m_CurrentEditor)
        return;
    int line = 0, index = 0;
    m_CurrentEditor->getCursorPosition(&line, &index);
    m_Panel0->setText(QString("  ln %1 col %2").arg(line + 1).arg(index));
}

// True for an "UntitledN" caption without a star. Open and drop then reuse that tab instead of
// adding one.
bool TNodraFrmMain::ActiveTabUntitledAndClean() const
{
    const std::string caption = ToStd(CurrentCaption());
    return IsUntitledCaption(caption) && !IsModifiedCaption(caption);
}

// Reads the whole file at once. m_Loading brackets only SetFileText, so the textChanged signals
// that fill the editor do not star the caption.
bool TNodraFrmMain::LoadInto(TNodraEdit* editor, const QString& fileName)
{
    // Before the open, which would block on a named pipe.
    if (const std::string refused = NotARegularFile(ToStd(fileName)); !refused.empty()) {
        UserNotifier().ShowMessage(EMessageKind::Error, refused, "");
        return false;
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        UserNotifier().ShowMessage(EMessageKind::Error,
                                   "Cannot open file \"" + ToStd(fileName) + "\". " + ToStd(file.errorString()), "");
        return false;
    }
    const QByteArray bytes = file.readAll();
    m_Loading = true;
    editor->SetFileText(bytes);
    m_Loading = false;
    return true;
}

// Writes the current editor's text as UTF-8. WriteFileAtomically returns an empty string on
// success and a reason otherwise.
bool TNodraFrmMain::WriteTo(const QString& fileName)
{
    const QByteArray bytes = m_CurrentEditor->text().toUtf8();
    const std::string error = WriteFileAtomically(ToStd(fileName), std::string_view(bytes.constData(), bytes.size()));
    if (!error.empty()) {
        UserNotifier().ShowMessage(EMessageKind::Error, "Cannot create file \"" + ToStd(fileName) + "\". " + error, "");
        return false;
    }
    return true;
}

// The number comes from the tab count; with two tabs open the new caption is "Untitled3". The font
// is copied from the current tab.
void TNodraFrmMain::NewClick()
{
    AddTab(QString("Untitled%1").arg(PageControl1->count() + 1), m_CurrentEditor->font());
    m_CurrentEditor->setFocus();
    SetState("");
}

// An empty name means the dialog was cancelled. The target tab is current in both branches, which
// SetCaption relies on.
void TNodraFrmMain::OpenClick(bool readOnly)
{
    TFileRequest request;
    request.Filters = {{"G-code files", {"nc", "cnc", "tap", "ngc", "iso"}}, {"All files", {"*"}}};
    const std::string name = UserNotifier().AskOpenFileName(request);
    if (name.empty())
        return;
    TNodraEdit* target = ActiveTabUntitledAndClean() ? m_CurrentEditor : AddTab("", m_CurrentEditor->font());
    if (!LoadInto(target, FromStd(name)))
        return;
    SetCaption(FromStd(name));
    target->setReadOnly(readOnly);
    SetState("");
    TextReplaced();
}

// An untitled tab always goes through Save As. An unstarred caption returns true without writing.
// Otherwise CaptionPath(caption) gives the path to write, and the new caption drops the star.
bool TNodraFrmMain::SaveClick()
{
    const std::string caption = ToStd(CurrentCaption());
    if (IsUntitledCaption(caption))
        return SaveAsClick();
    if (!IsModifiedCaption(caption))
        return true; // nothing to write
    const QString path = FromStd(CaptionPath(caption));
    if (!WriteTo(path))
        return false;
    SetCaption(path);
    SetState("Wrote " + path);
    return true;
}

// The dialog starts from the caption's path. A cancel returns false, which CloseTabClick and
// CloseAllTabs treat as keeping the tab.
bool TNodraFrmMain::SaveAsClick()
{
    TFileRequest request;
    request.Filters = {{"G-code files", {"nc", "cnc", "tap", "ngc", "iso"}}, {"All files", {"*"}}};
    request.FileName = CaptionPath(ToStd(CurrentCaption()));
    const std::string name = UserNotifier().AskSaveFileName(request);
    if (name.empty())
        return false;
    const QString path = FromStd(name);
    if (!WriteTo(path))
        return false;
    SetCaption(path);
    SetState("Wrote " + path);
    return true;
}

// removeTab does not delete the page, so it is deleted here along with its editor. m_CurrentEditor
// is then re-read from the new current page, or becomes null when none is left.
void TNodraFrmMain::RemoveTab(int index)
{
    QWidget* page = PageControl1->widget(index);
    PageControl1->removeTab(index);
    delete page;
    m_CurrentEditor = EditOf(PageControl1->currentWidget());
    UpdateCaretStatus();
}

// A Yes answer always runs Save As and asks for a name, even for a titled file. The last tab is
// never removed: it is cleared under m_Loading and renamed "Untitled1".
bool TNodraFrmMain::CloseTabClick()
{
    const std::string caption = ToStd(CurrentCaption());
    if (IsModifiedCaption(caption)) {
        const EUserAnswer answer = UserNotifier().AskYesNoCancel("Save changes to " + CaptionPath(caption) + "?", "");
        if (answer == EUserAnswer::Dismissed)
            return false;
        // A cancelled save dialog keeps the tab.
        if (answer == EUserAnswer::Yes && !SaveAsClick())
            return false;
    }
    if (PageControl1->count() > 1) {
        RemoveTab(PageControl1->currentIndex());
    } else {
        m_Loading = true;
        m_CurrentEditor->clear();
        m_Loading = false;
        SetCaption("Untitled1");
        TextReplaced();
    }
    return true;
}

// After each removal the tab widget's new current tab is handled next. A kept tab stops the loop,
// and tabs already closed stay closed. When it finishes, m_CurrentEditor is null.
bool TNodraFrmMain::CloseAllTabs()
{
    while (PageControl1->count() > 0) {
        const std::string caption = ToStd(CurrentCaption());
        if (IsModifiedCaption(caption)) {
            const EUserAnswer answer =
                UserNotifier().AskYesNoCancel("Save changes to " + CaptionPath(caption) + "?", "");
            if (answer == EUserAnswer::Dismissed)
                return false;
            if (answer == EUserAnswer::Yes && !SaveAsClick())
                return false;
        }
        RemoveTab(PageControl1->currentIndex());
    }
    return true;
}

// The check mark decides the status text; a checked mark also sets the current editor read-only.
void TNodraFrmMain::ToggleReadOnlyClick()
{
    const bool on = mnuToggleRO->isChecked();
    if (on)
        m_CurrentEditor->setReadOnly(true);
    SetState(on ? "Read-only is ON" : "Read-only is OFF");
}

// Wraps around; with three tabs, index 2 moves to 0.
void TNodraFrmMain::NextTabClick()
{
    const int count = PageControl1->count();
    if (count > 0)
        PageControl1->setCurrentIndex((PageControl1->currentIndex() + 1) % count);
}

// The search starts at the selection's end, so repeating it moves past the previous match. The
// wait cursor is restored before any message box appears, and the match is selected over the
// needle's UTF-8 length.
bool TNodraFrmMain::FindText(const QString& what, bool wholeWord)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QByteArray text = m_CurrentEditor->text().toUtf8();
    const QByteArray needle = what.toUtf8();
    const auto at = FindForward(std::string_view(text.constData(), text.size()),
                                std::string_view(needle.constData(), needle.size()),
                                static_cast<size_t>(SelectionEnd(*m_CurrentEditor)), {false, wholeWord});
    QApplication::restoreOverrideCursor();
    if (!at) {
        UserNotifier().ShowMessage(EMessageKind::Information, "Unable to find \"" + ToStd(what) + "\"", "");
        return false;
    }
    SelectBytes(*m_CurrentEditor, static_cast<int>(*at), static_cast<int>(*at + needle.size()));
    m_CurrentEditor->setFocus();
    return true;
}

void TNodraFrmMain::SearchClick()
{
    m_FindDialog->show();
}

// Repeats through the dialog's own Find, and only when its find text is not empty.
void TNodraFrmMain::SearchAgainClick()
{
    if (!m_FindDialog->FindEdit()->text().isEmpty())
        m_FindDialog->FindClicked();
}

void TNodraFrmMain::ReplaceClick()
{
    if (!m_CurrentEditor->isReadOnly())
        m_ReplaceDialog->Open();
}

// toInt gives 0 for text that is not a number, and GoToLine clamps that to the first line.
void TNodraFrmMain::GoLineClick()
{
    TNodraFrmGoLine dialog(this);
    dialog.Reset();
    const int result =
        UserNotifier().RunDialog("NodraFrmGoLine", [&] { return dialog.exec() == QDialog::Accepted ? 1 : 2; });
    if (result == 1 && !dialog.LineEdit()->text().isEmpty())
        GoToLine(dialog.LineEdit()->text().toInt());
}

// The line is clamped into the text's range; for a 10-line text, 25 gives index 9, and 0 or a
// negative number gives index 0.
void TNodraFrmMain::GoToLine(int line)
{
    const int last = std::max(0, m_CurrentEditor->lines() - 1);
    const int target = std::clamp(line - 1, 0, last);
    m_CurrentEditor->setCursorPosition(target, 0);
    m_CurrentEditor->ensureLineVisible(target);
    UpdateCaretStatus();
}

// A null result means the font dialog was cancelled. Only the current tab changes; later tabs copy
// its font.
void TNodraFrmMain::FontClick()
{
    const QFont current = m_CurrentEditor->font();
    TFontChoice choice{ToStd(current.family()), current.pointSize(), current.bold(), current.italic()};
    const auto chosen = UserNotifier().AskFont(choice);
    if (!chosen)
        return;
    QFont font(FromStd(chosen->Name), chosen->Size);
    font.setBold(chosen->Bold);
    font.setItalic(chosen->Italic);
    m_CurrentEditor->SetEditorFont(font);
}

// When several tabs carry the same caption, the last one found wins.
void TNodraFrmMain::OpenProgram(const std::string& fileName, bool firstShowing)
{
    const QString path = FromStd(fileName);
    const QFont font = firstShowing ? QFont("Courier New", 10) : m_CurrentEditor->font();
    // The tab to replace: the initial one at the first showing, else an
    // unmodified tab of this very file. A modified tab of it stays and gets
    // the new one beside it.
    int replaced = -1, beside = -1;
    for (int i = 0; i < PageControl1->count(); ++i) {
        if (PageControl1->tabText(i) == path)
            replaced = i;
        else if (PageControl1->tabText(i) == path + '*')
            beside = i;
    }
    // At the first showing the path match is ignored, and only a lone initial tab is replaced.
    if (firstShowing)
        replaced = PageControl1->count() == 1 ? 0 : -1;
    // Both checks come before AddTab, so a file that cannot be read adds no tab.
    if (const std::string refused = NotARegularFile(fileName); !refused.empty()) {
        UserNotifier().ShowMessage(EMessageKind::Error, refused, "");
        return;
    }
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly)) {
        UserNotifier().ShowMessage(EMessageKind::Error,
                                   "Cannot open file \"" + fileName + "\". " + ToStd(probe.errorString()), "");
        return;
    }
    probe.close();
    TNodraEdit* edit = AddTab(path, font);
    // Example: a modified copy at 0 and an unmodified one at 2. The new tab, added at 3, moves to
    // 1, which shifts the replaced tab to 3.
    if (beside >= 0) {
        PageControl1->tabBar()->moveTab(PageControl1->currentIndex(), beside + 1);
        if (replaced > beside)
            ++replaced;
    }
    LoadInto(edit, path);
    SetCaption(path);
    // RemoveTab can change the current tab, so the new tab is made current again afterwards.
    if (replaced >= 0)
        RemoveTab(replaced);
    PageControl1->setCurrentWidget(edit->parentWidget());
    m_CurrentEditor = edit;
    if (firstShowing)
        SetState("");
}

// Names of 255 or more characters are ignored. Otherwise this matches OpenClick, except that
// read-only is left as it is and the window comes to the front.
void TNodraFrmMain::DropFile(const QString& fileName)
{
    if (fileName.size() >= 255)
        return;
    TNodraEdit* target = ActiveTabUntitledAndClean() ? m_CurrentEditor : AddTab("", m_CurrentEditor->font());
    if (!LoadInto(target, fileName))
        return;
    SetCaption(fileName);
    SetState("");
    TextReplaced();
    raise();
    activateWindow();
}

void TNodraFrmMain::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

// Only the first URL is used, and only when it is a local file.
void TNodraFrmMain::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile())
        return;
    DropFile(urls.front().toLocalFile());
    event->acceptProposedAction();
}

// Runs on every show, but only the first one restores the saved bounds, prepares the text and
// opens CurrentNcFile in place of the initial tab.
void TNodraFrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_FirstShowing)
        return;
    m_FirstShowing = false;
    if (g_BoundsKnown)
        setGeometry(g_EditorBounds);
    if (m_SimBar->isVisible()) {
        sbtIsoLimits->setEnabled(false);
        if (TEditorSimulation* simulation = EditorSimulation())
            simulation->PrepareText();
    }
    if (!CurrentNcFile().empty())
        OpenProgram(CurrentNcFile(), true);
}

// The simulation is stopped and ended before any tab closes; m_Closing then makes each tab removal
// skip TextReplaced.
void TNodraFrmMain::closeEvent(QCloseEvent* event)
{
    TEditorSimulation* simulation = EditorSimulation();
    if (sbtIsoLimits->isChecked() && simulation)
        simulation->ShowLimitsBox(false);
    if (simulation) {
        if (m_Playing) {
            StopClick();
            simulation->ClearSimulating();
            simulation->Wait(1000);
        }
        simulation->EndTextSimulation();
    }
    m_Closing = true;
    const bool closed = CloseAllTabs();
    m_Closing = false;
    if (!closed) {
        event->ignore();
        return;
    }
    if (simulation)
        simulation->ShowLimitsBox(false);
    // Saved only when the close goes through, for the next window's first show.
    g_EditorBounds = geometry();
    g_BoundsKnown = true;
    setAcceptDrops(false);
    event->accept();
}

// A function-local static, empty until a caller assigns a program to it.
std::string& CurrentNcFile()
{
    static std::string file;
    return file;
}

TNodraFrmMain* NodraEditor()
{
    return g_Editor.data();
}

// An existing window opens the file itself. A new window opens it in its first showEvent instead.
void ShowNodraEditor()
{
    if (g_Editor) {
        g_Editor->show();
        g_Editor->raise();
        if (!CurrentNcFile().empty())
            g_Editor->OpenProgram(CurrentNcFile(), false);
        return;
    }
    g_Editor = new TNodraFrmMain;
    g_Editor->show();
}

// Without a window there is nothing to keep, so the result is true; otherwise it is false when a
// save question kept the window open.
bool CloseNodraEditor()
{
    if (!g_Editor)
        return true;
    return g_Editor->close();
}
