/*
 * Builds the vectorize page's four groups of controls on a tool-window sheet and passes the user's
 * actions to a TBmp2Vector that exists only between Start and Free. Every action that reaches the
 * vectoriser first copies all control values into its Settings through ReadSettings. Each colour
 * threshold is held twice, in a slider and a spin box, and signal blockers keep the pair equal
 * without a second redraw. Most handlers run inside GuardedCall and return early while no
 * vectoriser exists. Preview enables Done only when Vectorize reports a trace, and Done adds the
 * result to the drawing and hides the tool window.
 */
#include "app/toolwin/VectorizePage.h"

#include "cad/program/EventGuard.h"
#include "cad/ui/AnsiText.h"
#include "cad/ui/CharKeyFilter.h"
#include "cad/ui/PlacedWidget.h"
#include "core/model/ControlEvents.h"
#include "core/model/QV_01Cmp2D.h"
#include "core/model/WorkMonitor.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "core/settings/NumberText.h"
#include "io/trace/Bmp2Vector.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

namespace {

// Places a widget and takes its caption from the language table under the same name. Group boxes
// get a title and other widgets get text; the choice is made at compile time because QGroupBox has
// no setText.
template <typename T>
T* Captioned(QWidget* parent, std::string_view name, int x, int y, int w, int h)
{
    T* widget = PlaceWidget<T>(parent, name, x, y, w, h);
    const QString text = AnsiToQString(LangToolWinCaption(name));
    if constexpr (std::is_same_v<T, QGroupBox>)
        widget->setTitle(text);
    else
        widget->setText(text);
    return widget;
}

// The range is set before the value because QSpinBox starts with the range 0 to 99. Setting 128
// first would clamp it to 99.
QSpinBox* MakeSpin(QWidget* parent, std::string_view name, int x, int y, int low, int high, int value)
{
    auto* spin = PlaceWidget<QSpinBox>(parent, name, x, y, 56, 21);
    spin->setRange(low, high);
    spin->setValue(value);
    return spin;
}

// Untick "View Original" on a press of a slider, redraw on its release.
class TSliderMouse final : public QObject {
public:
    TSliderMouse(QObject* parent, std::function<void()> down, std::function<void()> up)
        : QObject(parent), m_Down(std::move(down)), m_Up(std::move(up))
    {
    }

protected:
    // Returns false so the slider still receives the press and the release and dragging keeps
    // working. The filter only watches these events.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            GuardedCall(m_Down);
        else if (event->type() == QEvent::MouseButtonRelease)
            GuardedCall(m_Up);
        return false;
    }

private:
    std::function<void()> m_Down;
    std::function<void()> m_Up;
};

// Parallel tables indexed by colour: 0 is red, 1 is green, 2 is blue, matching m_Sliders, m_Spins
// and the RedThreshold, GreenThreshold and BlueThreshold order in ReadSettings.
constexpr const char* SliderNames[3] = {"tbrRosso", "tbrVerde", "tbrBlu"};
constexpr const char* SpinNames[3] = {"sedRosso", "sedVerde", "sedBlu"};
constexpr std::string_view ColourLabels[3] = {LangKeys::frmToolWin::lblVecRed, LangKeys::frmToolWin::lblVecGreen,
                                              LangKeys::frmToolWin::lblVecBlue};
// The starting value of both the slider and the spin box of each channel.
constexpr int Defaults[3] = {128, 127, 126};

// The tracer draws outlines only: ticked centre-line tracing says so above
// the report.
QString CenterlineNote()
{
    return AnsiToQString(LangText(LangKeys::String::CenterlineNotDone));
}

} // namespace

// The groups are built top to bottom. The handlers refer to controls of later groups (m_Report,
// m_Done) but fire only on user action, after all four groups exist.
TVectorizePage::TVectorizePage(QWidget& sheet, TQV_01Cmp2D& document) : QObject(&sheet), m_Document(document)
{
    BuildThresholdGroup(sheet);
    BuildSpotsGroup(sheet);
    BuildTraceGroup(sheet);
    BuildReportGroup(sheet);
}

TVectorizePage::~TVectorizePage() = default;

void TVectorizePage::BuildThresholdGroup(QWidget& sheet)
{
    auto* group = Captioned<QGroupBox>(&sheet, LangKeys::frmToolWin::grpVec1, 8, 8, 416, 112);
    const char* pictures[4] = {"imgRed", "imgVerde", "imgBlu", "imgNero"};
    const char* colours[4] = {"#ff0000", "#00a000", "#0000ff", "#000000"};
    for (int n = 0; n < 4; ++n) {
        auto* picture = PlaceWidget<QLabel>(group, pictures[n], 8, 20 + 22 * n, 14, 14);
        picture->setStyleSheet(QStringLiteral("background:%1").arg(QLatin1String(colours[n])));
    }
    m_ViewOriginal = Captioned<QCheckBox>(group, LangKeys::frmToolWin::chkViewOriginal, 28, 86, 200, 17);
    // Connected to clicked, which user clicks emit and setChecked does not. The programmatic
    // unticks in Start, SpinChanged and the slider press therefore never reach this handler.
    QObject::connect(m_ViewOriginal, &QCheckBox::clicked, this, [this] {
        GuardedCall([this] {
            if (!ControlEventsEnabled() || !m_Vectorizer)
                return;
            m_Vectorizer->Settings.ShowSource = m_ViewOriginal->isChecked();
            Redraw();
        });
    });
    for (int c = 0; c < 3; ++c) {
        auto* label = Captioned<QLabel>(group, ColourLabels[c], 28, 20 + 22 * c, 50, 14);
        (void)label;
        // Row c sits 22 pixels lower than row c-1. Blue (c = 2), for example, has its label at y
        // 64 and its slider at y 62.
        m_Sliders[c] = PlaceWidget<QSlider>(group, SliderNames[c], 80, 18 + 22 * c, 260, 20);
        m_Sliders[c]->setOrientation(Qt::Horizontal);
        m_Sliders[c]->setRange(0, 255);
        // Both values are set before the connects below, so construction calls neither SliderMoved
        // nor SpinChanged.
        m_Sliders[c]->setValue(Defaults[c]);
        m_Spins[c] = MakeSpin(group, SpinNames[c], 348, 18 + 22 * c, 0, 255, Defaults[c]);
        QObject::connect(m_Sliders[c], &QSlider::valueChanged, this,
                         [this, c](int value) { GuardedCall([this, c, value] { SliderMoved(c, value); }); });
        QObject::connect(m_Spins[c], &QSpinBox::valueChanged, this,
                         [this, c](int value) { GuardedCall([this, c, value] { SpinChanged(c, value); }); });
        // The slider is the filter's parent, so the filter is deleted with the slider.
        m_Sliders[c]->installEventFilter(new TSliderMouse(
            m_Sliders[c],
            [this] {
                // setChecked emits no clicked, so ShowSource is cleared here directly. The release
                // then redraws with it off.
                m_ViewOriginal->setChecked(false);
                if (m_Vectorizer)
                    m_Vectorizer->Settings.ShowSource = false;
            },
            [this] { Redraw(); }));
    }
}

void TVectorizePage::BuildSpotsGroup(QWidget& sheet)
{
    using namespace LangKeys::frmToolWin;
    auto* group = Captioned<QGroupBox>(&sheet, grpVec2, 8, 124, 416, 48);
    Captioned<QLabel>(group, lblSpotsNeri, 8, 22, 70, 14);
    // Spot sizes run from 1 to TBmp2Vector::MaxSpotsSize, both starting at 1.
    m_BlackSpots = MakeSpin(group, "sedSpotsNeri", 80, 18, 1, TBmp2Vector::MaxSpotsSize, 1);
    Captioned<QLabel>(group, lblSpotsBianchi, 144, 22, 70, 14);
    m_WhiteSpots = MakeSpin(group, "sedSpotsBianchi", 216, 18, 1, TBmp2Vector::MaxSpotsSize, 1);
    auto* remove = Captioned<QPushButton>(group, sbtVec2a, 284, 16, 60, 24);
    // Reads the settings first so the removal uses the current spot sizes. It then removes black
    // spots before white ones inside one busy section of the work monitor.
    QObject::connect(remove, &QPushButton::clicked, this, [this] {
        GuardedCall([this] {
            if (!m_Vectorizer)
                return;
            ReadSettings();
            TBusySection busy(WorkMonitor());
            m_Vectorizer->RemoveBlackSpots();
            m_Vectorizer->RemoveWhiteSpots();
        });
    });
    auto* undo = Captioned<QPushButton>(group, sbtVec2b, 348, 16, 60, 24);
    // The second button only calls Redraw, which rebuilds the preview from the current settings.
    QObject::connect(undo, &QPushButton::clicked, this, [this] { GuardedCall([this] { Redraw(); }); });
}

void TVectorizePage::BuildTraceGroup(QWidget& sheet)
{
    using namespace LangKeys::frmToolWin;
    auto* group = Captioned<QGroupBox>(&sheet, grpVec3, 8, 176, 416, 150);
    Captioned<QLabel>(group, lblErrorThreshold, 8, 22, 110, 14);
    // Four decimals allow the lower bound 0.0025. The range is set before the start value 0.1.
    m_ErrorThreshold = PlaceWidget<QDoubleSpinBox>(group, "sedError_threshold", 120, 18, 72, 21);
    m_ErrorThreshold->setDecimals(4);
    m_ErrorThreshold->setRange(0.0025, 100);
    m_ErrorThreshold->setSingleStep(0.5);
    m_ErrorThreshold->setValue(0.1);
    Captioned<QLabel>(group, lblFilterIterations, 8, 46, 110, 14);
    m_FilterIterations = MakeSpin(group, "sedFilter_iterations", 120, 42, 0, 5, 1);
    Captioned<QLabel>(group, lblCornerThreshold, 8, 70, 110, 14);
    m_CornerThreshold = MakeSpin(group, "sedCorner_threshold", 120, 66, 0, 180, 90);
    m_Centerline = Captioned<QCheckBox>(group, chkCenterline, 8, 94, 120, 17);
    m_Centerline->setToolTip(CenterlineNote());
    // toggled also fires on programmatic changes, so the report gains or drops the centre-line
    // note as soon as the box changes.
    QObject::connect(m_Centerline, &QCheckBox::toggled, this, [this] { GuardedCall([this] { ShowReport(); }); });
    Captioned<QLabel>(group, lblVecRemove, 8, 122, 110, 14);
    m_VecRemove = PlaceWidget<QLineEdit>(group, "txtVecRemove", 120, 118, 72, 21);
    m_VecRemove->setText(QStringLiteral("0.1"));
    // The key filter limits typing to decimal characters. ReadSettings passes the text on as a
    // string, without parsing it.
    TCharKeyFilter::Install(*m_VecRemove, DecimalKeyFilter);

    m_VecFilter = Captioned<QCheckBox>(group, chkVecFilter, 210, 18, 150, 17);
    QObject::connect(m_VecFilter, &QCheckBox::toggled, this, [this](bool on) { FilterClicked(on); });
    const std::string_view labels[3] = {lblVecFilterTol, lblVecFilterMin, lblVecFilterMax};
    const char* edits[3] = {"txtVecFilterTol", "txtVecFilterMin", "txtVecFilterMax"};
    const char* texts[3] = {"0.1", "1", "500"};
    for (int n = 0; n < 3; ++n) {
        m_FilterLabels[n] = Captioned<QLabel>(group, labels[n], 210, 46 + 24 * n, 80, 14);
        m_FilterEdits[n] = PlaceWidget<QLineEdit>(group, edits[n], 296, 42 + 24 * n, 64, 21);
        m_FilterEdits[n]->setText(QString::fromLatin1(texts[n]));
        TCharKeyFilter::Install(*m_FilterEdits[n], DecimalKeyFilter);
    }
    // setChecked is never called on m_VecFilter and toggled is not emitted at construction. This
    // call therefore gives the unticked box its disabled edits and labels.
    FilterClicked(false);
    auto* preview = Captioned<QPushButton>(group, sbtPreviewVect, 210, 118, 90, 24);
    QObject::connect(preview, &QPushButton::clicked, this, [this] { GuardedCall([this] { Preview(); }); });
    m_OnLayer = Captioned<QPushButton>(group, sbtVecOnLayer, 306, 118, 102, 24);
    QObject::connect(m_OnLayer, &QPushButton::clicked, this, [this] { GuardedCall([this] { ChooseLayer(); }); });
}

void TVectorizePage::BuildReportGroup(QWidget& sheet)
{
    using namespace LangKeys::frmToolWin;
    auto* group = Captioned<QGroupBox>(&sheet, grpVec4, 8, 330, 416, 86);
    m_Report = PlaceWidget<QPlainTextEdit>(group, "memVecReport", 8, 18, 400, 60);
    m_Report->setReadOnly(true);
    // Done and Cancel sit on the sheet itself, below the report group.
    m_Done = Captioned<QPushButton>(&sheet, sbtVectDone, 264, 422, 76, 25);
    // Stays disabled until a Preview traces something.
    m_Done->setEnabled(false);
    QObject::connect(m_Done, &QPushButton::clicked, this, [this] { GuardedCall([this] { Done(); }); });
    auto* cancel = Captioned<QPushButton>(&sheet, sbtVectCancel, 348, 422, 76, 25);
    QObject::connect(cancel, &QPushButton::clicked, this, [this] {
        GuardedCall([this] {
            if (HideToolWin)
                HideToolWin();
        });
    });
}

void TVectorizePage::Start(TBitmap2D& bitmap, const QImage& source)
{
    // Assigning the unique_ptr destroys any vectoriser left from an earlier Start.
    m_Vectorizer = std::make_unique<TBmp2Vector>(m_Document, bitmap, source);
    // An empty ProgramFolder leaves the vectoriser's own folder.
    if (!ProgramFolder.empty())
        m_Vectorizer->ProgramFolder = ProgramFolder;
    // The lambda reads OnShowPreview at call time, so the page's hook may be assigned or changed
    // after Start.
    m_Vectorizer->OnShowPreview = [this](TContainer2D* preview) {
        if (OnShowPreview)
            OnShowPreview(preview);
    };
    // Emits no clicked, so resetting the box causes no redraw.
    m_ViewOriginal->setChecked(false);
    m_Done->setEnabled(false);
    ShowReport();
    // The separator differs from ChooseLayer's: with layer 3 the caption reads caption + " 3"
    // after Start and caption + "3" after the layer dialog.
    ShowLayerCaption(" ");
}

void TVectorizePage::Free()
{
    // Clears the preview only when a vectoriser existed. A second Free finds m_Vectorizer null and
    // does nothing.
    if (m_Vectorizer && OnShowPreview)
        OnShowPreview(nullptr);
    m_Vectorizer.reset();
}

void TVectorizePage::ReadSettings()
{
    if (!m_Vectorizer)
        return;
    // The thresholds come from the spin boxes, which SliderMoved keeps equal to the sliders. The
    // edits' texts are passed unparsed.
    TVectorizeSettings& s = m_Vectorizer->Settings;
    s.RedThreshold = m_Spins[0]->value();
    s.GreenThreshold = m_Spins[1]->value();
    s.BlueThreshold = m_Spins[2]->value();
    s.ErrorThreshold = m_ErrorThreshold->value();
    s.FilterIterations = m_FilterIterations->value();
    s.CornerThreshold = m_CornerThreshold->value();
    s.Centerline = m_Centerline->isChecked();
    s.VecRemove = QStringToAnsi(m_VecRemove->text());
    s.BlackSpotsSize = m_BlackSpots->value();
    s.WhiteSpotsSize = m_WhiteSpots->value();
    s.VecFilter = m_VecFilter->isChecked();
    s.VecFilterTol = QStringToAnsi(m_FilterEdits[0]->text());
    s.VecFilterMin = QStringToAnsi(m_FilterEdits[1]->text());
    s.VecFilterMax = QStringToAnsi(m_FilterEdits[2]->text());
    s.ShowSource = m_ViewOriginal->isChecked();
}

void TVectorizePage::ShowReport()
{
    // The note comes first, then the vectoriser's lines, joined by newlines. With no vectoriser
    // and the box unticked the memo is emptied.
    QStringList lines;
    if (m_Centerline->isChecked())
        lines << CenterlineNote();
    if (m_Vectorizer)
        for (const std::string& line : m_Vectorizer->Report)
            lines << AnsiToQString(line);
    m_Report->setPlainText(lines.join(QLatin1Char('\n')));
}

void TVectorizePage::Redraw()
{
    if (!m_Vectorizer)
        return;
    ReadSettings();
    m_Vectorizer->UpdatePreview(false);
}

void TVectorizePage::SliderMoved(int colour, int value)
{
    {
        // Blocks the spin box's valueChanged so SpinChanged does not run. That avoids a second
        // redraw and leaves View Original as it is.
        const QSignalBlocker blocker(m_Spins[colour]);
        m_Spins[colour]->setValue(value);
    }
    // A drag redraws on release; a key or a click on the groove at once.
    if (!m_Sliders[colour]->isSliderDown())
        Redraw();
}

void TVectorizePage::SpinChanged(int colour, int value)
{
    {
        // Blocks the slider's valueChanged so SliderMoved does not redraw again. The single redraw
        // comes below, after View Original is unticked.
        const QSignalBlocker blocker(m_Sliders[colour]);
        m_Sliders[colour]->setValue(value);
    }
    m_ViewOriginal->setChecked(false);
    Redraw();
}

void TVectorizePage::FilterClicked(bool on)
{
    for (int n = 0; n < 3; ++n) {
        m_FilterEdits[n]->setEnabled(on);
        m_FilterLabels[n]->setEnabled(on);
    }
}

// Only the trace runs inside the busy section; the report and Done are updated afterwards. A
// failed Preview disables Done again.
void TVectorizePage::Preview()
{
    if (!m_Vectorizer)
        return;
    ReadSettings();
    bool traced = false;
    {
        TBusySection busy(WorkMonitor());
        traced = m_Vectorizer->Vectorize();
    }
    ShowReport();
    m_Done->setEnabled(traced);
}

void TVectorizePage::Done()
{
    if (!m_Vectorizer)
        return;
    // The settings are read again because the controls may have changed since Preview.
    ReadSettings();
    m_Vectorizer->AddToDrawing();
    ShowReport();
    if (HideToolWin)
        HideToolWin();
}

void TVectorizePage::ChooseLayer()
{
    // After the modal dialog the caption is refreshed from the document's CurrentLayer, whether or
    // not a dialog hook is set.
    if (RunLayerDialog)
        RunLayerDialog();
    ShowLayerCaption("");
}

void TVectorizePage::ShowLayerCaption(const char* separator)
{
    m_OnLayer->setText(AnsiToQString(LangToolWinCaption(LangKeys::frmToolWin::sbtVecOnLayer)) +
                       QLatin1String(separator) + QString::number(m_Document.CurrentLayer()));
}
