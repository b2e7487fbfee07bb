/*
 * Adapts a QScintilla editor to program text and lets the rest of the program reach the frame's
 * current editor through TNodraTextSource. SetFileText records the loaded file's line end in
 * m_LineEnd, and keyPressEvent later uses it when Enter inserts auto-indented text, so a file
 * should be loaded before that path matters. Each TNodraTextSource call looks up the frame's
 * current editor afresh and works on it, mostly through raw Scintilla messages whose positions
 * count UTF-8 bytes.
 */
#include "nc/ui/NodraEdit.h"

#include "core/settings/NumberText.h"
#include "nc/editor/NodraText.h"
#include "nc/ui/NodraMain.h"

#include <QKeyEvent>
#include <QLineEdit>

TNodraEdit::TNodraEdit(TNodraFrmMain& frame, QWidget* parent) : QsciScintilla(parent), m_Frame(frame)
{
    setUtf8(true);
    setWrapMode(QsciScintilla::WrapNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setEolMode(QsciScintilla::EolWindows);
    setTabIndents(false);
    setIndentationsUseTabs(true);
    // No line-number margin: the status bar shows the caret's line.
    setMarginWidth(1, 0);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // With ActionsContextMenu the widget's actions form its right-click menu; a name the frame
    // lacks simply adds nothing.
    for (const char* name : {"mnuCut", "mnuCopy", "mnuPaste", "mnuNew", "mnuOpen", "mnuSave", "mnuSaveAs", "mnuClose"})
        if (QAction* action = frame.findChild<QAction*>(name))
            addAction(action);
}

void TNodraEdit::SetFileText(const QByteArray& bytes)
{
    m_LineEnd = DetectLineEnd(std::string_view(bytes.constData(), bytes.size()));
    // "\n" selects Unix and "\r" Mac; any other detected value falls to Windows (CRLF).
    setEolMode(m_LineEnd == "\n" ? EolUnix : m_LineEnd == "\r" ? EolMac : EolWindows);
    setText(QString::fromUtf8(bytes));
    setCursorPosition(0, 0);
    // Cleared after setText so that loading does not count as an unsaved edit.
    setModified(false);
}

void TNodraEdit::SetEditorFont(const QFont& font)
{
    setFont(font);
    SendScintilla(SCI_STYLESETFONT, STYLE_DEFAULT, font.family().toUtf8().constData());
    SendScintilla(SCI_STYLESETSIZE, STYLE_DEFAULT, static_cast<long>(font.pointSize()));
    // Copies the default style into every style, so the new font reaches all text.
    SendScintilla(SCI_STYLECLEARALL);
}

void TNodraEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Tab && event->modifiers() == Qt::ControlModifier) {
        m_Frame.NextTabClick();
        return;
    }
    if (key == Qt::Key_Space && isReadOnly()) {
        SendScintilla(SCI_PAGEDOWN);
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier && !isReadOnly()) {
        int line = 0, index = 0;
        getCursorPosition(&line, &index);
        const QByteArray lineText = text(line).toUtf8();
        // Caret offset in bytes from the line's start, because Scintilla positions count bytes;
        // for example, a line starting at 120 with the caret at 124 keeps the first 4 bytes.
        const auto caretByte = static_cast<size_t>(
            SendScintilla(SCI_GETCURRENTPOS) - SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
        const std::string_view upToCaret(lineText.constData(), std::min<size_t>(caretByte, lineText.size()));
        // The result replaces any selection, using the file's own line end.
        replaceSelectedText(QString::fromUtf8(AutoIndentText(upToCaret, m_LineEnd)));
        return;
    }
    QsciScintilla::keyPressEvent(event);
}

namespace {
TNodraEdit* Edit(TNodraFrmMain& frame)
{
    // Every method below relies on the frame having a current editor that is a TNodraEdit.
    return static_cast<TNodraEdit*>(frame.CurrentEditor());
}
} // namespace

int TNodraTextSource::LineCount() const
{
    return Edit(m_Frame)->lines();
}

std::string TNodraTextSource::LineText(int line) const
{
    QByteArray bytes = Edit(m_Frame)->text(line).toUtf8();
    // Drops trailing CR and LF bytes so callers get the line without its end.
    while (!bytes.isEmpty() && (bytes.back() == '\n' || bytes.back() == '\r'))
        bytes.chop(1);
    return std::string(bytes.constData(), bytes.size());
}

std::string TNodraTextSource::WholeText() const
{
    const QByteArray bytes = Edit(m_Frame)->text().toUtf8();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

void TNodraTextSource::SelectLine(int line)
{
    TNodraEdit* edit = Edit(m_Frame);
    // The length is in bytes, matching Scintilla positions, so the selection stops before the line
    // end.
    const int length = static_cast<int>(LineText(line).size());
    const long start = edit->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
    edit->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(start), start + length);
}

void TNodraTextSource::ScrollLines(int lines)
{
    // Scrolls no columns and `lines` rows; a negative count scrolls up.
    Edit(m_Frame)->SendScintilla(QsciScintillaBase::SCI_LINESCROLL, 0UL, static_cast<long>(lines));
}

int TNodraTextSource::CaretLine() const
{
    int line = 0, index = 0;
    Edit(m_Frame)->getCursorPosition(&line, &index);
    return line;
}

void TNodraTextSource::MoveCaretToStart()
{
    Edit(m_Frame)->setCursorPosition(0, 0);
}

void TNodraTextSource::Focus()
{
    Edit(m_Frame)->setFocus();
}

void TNodraTextSource::ShowCurrentZ(double z)
{
    if (auto* edit = m_Frame.findChild<QLineEdit*>("txtCurrentZ"))
        edit->setText(QString::fromStdString(FormatCoord(z)));
}
