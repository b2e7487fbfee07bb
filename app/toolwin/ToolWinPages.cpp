// The construction, edit and text pages of the tool window.

#include "app/toolwin/frmToolWin.h"

#include "cad/edit/QV_85Offset.h"
#include "cad/states/QV_50SelectObjects.h"
#include "cad/states/QV_50SelectObjectsParam.h"
#include "cam/chains/Catena.h"
#include "cam/chains/ChainPicking.h"
#include "cad/program/EventGuard.h"
#include "cad/program/QV_00Prog.h"
#include "cad/states/QV_80TransformObjectsParam.h"
#include "cad/ui/AnsiText.h"
#include "cad/ui/CharKeyFilter.h"
#include "cad/ui/LabelEditor.h"
#include "cad/ui/QPainterCanvas.h"
#include "core/model/UserNotifier.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "core/settings/NumberText.h"
#include "io/text/Testo2Container.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Builds a T with the given arguments, passing the parent last, and sets its object name from a
// Latin-1 literal. The other methods find widgets again by these names through findChild (for
// example "sbtMirrorOk", "cboLayerTo", "trkBarTT"), so a name changed here must change at every
// lookup too.
template <typename T, typename... Args>
T* Make(QWidget* parent, const char* name, Args&&... args)
{
    auto* widget = new T(std::forward<Args>(args)..., parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Creates a line edit holding the initial text and installs the given character filter on it, so
// each numeric field on the pages gets its start value and key filter in one call.
QLineEdit* NumberEdit(QWidget* parent, const char* name, const char* text, TCharKeyFilter::TFilter filter)
{
    auto* edit = Make<QLineEdit>(parent, name, QString::fromLatin1(text));
    TCharKeyFilter::Install(*edit, filter);
    return edit;
}

// Plain push button with a Latin-1 caption and an object name; callers connect its clicked signal
// themselves.
QPushButton* Button(QWidget* parent, const char* name, const char* text)
{
    return Make<QPushButton>(parent, name, QString::fromLatin1(text));
}

// A preview box that paints through the converter.
class TGlyphBox final : public QWidget {
public:
    // Stores the paint callback and asks for at least 110 by 110 pixels so the preview keeps a
    // usable area inside the group's layout.
    TGlyphBox(std::function<void(TCanvas2D&, int, int)> paint, QWidget* parent)
        : QWidget(parent), m_Paint(std::move(paint))
    {
        setMinimumSize(110, 110);
    }

protected:
    // Each repaint clears the whole widget to white, wraps the QPainter in a TQPainterCanvas and
    // hands it to the callback with the current width and height. The call runs through
    // GuardedCall like the other handlers in this file.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        TQPainterCanvas canvas(painter);
        GuardedCall([&] { m_Paint(canvas, width(), height()); });
    }

private:
    // Paint callback given at construction; it receives the canvas and the widget's size in
    // pixels.
    std::function<void(TCanvas2D&, int, int)> m_Paint;
};

} // namespace

// --- Transform pages --------------------------------------------------------------------

void TfrmToolWin::SendOnCompleteNumber(QLineEdit& edit, TCADUserEvent code)
{
    // Only what the user types: a change by code is the command's own echo.
    connect(&edit, &QLineEdit::textEdited, this, [this, code](const QString& text) {
        // textEdited fires only for typing, not for setText, so values the command writes back do
        // not send the event again. Text that fails IsCompleteNumber sends nothing. The event
        // carries only the code, not the typed text.
        if (IsCompleteNumber(QStringToAnsi(text)))
            GuardedCall([&] { SendUserEvent(code); });
    });
}

void TfrmToolWin::BindMoveCopy(QRadioButton& move, QRadioButton& copy, QWidget* repeatLabel, QWidget* repeatEdit)
{
    // One lambda serves both buttons and always reads the copy button, so the result is right
    // whichever one was clicked. The repeat label and edit are visible only in copy mode; pages
    // without a repeat count pass null for both and only m_CopySwitch changes.
    const auto follow = [this, &copy, repeatLabel, repeatEdit] {
        m_CopySwitch = copy.isChecked();
        if (repeatLabel)
            repeatLabel->setVisible(m_CopySwitch);
        if (repeatEdit)
            repeatEdit->setVisible(m_CopySwitch);
    };
    connect(&move, &QRadioButton::clicked, this, follow);
    connect(&copy, &QRadioButton::clicked, this, follow);
}

void TfrmToolWin::ReadRepeatCount()
{
    // Does nothing while CurrentTransformParam returns null, so a typed count has no effect unless
    // a transform parameter is current.
    if (TQV_80TransformObjectsParam* param = CurrentTransformParam())
        param->ReadRepeatCount();
}

void TfrmToolWin::gprMirrorAxisClick()
{
    // The radio ids are 0 to 3 from BuildTransformPages, with 0 meaning "By two points". Clicking
    // "Y axis" gives 2, which enables OK and sends MirrorAxis. Index 0 disables OK and sends
    // nothing. The OK lookup is null-checked; the event is sent either way.
    auto* ok = findChild<QPushButton*>(QStringLiteral("sbtMirrorOk"));
    const int item = ItemIndex(TToolWinIndex::MirrorAxis);
    if (ok)
        ok->setEnabled(item > 0);
    if (item > 0)
        SendUserEvent(TCADUserEvent::MirrorAxis);
}

void TfrmToolWin::UniformScaleClick()
{
    // Needs BuildTransformPages to have run, since none of these lookups is checked. In uniform
    // mode the Y row is hidden and the X label is switched to the plain factor text from the
    // language table; in X,Y mode the label asks for X.
    auto* uniform = findChild<QRadioButton*>(QStringLiteral("rbtScaleUniform"));
    m_UniformScale = uniform->isChecked();
    findChild<QLineEdit*>(QStringLiteral("txtScaleY"))->setVisible(!m_UniformScale);
    findChild<QLabel*>(QStringLiteral("lblScaleY"))->setVisible(!m_UniformScale);
    findChild<QLabel*>(QStringLiteral("lblScaleX"))
        ->setText(AnsiToQString(LangToolWinText(m_UniformScale ? LangKeys::frmToolWin::ScaleFactor
                                                               : LangKeys::frmToolWin::ScaleFactorX)));
}

void TfrmToolWin::BuildTransformPages()
{
    // Every transform OK built by this lambda only sends Accept; the offset page builds its own
    // OK, which also hides the window.
    const auto okButton = [this](QWidget* sheet, const char* name) {
        QPushButton* ok = Button(sheet, name, "OK");
        connect(ok, &QPushButton::clicked, this, [this] { GuardedCall([this] { SendUserEvent(TCADUserEvent::Accept); }); });
        return ok;
    };
    // The move/copy pair and the repeat count of one transform page.
    struct TPair {
        QRadioButton* Move;
        QRadioButton* Copy;
    };
    // Copy starts checked, so each page opens in copy mode with its repeat row visible. This
    // agrees with BindMoveCopy, which changes visibility only on a click.
    const auto movePair = [](QWidget* sheet, QFormLayout* form, const char* move, const char* copy) {
        TPair pair{Make<QRadioButton>(sheet, move, QStringLiteral("Move")),
                   Make<QRadioButton>(sheet, copy, QStringLiteral("Copy"))};
        pair.Copy->setChecked(true);
        auto* row = new QHBoxLayout;
        row->addWidget(pair.Move);
        row->addWidget(pair.Copy);
        form->addRow(row);
        return pair;
    };
    // The repeat count defaults to 1 and accepts digits only. textChanged also fires for text set
    // by code; empty text is skipped so that clearing the field does not make the parameter read a
    // blank count.
    const auto repeat = [this](QWidget* sheet, QFormLayout* form, const char* label, const char* edit) {
        auto* lbl = Make<QLabel>(sheet, label, QStringLiteral("Copies"));
        QLineEdit* txt = NumberEdit(sheet, edit, "1", &DigitKeyFilter);
        connect(txt, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (!text.isEmpty())
                GuardedCall([this] { ReadRepeatCount(); });
        });
        form->addRow(lbl, txt);
        return std::pair<QLabel*, QLineEdit*>(lbl, txt);
    };
    // A transform page's own copy switch becomes the shared one when it shows.
    const auto copyOnShow = [this](QRadioButton* copy) { return [this, copy] { m_CopySwitch = copy->isChecked(); }; };

    // Translate and rotate: move or copy, the typed values, the copies, OK.
    const struct {
        const char* Sheet;
        const char* Move;
        const char* Copy;
        std::vector<std::pair<const char*, const char*>> Fields; // name, label
        TCADUserEvent Event;
        const char* RepeatLabel;
        const char* RepeatEdit;
        const char* Ok;
        const char* Tab;
    } simplePages[] = {
        {"sheetTranslate", "rbtTransMove", "rbtTransCopy", {{"txtTransDx", "X"}, {"txtTransDy", "Y"}},
         TCADUserEvent::Translation, "lblTransNStep", "txtTransRepeat", "sbtTranslateOk", "tabTranslate"},
        {"sheetRotate", "rbtRotateMove", "rbtRotateCopy", {{"txtRotateAngle", "Angle"}}, TCADUserEvent::RotateAngle,
         "lblRotateNStep", "txtRotateRepeat", "sbtRotateOk", "tabRotate"},
    };
    // Each sheet is created without a parent and handed to AddPage, together with its tab name and
    // the callback that resyncs the copy switch.
    for (const auto& page : simplePages) {
        auto* sheet = Make<QWidget>(nullptr, page.Sheet);
        auto* form = new QFormLayout(sheet);
        const TPair pair = movePair(sheet, form, page.Move, page.Copy);
        for (const auto& [name, label] : page.Fields) {
            // Translate has two fields and both send Translation; rotate has one. Each field
            // starts at "0" with the signed filter, so negative offsets and angles can be typed.
            QLineEdit* edit = NumberEdit(sheet, name, "0", &SignedDecimalKeyFilter);
            form->addRow(QString::fromLatin1(label), edit);
            SendOnCompleteNumber(*edit, page.Event);
        }
        // The repeat label and edit go to BindMoveCopy so that move mode hides them.
        const auto [lbl, txt] = repeat(sheet, form, page.RepeatLabel, page.RepeatEdit);
        BindMoveCopy(*pair.Move, *pair.Copy, lbl, txt);
        form->addRow(okButton(sheet, page.Ok));
        AddPage(page.Tab, sheet, copyOnShow(pair.Copy));
    }
    {
        // The scale page has no fields from the table because it has two factor edits and a
        // uniform/X,Y switch of its own.
        auto* sheet = Make<QWidget>(nullptr, "sheetScale");
        auto* form = new QFormLayout(sheet);
        const TPair pair = movePair(sheet, form, "rbtScaleMove", "rbtScaleCopy");
        const auto [lbl, txt] = repeat(sheet, form, "lblScaleNStep", "txtScaleRepeat");
        BindMoveCopy(*pair.Move, *pair.Copy, lbl, txt);
        auto* group = Make<QGroupBox>(sheet, "grpScaleFact", QStringLiteral("Factor"));
        auto* inner = new QFormLayout(group);
        auto* uniform = Make<QRadioButton>(group, "rbtScaleUniform", QStringLiteral("Uniform"));
        auto* xy = Make<QRadioButton>(group, "rbtScaleXy", QStringLiteral("X, Y"));
        // Uniform starts checked, which is why the Y label and edit are hidden just below.
        // UniformScaleClick keeps them in step after that.
        uniform->setChecked(true);
        inner->addRow(uniform, xy);
        auto* lblX = Make<QLabel>(group, "lblScaleX", QStringLiteral("Factor"));
        QLineEdit* sx = NumberEdit(group, "txtScaleX", "1", &SignedDecimalKeyFilter);
        auto* lblY = Make<QLabel>(group, "lblScaleY", QStringLiteral("Y"));
        QLineEdit* sy = NumberEdit(group, "txtScaleY", "1", &SignedDecimalKeyFilter);
        inner->addRow(lblX, sx);
        inner->addRow(lblY, sy);
        lblY->hide();
        sy->hide();
        form->addRow(group);
        // Uniform scaling keeps Y the copy of X, also for X set by code.
        connect(sx, &QLineEdit::textChanged, this, [this, sy](const QString& text) {
            if (m_UniformScale)
                sy->setText(text);
        });
        // Both edits send ScaleFactor. In uniform mode Y is hidden and only filled by setText,
        // which does not emit textEdited, so one keystroke in X sends one event.
        SendOnCompleteNumber(*sx, TCADUserEvent::ScaleFactor);
        SendOnCompleteNumber(*sy, TCADUserEvent::ScaleFactor);
        // Either radio reruns UniformScaleClick, which reads only the uniform button, so clicking
        // both in turn gives a consistent state.
        connect(uniform, &QRadioButton::clicked, this, [this] { UniformScaleClick(); });
        connect(xy, &QRadioButton::clicked, this, [this] { UniformScaleClick(); });
        form->addRow(okButton(sheet, "sbtScaleOk"));
        AddPage("tabScale", sheet, copyOnShow(pair.Copy));
    }
    {
        auto* sheet = Make<QWidget>(nullptr, "sheetMirror");
        auto* form = new QFormLayout(sheet);
        const TPair pair = movePair(sheet, form, "rbtMirrorMove", "rbtMirrorCopy");
        BindMoveCopy(*pair.Move, *pair.Copy, nullptr, nullptr);
        auto* box = Make<QGroupBox>(sheet, "grpMirrorAxisBox", QStringLiteral("Axis"));
        auto* boxLayout = new QVBoxLayout(box);
        // The button group is not a widget, so it is parented to the window and named
        // "gprMirrorAxis"; its buttons are named with the suffixes 0 to 3.
        auto* group = new QButtonGroup(this);
        group->setObjectName(QStringLiteral("gprMirrorAxis"));
        const char* const items[] = {"By two points", "X axis", "Y axis", "Both axes"};
        // Ids match the order of items, so id 0 is the two-point mode that gprMirrorAxisClick
        // treats as needing no OK.
        for (int i = 0; i < 4; ++i) {
            auto* radio = new QRadioButton(QString::fromLatin1(items[i]), box);
            radio->setObjectName(QStringLiteral("gprMirrorAxis%1").arg(i));
            group->addButton(radio, i);
            boxLayout->addWidget(radio);
        }
        form->addRow(box);
        connect(group, &QButtonGroup::idClicked, this, [this](int) { GuardedCall([this] { gprMirrorAxisClick(); }); });
        QPushButton* ok = okButton(sheet, "sbtMirrorOk");
        // No axis is checked at first, so OK stays disabled until gprMirrorAxisClick enables it
        // for a fixed axis.
        ok->setEnabled(false);
        form->addRow(ok);
        AddPage("tabMirror", sheet, copyOnShow(pair.Copy));
    }
    {
        auto* sheet = Make<QWidget>(nullptr, "sheetOffset");
        auto* form = new QFormLayout(sheet);
        const TPair pair = movePair(sheet, form, "rbtOffsetMove", "rbtOffsetCopy");
        BindMoveCopy(*pair.Move, *pair.Copy, nullptr, nullptr);
        // The distance starts at 1 and uses the unsigned decimal filter. The side comes from the
        // separate Flip button.
        QLineEdit* dist = NumberEdit(sheet, "txtOffsetDist", "1", &DecimalKeyFilter);
        form->addRow(QStringLiteral("Distance"), dist);
        // Feeds the running command: complete numbers only.
        connect(dist, &QLineEdit::textEdited, this, [](const QString& text) {
            const std::string value = QStringToAnsi(text);
            if (IsCompleteNumber(value))
                GuardedCall([&] { OffsetDistanceChanged(value); });
        });
        QPushButton* flip = Button(sheet, "sbtFlipOffset", "Flip");
        connect(flip, &QPushButton::clicked, this, [] { GuardedCall([] { OffsetSideFlipped(); }); });
        form->addRow(flip);
        // Unlike the other transform pages, OK here also hides the window right after sending
        // Accept.
        QPushButton* ok = Button(sheet, "sbtOffsetOk", "OK");
        connect(ok, &QPushButton::clicked, this, [this] {
            GuardedCall([this] {
                SendUserEvent(TCADUserEvent::Accept);
                RequestHide();
            });
        });
        form->addRow(ok);
        AddPage("tabOffset", sheet, copyOnShow(pair.Copy));
    }
    {
        auto* sheet = Make<QWidget>(nullptr, "sheetExplode");
        auto* layout = new QVBoxLayout(sheet);
        // The explode page holds only a word-wrapped, initially empty info label and registers no
        // on-show callback.
        auto* info = Make<QLabel>(sheet, "stxInfoEsplode", QString());
        info->setWordWrap(true);
        layout->addWidget(info);
        AddPage("tabExplode", sheet, nullptr);
    }
}

// --- Statistics, delete small, change layer ----------------------------------------------

void TfrmToolWin::BuildEditPages()
{
    {
        // The group starts empty; ShowStatistics places a tree inside it on every run.
        auto* sheet = Make<QWidget>(nullptr, "sheetInfoDb");
        auto* layout = new QVBoxLayout(sheet);
        auto* group = Make<QGroupBox>(sheet, "grpInfoEnt", QStringLiteral("Drawing"));
        layout->addWidget(group);
        AddPage("tabInfoDb", sheet, nullptr);
    }
    {
        auto* sheet = Make<QWidget>(nullptr, "sheetDelSmall");
        auto* form = new QFormLayout(sheet);
        auto* image = Make<QLabel>(sheet, "Image5", QStringLiteral("\u25a1 < size"));
        form->addRow(image);
        // The size threshold starts at 0.025 and accepts unsigned decimals.
        QLineEdit* size = NumberEdit(sheet, "txtSmallX", "0.025", &DecimalKeyFilter);
        form->addRow(QStringLiteral("Size"), size);
        auto* report = Make<QLabel>(sheet, "stxReportSmall", QString());
        // One routine serves both buttons: false only finds and reports, true deletes. The report
        // label shows the text returned by IdentDelSmallEnt, or is cleared when the size does not
        // parse or no callback is set.
        const auto run = [this, size, report](bool del) {
            const std::optional<double> value = ParseDecimal(QStringToAnsi(size->text()));
            // A size that is no number finds nothing to report.
            if (!value || !IdentDelSmallEnt) {
                report->clear();
                return;
            }
            report->setText(AnsiToQString(IdentDelSmallEnt(del, *value)));
        };
        QPushButton* find = Button(sheet, "sbtIdentSmallEnt", "Find");
        QPushButton* remove = Button(sheet, "sbtDelSmall", "Delete");
        // run is captured by value, so each button keeps its own copy of the size and report
        // pointers after this block ends.
        connect(find, &QPushButton::clicked, this, [run] { GuardedCall([&] { run(false); }); });
        connect(remove, &QPushButton::clicked, this, [run] { GuardedCall([&] { run(true); }); });
        auto* row = new QHBoxLayout;
        row->addWidget(find);
        row->addWidget(remove);
        form->addRow(row);
        form->addRow(report);
        AddPage("tabDelSmall", sheet, nullptr);
    }
    {
        auto* sheet = Make<QWidget>(nullptr, "sheetChangeLayer");
        auto* form = new QFormLayout(sheet);
        auto* move = Make<QRadioButton>(sheet, "rbtCLMove", QStringLiteral("Move"));
        auto* copy = Make<QRadioButton>(sheet, "rbtCLCopy", QStringLiteral("Copy"));
        // Move is the default here, unlike the transform pages, which start in copy mode.
        move->setChecked(true);
        auto* row = new QHBoxLayout;
        row->addWidget(move);
        row->addWidget(copy);
        form->addRow(row);
        // The target combo starts empty; FillLayerList fills it by its name "cboLayerTo".
        form->addRow(QStringLiteral("Layer"), Make<QComboBox>(sheet, "cboLayerTo"));
        QPushButton* pick = Button(sheet, "sbtCLSel", "Pick");
        QPushButton* window = Button(sheet, "sbtCLWSel", "Window");
        QPushButton* ok = Button(sheet, "sbtCLOK", "OK");
        // Pick and Window both call ChangeLayerSelect, differing only in the window flag; the move
        // flag is read at click time. Without the callback the buttons do nothing.
        const auto select = [this, move](bool byWindow) {
            if (ChangeLayerSelect)
                GuardedCall([&] { ChangeLayerSelect(byWindow, move->isChecked()); });
        };
        connect(pick, &QPushButton::clicked, this, [select] { select(false); });
        connect(window, &QPushButton::clicked, this, [select] { select(true); });
        // Order: Accept goes to the running command first, then the window hides, then
        // ChangeLayerDone runs if set.
        connect(ok, &QPushButton::clicked, this, [this] {
            GuardedCall([this] {
                SendUserEvent(TCADUserEvent::Accept);
                RequestHide();
                if (ChangeLayerDone)
                    ChangeLayerDone();
            });
        });
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(pick);
        buttons->addWidget(window);
        buttons->addWidget(ok);
        form->addRow(buttons);
        form->addRow(Make<QLabel>(sheet, "lblMCLayer", QString()));
        AddPage("tabChangeLayer", sheet, nullptr);
    }
}

void TfrmToolWin::FillLayerList(const std::vector<std::string>& names, int current)
{
    // Needs BuildEditPages to have run, since the combo lookup is not checked. Items are numbered
    // from 0 in list order: names {"A","B"} with current 1 give "0 - A" and "1 - B", with the
    // second selected.
    auto* combo = findChild<QComboBox*>(QStringLiteral("cboLayerTo"));
    combo->clear();
    for (size_t i = 0; i < names.size(); ++i)
        combo->addItem(QStringLiteral("%1 - %2").arg(i).arg(AnsiToQString(names[i])));
    combo->setCurrentIndex(current);
}

void TfrmToolWin::ShowStatistics(const TDrawingStatistics& stats)
{
    auto* group = findChild<QGroupBox*>(QStringLiteral("grpInfoEnt"));
    // The tree of an earlier run goes: one tree at a time.
    delete m_InfoTree;
    // On the first call m_InfoTree is still null and the delete does nothing. After that, each
    // call replaces the tree instead of adding a second one.
    m_InfoTree = new QTreeWidget(group);
    m_InfoTree->setObjectName(QStringLiteral("InfoTree"));
    m_InfoTree->setHeaderHidden(true);
    // The group has no layout, so the tree is placed by hand: 8 pixels in, 16 down, and 16
    // narrower and 24 shorter than the group, clamped at 0. A 200 by 150 group gives a tree of 184
    // by 126 at (8,16).
    m_InfoTree->setGeometry(8, 16, std::max(0, group->width() - 16), std::max(0, group->height() - 24));
    const auto text = [](std::string_view key) { return AnsiToQString(LangText(key)); };
    auto* root = new QTreeWidgetItem(m_InfoTree, {text(LangKeys::String::StatsRoot)});
    auto* bounds = new QTreeWidgetItem(root, {text(LangKeys::String::StatsBounds)});
    // The two bounds lines append the formatted coordinates to the language text, with ", Y:"
    // between the X and Y values.
    new QTreeWidgetItem(bounds, {AnsiToQString(LangText(LangKeys::String::StatsLowerLeft) + FormatCoord(stats.Left) +
                                               ", Y:" + FormatCoord(stats.Bottom))});
    new QTreeWidgetItem(bounds, {AnsiToQString(LangText(LangKeys::String::StatsUpperRight) +
                                               FormatCoord(stats.Right) + ", Y:" + FormatCoord(stats.Top))});
    // Adds one child of the root showing the language text, a space and the count.
    const auto counter = [&](std::string_view key, int32_t count) {
        new QTreeWidgetItem(root, {text(key) + QStringLiteral(" %1").arg(count)});
    };
    // The seven basic counts always appear, even when zero. Blocks, texts and hidden entities
    // appear only when above zero.
    counter(LangKeys::String::StatsPoints, stats.Points);
    counter(LangKeys::String::StatsLines, stats.Lines);
    counter(LangKeys::String::StatsRectangles, stats.Rectangles);
    counter(LangKeys::String::StatsArcs, stats.Arcs);
    counter(LangKeys::String::StatsEllipses, stats.Ellipses);
    counter(LangKeys::String::StatsPolylines, stats.Polylines);
    counter(LangKeys::String::StatsSplines, stats.Splines);
    if (stats.Blocks > 0)
        counter(LangKeys::String::StatsBlocks, stats.Blocks);
    if (stats.Texts > 0)
        counter(LangKeys::String::StatsTexts, stats.Texts);
    if (stats.Hidden > 0)
        counter(LangKeys::String::StatsHidden, stats.Hidden);
    // The total is a heading with the number as its own child item, not a single "text count" line
    // like the others.
    auto* total = new QTreeWidgetItem(root, {text(LangKeys::String::StatsPointsTotal)});
    new QTreeWidgetItem(total, {QString::number(stats.PointsTotal)});
    m_InfoTree->expandAll();
    m_InfoTree->show();
}

// --- Text pages -------------------------------------------------------------------------

void TfrmToolWin::BindTextValue(QLineEdit& edit, void (TTesto2Container::*set)(double), bool trueType)
{
    // set is a TTesto2Container setter called on m_TextConverter. trueType chooses which
    // conversion callback reruns afterwards.
    connect(&edit, &QLineEdit::textEdited, this, [this, set, trueType](const QString& text) {
        // It feeds the running placement: complete numbers only, silently.
        const std::string value = QStringToAnsi(text);
        if (!IsCompleteNumber(value))
            return;
        // A complete number can still fail ParseDecimal; in that case the converter is left
        // unchanged and nothing reruns.
        const std::optional<double> number = ParseDecimal(value);
        if (!number)
            return;
        (m_TextConverter.get()->*set)(*number);
        // The callback is chosen and tested on every edit, so a callback assigned after this
        // binding is still used.
        const auto& convert = trueType ? MyTTFConvClick : MySLFConvClick;
        if (convert)
            GuardedCall(convert);
    });
}

void TfrmToolWin::sedApprFontChange(int value)
{
    // Reached from the spin box. Slider moved to 7: its valueChanged sets the spin box to 7, which
    // calls this method; the converter gets 7, and the slider is set again with its signals
    // blocked, so it does not call back into the spin box.
    m_TextConverter->SetCurveSteps(value);
    auto* slider = findChild<QSlider*>(QStringLiteral("trkBarTT"));
    const QSignalBlocker blocker(slider);
    slider->setValue(value);
    // Repaints the TrueType preview so it shows the new step count; the slider lookup above is not
    // checked and needs BuildTextPages to have run.
    if (auto* box = findChild<QWidget*>(QStringLiteral("PBoxTT")))
        box->update();
}

void TfrmToolWin::BuildTextPages(const std::string& programFolder)
{
    // The four value edits of a text page, each bound to the converter.
    const auto values = [this](QWidget* group, QFormLayout* form, const char* suffix, bool trueType) {
        const struct {
            const char* Prefix;
            const char* Label;
            const char* Text;
            TCharKeyFilter::TFilter Filter;
            void (TTesto2Container::*Set)(double);
        } fields[] = {
            {"txtAlt", "Height", "10", &DecimalKeyFilter, &TTesto2Container::SetTextHeight},
            {"txtHSpa", "Character spacing", "2", &DecimalKeyFilter, &TTesto2Container::SetCharSpacing},
            {"txtVSpa", "Line spacing", "2", &DecimalKeyFilter, &TTesto2Container::SetLineSpacing},
            {"txtRot", "Rotation", "0", &SignedDecimalKeyFilter, &TTesto2Container::SetRotation},
        };
        for (const auto& field : fields) {
            const std::string name = std::string(field.Prefix) + suffix;
            QLineEdit* edit = NumberEdit(group, name.c_str(), field.Text, field.Filter);
            form->addRow(QString::fromLatin1(field.Label), edit);
            BindTextValue(*edit, field.Set, trueType);
        }
    };
    // OK reruns the page's conversion and leaves the window open; Cancel only hides the window.
    const auto okCancel = [this](QWidget* sheet, QBoxLayout* layout, const char* okName, const char* cancelName,
                                 bool trueType) {
        QPushButton* ok = Button(sheet, okName, "OK");
        QPushButton* cancel = Button(sheet, cancelName, "Cancel");
        connect(ok, &QPushButton::clicked, this, [this, trueType] {
            const auto& convert = trueType ? MyTTFConvClick : MySLFConvClick;
            if (convert)
                GuardedCall(convert);
        });
        connect(cancel, &QPushButton::clicked, this, [this] { GuardedCall([this] { RequestHide(); }); });
        auto* row = new QHBoxLayout;
        row->addWidget(ok);
        row->addWidget(cancel);
        layout->addLayout(row);
    };

    {
        auto* sheet = Make<QWidget>(nullptr, "sheetTextTT");
        auto* layout = new QVBoxLayout(sheet);
        auto* a = Make<QGroupBox>(sheet, "grpTextTTa", QStringLiteral("Font"));
        auto* aLayout = new QGridLayout(a);
        QPushButton* fontButton = Button(a, "sbtTextTT", "Font...");
        auto* sample = Make<QLabel>(a, "lblTTChar", QStringLiteral("Abc"));
        // The preview reads the family and style fields on every paint, so updating them and
        // calling update() is enough to redraw.
        auto* preview = new TGlyphBox(
            [this](TCanvas2D& canvas, int w, int h) {
                TFontRequest font;
                font.Family = m_TTFamily;
                font.Bold = m_TTBold;
                font.Italic = m_TTItalic;
                m_TextConverter->PaintTrueTypeGlyph(canvas, w, h, font, 98);
            },
            a);
        preview->setObjectName(QStringLiteral("PBoxTT"));
        // The spin box and slider share the range 1 to 10 and both start at 4. These values are
        // set before the connections below exist, so the converter is given 4 directly.
        auto* steps = Make<QSpinBox>(a, "sedApprFont");
        steps->setRange(1, 10);
        steps->setValue(4);
        auto* slider = Make<QSlider>(a, "trkBarTT", Qt::Horizontal);
        slider->setRange(1, 10);
        slider->setValue(4);
        m_TextConverter->SetCurveSteps(4);
        aLayout->addWidget(fontButton, 0, 0);
        aLayout->addWidget(sample, 0, 1);
        aLayout->addWidget(preview, 1, 0, 1, 2);
        aLayout->addWidget(steps, 2, 0);
        aLayout->addWidget(slider, 2, 1);
        connect(steps, &QSpinBox::valueChanged, this, [this](int value) { sedApprFontChange(value); });
        // Only the slider drives the spin box directly; the spin box reaches the slider through
        // sedApprFontChange.
        connect(slider, &QSlider::valueChanged, steps, &QSpinBox::setValue);
        connect(fontButton, &QPushButton::clicked, this, [this, sample, preview] {
            GuardedCall([&] {
                // The dialog opens with the current family and style at 28 points. An empty result
                // means the dialog was cancelled, and every field stays as it was.
                TFontChoice current{m_TTFamily, 28, m_TTBold, m_TTItalic};
                const std::optional<TFontChoice> chosen = UserNotifier().AskFont(current);
                if (!chosen)
                    return;
                m_TTFamily = chosen->Name;
                m_TTBold = chosen->Bold;
                m_TTItalic = chosen->Italic;
                // The sample label uses the same 28 points as the dialog. The preview is repainted
                // and the TrueType conversion reruns with the new font.
                QFont font(AnsiToQString(m_TTFamily));
                font.setPointSize(28);
                font.setBold(m_TTBold);
                font.setItalic(m_TTItalic);
                sample->setFont(font);
                preview->update();
                if (MyTTFConvClick)
                    MyTTFConvClick();
            });
        });
        layout->addWidget(a);
        auto* b = Make<QGroupBox>(sheet, "grpTextTTb", QStringLiteral("Text"));
        auto* bForm = new QFormLayout(b);
        bForm->addRow(Make<QPlainTextEdit>(b, "TntMemoTT"));
        values(b, bForm, "TT", true);
        layout->addWidget(b);
        okCancel(sheet, layout, "sbtOkTT", "sbtCancelTT", true);
        AddPage("tabTextTT", sheet, nullptr);
    }
    {
        auto* sheet = Make<QWidget>(nullptr, "sheetTextSL");
        auto* layout = new QVBoxLayout(sheet);
        auto* a = Make<QGroupBox>(sheet, "grpTextSLa", QStringLiteral("Font"));
        auto* aLayout = new QVBoxLayout(a);
        auto* fonts = Make<QComboBox>(a, "cboTextSL");
        // The list is read from programFolder once, when the page is built. Fonts that could not
        // be read go into m_UnreadStrokeFonts and are reported when the page is first shown.
        const TStrokeFontList list = m_TextConverter->FillStrokeFontList(programFolder);
        FillStrokeFontPicker(*fonts, list.Names, list.Readable);
        // Combo index is the converter's index minus 1: converter font 3 selects combo row 2. A
        // converter index of 0 gives -1, which leaves the combo without a selection.
        fonts->setCurrentIndex(m_TextConverter->StrokeFontIndex() - 1);
        m_UnreadStrokeFonts = list.Errors;
        auto* preview = new TGlyphBox(
            [this](TCanvas2D& canvas, int, int) { m_TextConverter->PaintStrokeGlyph(canvas, 98); }, a);
        preview->setObjectName(QStringLiteral("pBoxSL"));
        aLayout->addWidget(fonts);
        aLayout->addWidget(preview);
        // This connection is made after the first selection, so building the page does not write
        // an index back to the converter. The preview repaints even for index -1.
        connect(fonts, &QComboBox::currentIndexChanged, this, [this, preview](int index) {
            // Font 0 is the built-in stroke font.
            if (index >= 0)
                m_TextConverter->SetStrokeFontIndex(index + 1);
            preview->update();
        });
        layout->addWidget(a);
        auto* b = Make<QGroupBox>(sheet, "grpTextSLb", QStringLiteral("Text"));
        auto* bForm = new QFormLayout(b);
        bForm->addRow(Make<QPlainTextEdit>(b, "MemoSL"));
        values(b, bForm, "SL", false);
        layout->addWidget(b);
        okCancel(sheet, layout, "sbtOkSL", "sbtCancelSL", false);
        // Showing the SL page reports unread fonts through ReportUnreadStrokeFonts.
        AddPage("tabTextSL", sheet, [this] { ReportUnreadStrokeFonts(); });
    }
}

void TfrmToolWin::ReportUnreadStrokeFonts()
{
    // With no errors, nothing is shown.
    if (m_UnreadStrokeFonts.empty())
        return;
    // The heading is followed by one CRLF-separated line per unread font.
    std::string text = LangText(LangKeys::String::StrokeFontsUnread);
    for (const std::string& line : m_UnreadStrokeFonts)
        text += "\r\n" + line;
    // The list is cleared before the message is shown, so later visits to the page stay silent.
    m_UnreadStrokeFonts.clear();
    UserNotifier().ShowMessage(EMessageKind::Warning, text, LangText(LangKeys::String::ErrorCaption));
}

// --- Points along a chain -----------------------------------------------------------------

void TfrmToolWin::PointsAlong(bool addToDrawing)
{
    // A preview passes no document; only the final run passes m_Document together with the add
    // flag.
    GlobalChainList().PointsAlongChains(addToDrawing, addToDrawing ? m_Document : nullptr);
}

void TfrmToolWin::BuildPointsAlongPage()
{
    auto* sheet = Make<QWidget>(nullptr, "sheetPtAlong");
    auto* form = new QFormLayout(sheet);
    QPushButton* pick = Button(sheet, "sbtPtAlongChain", "Pick a chain");
    form->addRow(pick);
    // The count starts at 3 and accepts digits only; length and distance below are read-only
    // outputs.
    QLineEdit* count = NumberEdit(sheet, "txtNumPtAlong", "3", &DigitKeyFilter);
    form->addRow(QStringLiteral("Points"), count);
    auto* length = Make<QLineEdit>(sheet, "txtLength");
    auto* between = Make<QLineEdit>(sheet, "txtBtPoints");
    length->setReadOnly(true);
    between->setReadOnly(true);
    form->addRow(QStringLiteral("Length"), length);
    form->addRow(QStringLiteral("Distance"), between);
    auto* points = Make<QCheckBox>(sheet, "chkAlPoints", QStringLiteral("Points"));
    auto* holes = Make<QCheckBox>(sheet, "chkAlHoles", QStringLiteral("Holes"));
    // Holes start checked and points unchecked, so the hole radius row starts enabled.
    holes->setChecked(true);
    form->addRow(points, holes);
    auto* holeLabel = Make<QLabel>(sheet, "lblAlHoleDia", QStringLiteral("Hole radius"));
    QLineEdit* hole = NumberEdit(sheet, "txtHoleDia", "1", &DecimalKeyFilter);
    form->addRow(holeLabel, hole);
    QPushButton* ok = Button(sheet, "sbtPtAlongOk", "OK");
    QPushButton* cancel = Button(sheet, "sbtPtAlongCan", "Cancel");
    auto* row = new QHBoxLayout;
    row->addWidget(ok);
    row->addWidget(cancel);
    form->addRow(row);

    // Preview once both fields hold something.
    const auto preview = [this, count, hole] {
        if (!count->text().isEmpty() && !hole->text().isEmpty())
            GuardedCall([this] { PointsAlong(false); });
    };
    // textChanged fires for code-set text too. A count above MaxGeneratedPoints is replaced with
    // the cap; that setText runs this handler again, which passes the check and previews, so the
    // early return avoids previewing twice.
    connect(count, &QLineEdit::textChanged, this, [count, preview](const QString& text) {
        // The count is capped: a larger one becomes the cap.
        if (const std::optional<int32_t> n = ParseInteger(QStringToAnsi(text)); n && *n > MaxGeneratedPoints) {
            count->setText(QString::number(MaxGeneratedPoints));
            return; // the new text previews
        }
        preview();
    });
    connect(hole, &QLineEdit::textChanged, this, preview);
    connect(points, &QCheckBox::clicked, this, preview);
    // Previews first, then enables or disables the radius edit and its label together according to
    // the Holes box.
    connect(holes, &QCheckBox::clicked, this, [holes, hole, holeLabel, preview] {
        preview();
        hole->setEnabled(holes->isChecked());
        holeLabel->setEnabled(holes->isChecked());
    });
    connect(pick, &QPushButton::clicked, this, [this] {
        GuardedCall([this] {
            // The parameter targets GlobalChainList and chain elements of type TChainInCatena. The
            // selection handler is set only when OnSelectedObj exists and forwards only the picked
            // object.
            auto param = std::make_unique<TQV_50SelectObjectsParam>(5, kPickForPointsAlong, &GlobalChainList(),
                                                                    StateClassOf<TChainInCatena>());
            if (OnSelectedObj)
                param->OnSelected = [this](TQV_50SelectObjectsParam&, TObject2D* selected, bool, int32_t) {
                    OnSelectedObj(selected);
                };
            // The parameter is moved into StartOperation, so this lambda keeps no pointer to it.
            m_Prg.StartOperation(StateClassOf<TQV_50Seleziona1Ogg>(), std::move(param));
        });
    });
    connect(ok, &QPushButton::clicked, this, [this] {
        GuardedCall([this] {
            // Adds the points to m_Document, then hides the window.
            PointsAlong(true);
            RequestHide();
        });
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        GuardedCall([this] {
            // Cancel clears the picked chains before hiding, so the next visit starts with no
            // chain.
            GlobalChainList().ClearChains();
            RequestHide();
        });
    });
    AddPage("tabPtAlong", sheet, nullptr);
}
