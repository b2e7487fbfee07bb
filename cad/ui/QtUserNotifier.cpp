/*
 * Shows the model's messages, questions and pickers with Qt dialogs. Each public method builds a
 * dialog over BoxParent(), runs it modally and maps the result back to the model's types. A cancel
 * gives an answer enum, an empty string or an empty optional. Texts pass through MessageText on
 * the way in. File names are converted with Qt's local 8-bit file-name encoding in both
 * directions.
 */
#include "cad/ui/QtUserNotifier.h"

#include "cad/program/EventGuard.h"
#include "cad/ui/AnsiText.h"
#include "cad/ui/ColorBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon IconOf(EMessageKind kind)
{
    switch (kind) {
    case EMessageKind::Plain:
        return QMessageBox::NoIcon;
    case EMessageKind::Information:
        return QMessageBox::Information;
    case EMessageKind::Warning:
        return QMessageBox::Warning;
    case EMessageKind::Error:
        return QMessageBox::Critical;
    }
    // Reached only for a value outside the enum's listed cases.
    return QMessageBox::NoIcon;
}

QString CaptionText(const std::string& caption)
{
    return MessageText(caption.empty() ? ApplicationTitle() : caption);
}

void SetUp(QMessageBox& box, QMessageBox::Icon icon, const std::string& text, const std::string& caption)
{
    box.setIcon(icon);
    box.setWindowTitle(CaptionText(caption));
    box.setTextFormat(Qt::PlainText);
    box.setText(MessageText(text));
    // A box with no parent is made application-modal, so it still blocks every window.
    if (!box.parentWidget())
        box.setWindowModality(Qt::ApplicationModal);
}

// Yes and No; Escape and the close box answer Dismissed.
EUserAnswer AskQuestion(QMessageBox& box)
{
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // Qt makes a lone No button the escape button; a hidden Cancel button
    // takes that part, so that Escape and the close box answer Dismissed.
    QAbstractButton* dismiss = box.addButton(QMessageBox::Cancel);
    dismiss->hide();
    box.setEscapeButton(dismiss);
    box.setDefaultButton(QMessageBox::Yes);
    box.exec();
    // clickedButton is compared with the Yes and No buttons; anything else, including the hidden
    // Cancel, answers Dismissed.
    QAbstractButton* clicked = box.clickedButton();
    if (clicked == box.button(QMessageBox::Yes))
        return EUserAnswer::Yes;
    if (clicked == box.button(QMessageBox::No))
        return EUserAnswer::No;
    return EUserAnswer::Dismissed;
}

QString FileText(const std::string& name)
{
    // File names are decoded with Qt's local 8-bit file-name encoding rather than with
    // AnsiToQString, which the texts use.
    return QFile::decodeName(QByteArray::fromStdString(name));
}

} // namespace

QString MessageText(const std::string& text)
{
    QString result = AnsiToQString(text);
    // CR LF is replaced before lone CR, so "a\r\nb\rc" becomes "a\nb\nc" instead of gaining an
    // empty line.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

QStringList NameFilters(const TFileRequest& request)
{
    QStringList filters;
    for (const TFileFilter& filter : request.Filters)
        filters << AnsiToQString(FileFilterText(filter));
    return filters;
}

QWidget* TQtUserNotifier::BoxParent() const
{
    // A running modal dialog wins over everything, so a box raised from inside that dialog opens
    // over it.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    QWidget* main = m_Parent.data();
    if (!main)
        return nullptr;
    // A box of the main window would open under a window kept on top of
    // it: the one active, else one shown, speaks for the program.
    const auto keptOnTop = [main](const QWidget* window) {
        return window && window != main && window->isWindow() && window->isVisible() && !window->isMinimized() &&
               window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    };
    // The active window is tried first, then the first top-level window found that passes the same
    // test.
    if (QWidget* active = QApplication::activeWindow(); keptOnTop(active))
        return active;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (keptOnTop(window))
            return window;
    return main;
}

void TQtUserNotifier::ShowMessage(EMessageKind kind, const std::string& text, const std::string& caption)
{
    QMessageBox box(BoxParent());
    SetUp(box, IconOf(kind), text, caption);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

EUserAnswer TQtUserNotifier::AskYesNo(const std::string& text, const std::string& caption)
{
    QMessageBox box(BoxParent());
    SetUp(box, QMessageBox::Warning, text, caption);
    return AskQuestion(box);
}

EUserAnswer TQtUserNotifier::AskYesNoCancel(const std::string& text, const std::string& caption)
{
    QMessageBox box(BoxParent());
    SetUp(box, QMessageBox::Question, text, caption);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Yes);
    // exec returns the clicked standard button; Escape and the close box trigger the Cancel escape
    // button, which maps to Dismissed like Cancel itself.
    const int result = box.exec();
    if (result == QMessageBox::Yes)
        return EUserAnswer::Yes;
    return result == QMessageBox::No ? EUserAnswer::No : EUserAnswer::Dismissed;
}

EUserAnswer TQtUserNotifier::AskYesNoChecked(const std::string& text, const std::string& caption,
                                             const std::string& checkText, bool& checked)
{
    QMessageBox box(BoxParent());
    SetUp(box, QMessageBox::Warning, text, caption);
    // The check box is owned by the box, so it is read after exec and before the box goes out of
    // scope.
    auto* check = new QCheckBox(MessageText(checkText), &box);
    check->setChecked(checked);
    box.setCheckBox(check);
    const EUserAnswer answer = AskQuestion(box);
    checked = check->isChecked();
    return answer;
}

std::string TQtUserNotifier::AskOpenFileName(const TFileRequest& request)
{
    return AskFileName(request, false);
}

std::string TQtUserNotifier::AskSaveFileName(const TFileRequest& request)
{
    return AskFileName(request, true);
}

std::string TQtUserNotifier::AskFileName(const TFileRequest& request, bool save)
{
    QFileDialog dialog(BoxParent());
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Open dialogs accept only existing files; save dialogs accept any name.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilters(NameFilters(request));
    if (!request.Folder.empty())
        dialog.setDirectory(FileText(request.Folder));
    if (!request.FileName.empty())
        dialog.selectFile(FileText(request.FileName));
    if (!request.DefaultSuffix.empty())
        dialog.setDefaultSuffix(AnsiToQString(request.DefaultSuffix));
    if (!request.OverwritePrompt)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // A cancelled dialog, or an accepted one with no selection, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::string();
    return QFile::encodeName(dialog.selectedFiles().first()).toStdString();
}

std::optional<uint32_t> TQtUserNotifier::AskColor(uint32_t current)
{
    const QColor chosen = QColorDialog::getColor(TColorBox::ToQColor(current), BoxParent());
    // QColorDialog returns an invalid colour on cancel, which becomes an empty optional.
    if (!chosen.isValid())
        return std::nullopt;
    return TColorBox::FromQColor(chosen);
}

std::optional<TFontChoice> TQtUserNotifier::AskFont(const TFontChoice& current)
{
    QFont font(AnsiToQString(current.Name), current.Size);
    font.setBold(current.Bold);
    font.setItalic(current.Italic);
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font, BoxParent());
    // ok stays false when the dialog is cancelled.
    if (!ok)
        return std::nullopt;
    return TFontChoice{QStringToAnsi(chosen.family()), chosen.pointSize(), chosen.bold(), chosen.italic()};
}

int TQtUserNotifier::RunDialog(std::string_view, const std::function<int()>& exec)
{
    // The name is not used; a null exec gives 0 without running anything.
    return exec ? exec() : 0;
}
