/*
 * Runs a fixed-size tool window that drives a GRBL machine over a serial transport. BuildControls
 * places every widget at absolute coordinates, and WireControls routes clicks, transport bytes and
 * the poll timer through GuardedCall into handlers that act on the link (TGRBLCnc) and its macro
 * controls (TGRBLCont); CreateLink builds the two together and ReleaseLink frees them together.
 * The port button opens the transport and connects the link; a timer then polls the link and
 * copies state and axis text into the status labels, while link callbacks refresh which controls
 * are enabled. Hiding the window closes the port and frees the link at once, or, while a run or a
 * connect is still busy, sets m_ReleasePending so that the call, once it returns, frees the link.
 */
#include "nc/ui/frmGRBL.h"

#include "cad/program/EventGuard.h"
#include "cad/ui/AnsiText.h"
#include "cad/ui/FormTranslate.h"
#include "core/settings/AppConfig.h"
#include "core/settings/Language.h"
#include "nc/grbl/GRBLClock.h"
#include "nc/grbl/GRBLCnc.h"
#include "nc/grbl/LastProgram.h"
#include "nc/grbl/MachineMarker.h"
#include "nc/grbl/SerialPortTransport.h"
#include "nc/ui/GRBLCont.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>

#include <cmath>

namespace {

// Both helpers convert the language text with AnsiToQString; captions come from the GRBL caption
// lookup and other texts from the frmGRBL section.
QString GRBLCaption(std::string_view name) { return AnsiToQString(LangGRBLCaption(name)); }
QString GRBLText(std::string_view key) { return AnsiToQString(ReadLangText("frmGRBL", key)); }

// The console memo as the link writes to it.
class TMemoConsole final : public TGrblConsole {
public:
    explicit TMemoConsole(QPlainTextEdit& memo) : m_Memo(memo) {}
    void AppendLine(const std::string& line) override { m_Memo.appendPlainText(AnsiToQString(line)); }
    // A QTextDocument always holds at least one block, so an empty memo would report 1 from
    // blockCount; this returns 0 instead.
    int LineCount() const override { return m_Memo.document()->isEmpty() ? 0 : m_Memo.blockCount(); }
    // The cursor selects from the start across count block boundaries and the selection is
    // removed, with repaints off meanwhile; for lines a, b, c and a count of 2, the memo keeps
    // only c.
    void DeleteFirstLines(int count) override
    {
        m_Memo.setUpdatesEnabled(false);
        QTextCursor cursor(m_Memo.document());
        cursor.movePosition(QTextCursor::Start);
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, count);
        cursor.removeSelectedText();
        m_Memo.setUpdatesEnabled(true);
    }

private:
    QPlainTextEdit& m_Memo;
};

// Each widget gets a name and an absolute geometry in its parent's coordinates; the window uses no
// layouts, so every later move depends on these numbers.
template <class W> W* Make(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    auto* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(x, y, w, h);
    return widget;
}

QPushButton* Button(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h = 25)
{
    auto* button = Make<QPushButton>(parent, name, x, y, w, h);
    button->setText(QString::fromLatin1(text));
    return button;
}

QGroupBox* Group(QWidget* parent, const char* name, const char* title, int x, int y, int w, int h)
{
    auto* group = Make<QGroupBox>(parent, name, x, y, w, h);
    group->setTitle(QString::fromLatin1(title));
    return group;
}

QLabel* Label(QWidget* parent, const char* name, const char* text, int x, int y, int w, int h = 17)
{
    auto* label = Make<QLabel>(parent, name, x, y, w, h);
    label->setText(QString::fromLatin1(text));
    return label;
}

// Runs a handler under the event guard.
template <class F> auto Guarded(F fn)
{
    // The returned lambda takes no arguments, so it can connect to signals such as clicked(bool),
    // with the argument dropped.
    return [fn = std::move(fn)] { GuardedCall(fn); };
}

} // namespace

// A null transport falls back to a TSerialPortTransport, and a null clock falls back to
// SystemGrblClock().
TfrmGRBL::TfrmGRBL(TAppConfig& config, std::unique_ptr<TGrblTransport> port, TGrblClock* clock, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_Config(config), m_UsbPort(port ? std::move(port) : std::make_unique<TSerialPortTransport>()),
      m_Clock(clock ? *clock : SystemGrblClock())
{
    setObjectName(QStringLiteral("frmGRBL"));
    setWindowTitle(QStringLiteral("GRBL"));
    // The order matters: the console wraps MemoGrbl, and WireControls needs every widget and
    // GrblTimer, all of which BuildControls creates.
    BuildControls();
    m_Console = std::make_unique<TMemoConsole>(*MemoGrbl);
    WireControls();
    // Cancelling the dialog yields an empty name, which sbtGRBLOpenClick ignores; names pass
    // through the local file-name encoding in both directions.
    AskProgramFileName = [this](const std::string& startFolder) {
        const QString name = QFileDialog::getOpenFileName(this, QString(), QFile::decodeName(startFolder.c_str()),
                                                          QStringLiteral("G-Code files (*)"));
        return QFile::encodeName(name).toStdString();
    };
    setFixedSize(FullWidth, FullHeight);
}

TfrmGRBL::~TfrmGRBL()
{
    // The timer is stopped and the transport callbacks are cleared before anything is freed, so no
    // tick or received byte reaches a link or a form being destroyed. m_Cont goes before m_Link
    // because it was built holding a reference to the link.
    GrblTimer->Stop();
    m_UsbPort->OnReceived = nullptr;
    m_UsbPort->OnFailed = nullptr;
    m_Cont.reset();
    m_Link.reset();
}

void TfrmGRBL::BuildControls()
{
    grpGRBLPort = Group(this, "grpGRBLPort", "Port", 8, 8, 148, 96);
    lblGRBLPort = Label(grpGRBLPort, "lblGRBLPort", "Port", 8, 20, 40);
    ComCombo1 = Make<QComboBox>(grpGRBLPort, "ComCombo1", 50, 18, 90, 22);
    ComCombo1->setEditable(true);
    lblGRBLBaud = Label(grpGRBLPort, "lblGRBLBaud", "Baud", 8, 46, 40);
    ComCombo2 = Make<QComboBox>(grpGRBLPort, "ComCombo2", 50, 44, 90, 22);
    for (const char* baud : {"9600", "19200", "38400", "57600", "115200", "230400", "250000"})
        ComCombo2->addItem(QString::fromLatin1(baud));
    // 115200 is preselected, and it is also the rate GRBLOpenCloseCom falls back to when the text
    // does not parse to a positive number.
    ComCombo2->setCurrentText(QStringLiteral("115200"));
    SpTBXButton2 = Button(grpGRBLPort, "SpTBXButton2", "...", 8, 68, 28, 22);
    sbtGRBLOpenPort = Button(grpGRBLPort, "sbtGRBLOpenPort", "Open", 40, 68, 100, 22);

    pgCtrlGrbl = Make<QTabWidget>(this, "pgCtrlGrbl", 166, 8, 310, 354);
    // The tab pages are created without a parent; addTab adopts them.
    tabGrblMachine = new QWidget;
    tabGrblMachine->setObjectName(QStringLiteral("tabGrblMachine"));
    tabGrblFile = new QWidget;
    tabGrblFile->setObjectName(QStringLiteral("tabGrblFile"));
    tabGrblMacros = new QWidget;
    tabGrblMacros->setObjectName(QStringLiteral("tabGrblMacros"));
    pgCtrlGrbl->addTab(tabGrblMachine, QStringLiteral("Machine Control"));
    pgCtrlGrbl->addTab(tabGrblFile, QStringLiteral("File"));
    pgCtrlGrbl->addTab(tabGrblMacros, QStringLiteral("Macros"));

    grpGRBLCommand = Group(tabGrblMachine, "grpGRBLCommand", "Commands", 4, 4, 296, 104);
    sbtGRBL_cSH = Button(grpGRBLCommand, "sbtGRBL_cSH", "$H", 8, 20, 66);
    sbtGRBL_cSX = Button(grpGRBLCommand, "sbtGRBL_cSX", "$X", 78, 20, 66);
    sbtGRBL_cSGC = Button(grpGRBLCommand, "sbtGRBL_cSGC", "$#", 148, 20, 66);
    sbtGRBL_cSG = Button(grpGRBLCommand, "sbtGRBL_cSG", "$G", 218, 20, 66);
    Edit_data = Make<QLineEdit>(grpGRBLCommand, "Edit_data", 8, 56, 276, 24);

    grpGRBLMdi = Group(tabGrblMachine, "grpGRBLMdi", "MDI", 4, 112, 296, 208);
    static const char* jogNames[6] = {"sbtGRBLMovXM", "sbtGRBLMovXP", "sbtGRBLMovYM",
                                      "sbtGRBLMovYP", "sbtGRBLMovZM", "sbtGRBLMovZP"};
    static const char* jogTexts[6] = {"X-", "X+", "Y-", "Y+", "Z-", "Z+"};
    static const int jogPlace[6][2] = {{8, 64}, {88, 64}, {48, 96}, {48, 32}, {136, 96}, {136, 32}};
    // The array index is the tag that WireControls passes to Jog, so the order X-, X+, Y-, Y+, Z-,
    // Z+ matters. The placements form a cross with Y+ above and Y- below, and a Z column at x 136
    // with Z+ on top.
    for (int tag = 0; tag < 6; ++tag)
        JogButtons[tag] = Button(grpGRBLMdi, jogNames[tag], jogTexts[tag], jogPlace[tag][0], jogPlace[tag][1], 40, 28);
    cboGRBLInc = Make<QComboBox>(grpGRBLMdi, "cboGRBLInc", 192, 64, 90, 24);
    cboGRBLInc->setEditable(true);
    for (const char* step : {"0.01", "0.1", "0.5", "1", "5", "10", "50", "100"})
        cboGRBLInc->addItem(QString::fromLatin1(step));
    cboGRBLInc->setCurrentText(QStringLiteral("1"));
    static const char* zeroNames[4] = {"sbtGRBLZeroX", "sbtGRBLZeroY", "sbtGRBLZeroZ", "sbtGRBLZeroAll"};
    static const char* zeroTexts[4] = {"X0", "Y0", "Z0", "XYZ0"};
    // The zero buttons sit in columns 70 px apart starting at x 8, so tag 3 (XYZ0) lands at x 218;
    // the tag is the value Zero receives.
    for (int tag = 0; tag < 4; ++tag)
        ZeroButtons[tag] = Button(grpGRBLMdi, zeroNames[tag], zeroTexts[tag], 8 + 70 * tag, 132, 66);

    grpGRBLFile = Group(tabGrblFile, "grpGRBLFile", "File", 4, 4, 296, 300);
    lblGrblTxFile = Label(grpGRBLFile, "lblGrblTxFile", "", 8, 20, 280);
    sbtGRBLLast = Button(grpGRBLFile, "sbtGRBLLast", "Last", 8, 44, 90);
    sbtGRBLOpen = Button(grpGRBLFile, "sbtGRBLOpen", "Open", 102, 44, 90);
    sbtGRBLSend = Button(grpGRBLFile, "sbtGRBLSend", "Send", 196, 44, 90);
    sbtGRBLSend->setEnabled(false);
    sbrGRBLPassN = Make<QSpinBox>(grpGRBLFile, "sbrGRBLPassN", 8, 80, 60, 24);
    sbrGRBLPassN->setRange(1, 99);
    sbrGRBLPassN->setValue(1);
    sbtGRLBPause = Button(grpGRBLFile, "sbtGRLBPause", "Pause", 8, 116, 116);
    sbtGRLBPause->setCheckable(true);
    sbtGRLBAbort = Button(grpGRBLFile, "sbtGRLBAbort", "Abort", 154, 116, 116);
    txtGRBLRowF = Make<QLineEdit>(grpGRBLFile, "txtGRBLRowF", 112, 152, 161, 22);
    txtGRBLRowF->setReadOnly(true);
    txtGRBLRowF->setText(QStringLiteral("0"));
    chkGRBLCheck = Make<QCheckBox>(grpGRBLFile, "chkGRBLCheck", 8, 188, 200, 20);
    chkGRBLCheck->setText(QStringLiteral("Check mode"));

    grpGRBLMacros = Group(tabGrblMacros, "grpGRBLMacros", "Macros", 4, 4, 296, 318);
    lblGRBLHMacros = Label(grpGRBLMacros, "lblGRBLHMacros", "", 8, 18, 280, 40);
    lblGRBLHMacros->setWordWrap(true);

    sbtGRBLReset = Button(this, "sbtGRBLReset", "Reset", 8, 109, 148);
    grpGRBLStatus = Group(this, "grpGRBLStatus", "Status", 8, 136, 148, 226);
    lblGrblStat = Label(grpGRBLStatus, "lblGrblStat", "Idle", 8, 20, 132, 24);
    lblGrblStat->setAlignment(Qt::AlignCenter);
    QLabel* axes[3] = {};
    static const char* axisNames[3] = {"lblGRBLX", "lblGRBLY", "lblGRBLZ"};
    // The axis readouts stack 32 px apart from y 52, which gives 52, 84 and 116 for X, Y and Z.
    for (int i = 0; i < 3; ++i) {
        axes[i] = Label(grpGRBLStatus, axisNames[i], "0.000", 8, 52 + 32 * i, 132, 26);
        axes[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        axes[i]->setStyleSheet(QStringLiteral("background-color: black; color: lime;"));
    }
    lblGRBLX = axes[0];
    lblGRBLY = axes[1];
    lblGRBLZ = axes[2];
    sbtGRBL_WPos = Button(grpGRBLStatus, "sbtGRBL_WPos", "WPos", 8, 152, 132);
    sbtGRBL_WPos->setCheckable(true);
    chkGRBLShowGPos = Make<QCheckBox>(grpGRBLStatus, "chkGRBLShowGPos", 8, 188, 132, 20);
    chkGRBLShowGPos->setText(QStringLiteral("Show position"));

    grpGRBLOutput = Group(this, "grpGRBLOutput", "Output", 8, 368, 465, 130);
    MemoGrbl = Make<QPlainTextEdit>(grpGRBLOutput, "MemoGrbl", 8, 18, 449, 84);
    MemoGrbl->setReadOnly(true);
    MemoGrbl->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    chkGRBLShowVOutput = Make<QCheckBox>(grpGRBLOutput, "chkGRBLShowVOutput", 8, 106, 200, 20);
    chkGRBLShowVOutput->setText(QStringLiteral("Show status"));

    // Both buttons are created at the origin; PlaceBottomButtons moves them to fit the current
    // layout's size.
    sbtGrblComp = Button(this, "sbtGrblComp", "Compact", 0, 0, 76);
    sbtGrblExit = Button(this, "sbtGrblExit", "Exit", 0, 0, 76);
    PlaceBottomButtons();

    // The timer comes from the clock; WireControls sets its OnTimeout later.
    GrblTimer = m_Clock.MakeTimer();
}

void TfrmGRBL::PlaceBottomButtons()
{
    const int w = m_CompactLayout ? CompactWidth : FullWidth;
    const int h = m_CompactLayout ? CompactHeight : FullHeight;
    // Both buttons sit 32 px above the bottom edge, Compact 160 px and Exit 80 px from the right
    // edge, which leaves a 4 px gap between the two 76 px buttons; the size used is the one
    // matching the current m_CompactLayout.
    sbtGrblComp->move(w - 160, h - 32);
    sbtGrblExit->move(w - 80, h - 32);
}

void TfrmGRBL::WireControls()
{
    // Bytes that arrive while no link exists are dropped.
    m_UsbPort->OnReceived = [this](std::string_view bytes) {
        if (m_Link)
            GuardedCall([&] { m_Link->ParseReply(bytes); });
    };
    // On a transport failure the link is told, or, with no link, the console shows the reason. The
    // port is then closed with closeOnly set, so a failure never reopens it.
    m_UsbPort->OnFailed = [this](const std::string& reason) {
        GuardedCall([&] {
            if (m_Link)
                m_Link->PortLost(reason);
            else
                m_Console->AppendLine(reason);
            GRBLOpenCloseCom(true);
        });
    };
    // Wraps a handler that needs the link: the handler runs under the guard only while m_Link
    // exists, so link-bound buttons do nothing between ReleaseLink and the next CreateLink.
    const auto link = [this](auto fn) {
        return [this, fn] {
            if (m_Link)
                GuardedCall([&] { fn(*m_Link); });
        };
    };
    connect(sbtGRBLOpenPort, &QPushButton::clicked, this, Guarded([this] { sbtGRBLOpenPortClick(); }));
    connect(SpTBXButton2, &QPushButton::clicked, this, Guarded([this] { ListPorts(); }));
    GrblTimer->OnTimeout = Guarded([this] { GrblTimerTimer(); });
    connect(sbtGRBLOpen, &QPushButton::clicked, this, Guarded([this] { sbtGRBLOpenClick(); }));
    connect(sbtGRBLLast, &QPushButton::clicked, this, Guarded([this] { sbtGRBLLastClick(); }));
    connect(sbtGRBLSend, &QPushButton::clicked, this, Guarded([this] { sbtGRBLSendClick(); }));
    connect(sbtGRLBPause, &QPushButton::clicked, this, Guarded([this] { sbtGRLBPauseClick(); }));
    connect(sbtGRLBAbort, &QPushButton::clicked, this, link([](TGRBLCnc& l) { l.RequestAbort(); }));
    connect(sbtGRBLReset, &QPushButton::clicked, this, link([](TGRBLCnc& l) { l.SoftReset(); }));
    connect(sbtGRBL_cSH, &QPushButton::clicked, this, link([](TGRBLCnc& l) { l.SendLine("$H"); }));
    connect(sbtGRBL_cSX, &QPushButton::clicked, this, link([](TGRBLCnc& l) { l.SendLine("$X"); }));
    connect(sbtGRBL_cSGC, &QPushButton::clicked, this, link([](TGRBLCnc& l) { l.SendLine("$#"); }));
    connect(sbtGRBL_cSG, &QPushButton::clicked, this, link([](TGRBLCnc& l) { l.SendLine("$G"); }));
    // tag is captured by value, so each button keeps its own index; the step text is read from
    // cboGRBLInc at click time, not when the buttons are wired.
    for (int tag = 0; tag < 6; ++tag)
        connect(JogButtons[tag], &QPushButton::clicked, this, link([this, tag](TGRBLCnc& l) {
                    l.Jog(tag, QStringToAnsi(cboGRBLInc->currentText()));
                }));
    for (int tag = 0; tag < 4; ++tag)
        connect(ZeroButtons[tag], &QPushButton::clicked, this, link([tag](TGRBLCnc& l) { l.Zero(tag); }));
    // Checked means machine position: the caption switches to the red MPos text and $10=1 is sent.
    // Unchecked restores the WPos caption and sends $10=2.
    connect(sbtGRBL_WPos, &QPushButton::clicked, this, link([this](TGRBLCnc& l) {
                const bool machine = sbtGRBL_WPos->isChecked();
                sbtGRBL_WPos->setText(GRBLCaption(machine ? LangKeys::frmGRBL::sbtGRBL_MPos : LangKeys::frmGRBL::sbtGRBL_WPos));
                sbtGRBL_WPos->setStyleSheet(machine ? QStringLiteral("color: red;") : QString());
                l.SendLine(machine ? "$10=1" : "$10=2");
            }));
    connect(chkGRBLShowGPos, &QCheckBox::clicked, this, link([this](TGRBLCnc& l) {
                TMachineMarker* marker = MachineMarker();
                // When showing, the marker appears before tracking starts; when hiding, tracking
                // stops before the marker goes. A missing marker still lets TrackPosition change.
                if (chkGRBLShowGPos->isChecked()) {
                    if (marker)
                        marker->ShowMachineMarker();
                    l.TrackPosition = true;
                } else {
                    l.TrackPosition = false;
                    if (marker)
                        marker->HideMachineMarker();
                }
            }));
    connect(chkGRBLShowVOutput, &QCheckBox::clicked, this,
            link([this](TGRBLCnc& l) { l.VerboseStatus = chkGRBLShowVOutput->isChecked(); }));
    connect(Edit_data, &QLineEdit::returnPressed, this, link([this](TGRBLCnc& l) {
                // The field is cleared before sending, so each press of Return sends the typed
                // line once.
                const std::string text = QStringToAnsi(Edit_data->text());
                Edit_data->clear();
                l.SendLine(text);
            }));
    connect(chkGRBLCheck, &QCheckBox::clicked, this, Guarded([this] { chkGRBLCheckClick(); }));
    connect(sbtGrblComp, &QPushButton::clicked, this, Guarded([this] { sbtGrblCompClick(); }));
    // Exit only hides the window; the non-spontaneous hide event then runs FormHide, which closes
    // the port and frees the link or defers freeing it.
    connect(sbtGrblExit, &QPushButton::clicked, this, [this] { hide(); });
}

// --- the link ------------------------------------------------------------------

void TfrmGRBL::CreateLink()
{
    if (m_Link) {
        // Hidden during a run that has not returned yet: that link goes on.
        m_ReleasePending = false;
        return;
    }
    // A new link is made on each creation, bound to the transport, the console and the clock; its
    // callbacks keep the row field and the enabled states current as runs and machine status
    // change.
    m_Link = std::make_unique<TGRBLCnc>(*m_UsbPort, *m_Console, m_Clock);
    m_Link->OnRowDisplay = [this](const std::string& text) { txtGRBLRowF->setText(AnsiToQString(text)); };
    m_Link->OnRunChanged = [this](bool) { UpdateRunControls(); };
    m_Link->OnMachineChanged = [this] {
        UpdateMachineControls();
        UpdateRunControls();
    };
    // The macro controls are built into the MDI and macro groups from the settings file and hold
    // the link, so every release must free them first.
    m_Cont = std::make_unique<TGRBLCont>(*grpGRBLMdi, *grpGRBLMacros, m_Config.SettingsFileName(), *m_Link);
    // A new link starts without a program, so Send stays off until ChooseFile succeeds, and the
    // controls follow whether the port is already open.
    m_FileChosen = false;
    EnaDisControlli(m_UsbPort->IsOpen());
}

void TfrmGRBL::ReleaseLink()
{
    // The flag is cleared first, so a run or a connect that returns later does not call
    // ReleaseLink again.
    m_ReleasePending = false;
    m_Cont.reset();
    m_Link.reset();
}

// --- show and hide -------------------------------------------------------------

void TfrmGRBL::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show and hide events come from the window system, for example when restoring
    // from minimized; only the ones the application causes run FormShow and FormHide.
    if (!event->spontaneous())
        GuardedCall([this] { FormShow(); });
}

void TfrmGRBL::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        GuardedCall([this] { FormHide(); });
}

void TfrmGRBL::FormShow()
{
    TranslateForms({this}, LanguageIni());
    ListPorts();
    // The port-dependent groups start disabled until a connect succeeds.
    EnaDisControlli(false);
    // The flag is set to compact and then toggled, so the window always opens in the full layout,
    // whatever layout it was hidden in.
    m_CompactLayout = true;
    sbtGrblCompClick();
}

void TfrmGRBL::FormHide()
{
    if (m_Link) {
        // This closes the port if it is open; with closeOnly set it never opens it.
        GRBLOpenCloseCom(true);
        if (m_Link->Busy())
            m_ReleasePending = true; // the run or connect frees it on return
        else
            ReleaseLink();
        TMachineMarker* marker = MachineMarker();
        if (marker && marker->OperationPrepared())
            marker->HideMachineMarker();
    }
}

void TfrmGRBL::ListPorts()
{
    // The text the user typed survives the refresh. With nothing typed and no ports found,
    // /dev/ttyUSB0 is offered; otherwise the first listed port becomes current.
    const QString typed = ComCombo1->currentText();
    ComCombo1->clear();
    for (const std::string& port : TSerialPortTransport::AvailablePorts())
        ComCombo1->addItem(QFile::decodeName(port.c_str()));
    if (!typed.isEmpty())
        ComCombo1->setCurrentText(typed);
    else if (ComCombo1->count() == 0)
        ComCombo1->setCurrentText(QStringLiteral("/dev/ttyUSB0"));
}

// --- the port ------------------------------------------------------------------

void TfrmGRBL::sbtGRBLOpenPortClick() { GRBLOpenCloseCom(false); }

void TfrmGRBL::GRBLOpenCloseCom(bool closeOnly)
{
    // The button toggles the port. While the port is open, any call closes it, whatever closeOnly
    // says: the link is told first, polling stops, and the caption and state label are reset.
    if (m_UsbPort->IsOpen()) {
        if (m_Link)
            m_Link->PortClosed();
        GrblTimer->Stop();
        m_UsbPort->Close();
        EnaDisControlli(false);
        sbtGRBLOpenPort->setText(GRBLCaption(LangKeys::frmGRBL::sbtGRBLOpenPort));
        // The last reported state is no longer the machine's.
        lblGrblStat->setText(GRBLText(LangKeys::frmGRBL::StateNotConnected));
        return;
    }
    // Opening the port needs a link; without one, the click does nothing.
    if (closeOnly || !m_Link)
        return;
    const std::string device = QFile::encodeName(ComCombo1->currentText().trimmed()).toStdString();
    // An unparsable or non-positive baud text gives toInt 0 or less, so a text such as "fast"
    // opens the port at 115200.
    const int baud = ComCombo2->currentText().toInt();
    if (const std::string error = m_UsbPort->Open(device, baud > 0 ? baud : 115200); !error.empty()) {
        m_Console->AppendLine(LangFormat(ReadLangText("frmGRBL", LangKeys::frmGRBL::PortNotOpened), {device, error}));
        return;
    }
    sbtGRBLOpenPort->setText(GRBLCaption(LangKeys::frmGRBL::sbtGRBLClosePort));
    lblGrblStat->clear(); // until the machine reports
    TGRBLCnc* link = m_Link.get();
    // If the window was hidden before Connect returned, FormHide left the release pending; the
    // link is freed here and nothing else runs.
    const bool connected = link->Connect();
    if (m_ReleasePending) {
        ReleaseLink(); // hidden while connecting
        return;
    }
    // A failed connect, or a port lost during it, leaves the controls disabled and the timer
    // stopped.
    if (!connected || !m_UsbPort->IsOpen())
        return;
    EnaDisControlli(true);
    GrblTimer->Start(PollMs, true);
}

void TfrmGRBL::GrblTimerTimer()
{
    if (!m_Link || !m_UsbPort->IsOpen())
        return;
    // The first tick after a pause click records the report count, so UpdateMachineControls trusts
    // only the reports that come after it: a count of 40 here means report 41 settles the button.
    if (m_PauseClicked && m_PauseSettledAfter < 0)
        m_PauseSettledAfter = m_Link->StatusReports();
    m_Link->Poll();
    // The labels change only when the link has a status display to give; a silent machine then
    // overrides the state text.
    if (const std::optional<TGrblStatusDisplay> display = m_Link->StatusDisplay()) {
        lblGrblStat->setText(AnsiToQString(display->State));
        lblGRBLX->setText(AnsiToQString(display->Axis[0]));
        lblGRBLY->setText(AnsiToQString(display->Axis[1]));
        lblGRBLZ->setText(AnsiToQString(display->Axis[2]));
    }
    if (m_Link->StatusSilent())
        lblGrblStat->setText(GRBLText(LangKeys::frmGRBL::StateNoReport));
    UpdateMachineControls();
}

void TfrmGRBL::UpdateMachineControls()
{
    if (!m_Link)
        return;
    // The check box mirrors the link's mode on every call, which is how the answer to "$C" reaches
    // it.
    chkGRBLCheck->setChecked(m_Link->CheckMode());
    if (m_Cont && m_Link->WcsKnown())
        m_Cont->ShowWcs(m_Link->WcsIndex);
    // Until a report shows the machine, the button shows the last click.
    if (m_Link->MachineState().empty())
        return;
    // While a pause click is unsettled, the button keeps its clicked state, so one stale report
    // cannot flip it back.
    if (m_PauseClicked) {
        if (m_PauseSettledAfter < 0 || m_Link->StatusReports() <= m_PauseSettledAfter)
            return;
        m_PauseClicked = false;
    }
    const bool holding = m_Link->Holding();
    sbtGRLBPause->setChecked(holding);
    sbtGRLBPause->setText(holding ? QStringLiteral("Resume") : QStringLiteral("Pause"));
}

// --- the program ---------------------------------------------------------------

void TfrmGRBL::ChooseFile(const std::string& fileName)
{
    // A failed line count restores the previous file name and rethrows, leaving the label,
    // m_FileChosen and the row field as they were; callers check that m_Link exists before
    // calling.
    const std::string before = m_Link->FileName;
    m_Link->FileName = fileName;
    try {
        m_Link->CountFileLines();
    } catch (...) {
        m_Link->FileName = before;
        throw;
    }
    const QString path = QFile::decodeName(fileName.c_str());
    // The path is shortened in the middle to fit the label's width, and the full path goes into
    // the tooltip.
    lblGrblTxFile->setText(lblGrblTxFile->fontMetrics().elidedText(path, Qt::ElideMiddle, lblGrblTxFile->width()));
    lblGrblTxFile->setToolTip(path);
    m_FileChosen = true;
    txtGRBLRowF->setText(AnsiToQString(std::to_string(m_Link->SentCount) + m_Link->TotalSuffix));
    UpdateRunControls();
}

void TfrmGRBL::sbtGRBLOpenClick()
{
    if (!m_Link || m_Link->Running() || !AskProgramFileName)
        return;
    const std::string name = AskProgramFileName(m_Config.FilePath_Cnc);
    if (!name.empty())
        ChooseFile(name);
}

void TfrmGRBL::sbtGRBLLastClick()
{
    if (!m_Link || m_Link->Running())
        return;
    const std::string name = LastProgramFileName();
    if (name.empty())
        m_Console->AppendLine(ReadLangText("frmGRBL", LangKeys::frmGRBL::NoLastProgram));
    else
        ChooseFile(name);
}

void TfrmGRBL::sbtGRBLSendClick()
{
    if (!m_Link)
        return;
    // The link says why it does not start a run; these two never reach it
    // (a second run would free the link under the first).
    if (m_Link->Running() || !m_FileChosen) {
        m_Console->AppendLine(ReadLangText(
            "frmGRBL", m_Link->Running() ? LangKeys::frmGRBL::NotSentRunning : LangKeys::frmGRBL::NotSentNoFile));
        return;
    }
    // Its destructor runs when StreamFile returns or throws, and it frees the link if the window
    // was hidden during the run, which FormHide could not do while the link was busy.
    struct TReleaseAfterRun {
        TfrmGRBL& Form;
        ~TReleaseAfterRun()
        {
            if (Form.m_ReleasePending)
                Form.ReleaseLink();
        }
    } release{*this};
    // The pass-count spinner keeps this value within 1 to 99.
    m_Link->StreamFile(int(std::lround(sbrGRBLPassN->value())));
}

void TfrmGRBL::sbtGRLBPauseClick()
{
    // The caption follows the click at once, even without a link; setting m_PauseSettledAfter back
    // to -1 makes the next timer tick take a fresh report count.
    const bool hold = sbtGRLBPause->isChecked();
    sbtGRLBPause->setText(hold ? QStringLiteral("Resume") : QStringLiteral("Pause"));
    if (m_Link)
        m_Link->SendRealtime(hold ? GrblFeedHold : GrblResume);
    // The next reports tell whether the machine followed.
    m_PauseClicked = true;
    m_PauseSettledAfter = -1;
}

void TfrmGRBL::chkGRBLCheckClick()
{
    // Being connected needs the link, an open transport and the link's own port state; otherwise
    // nothing is sent and the box is unchecked.
    const bool connected = m_Link && m_UsbPort->IsOpen() && m_Link->PortOpen();
    if (connected)
        m_Link->SendLine("$C");
    // The box shows the machine's mode; the answer to "$C" sets it.
    chkGRBLCheck->setChecked(connected && m_Link->CheckMode());
}

// --- enabled states ------------------------------------------------------------

void TfrmGRBL::EnaDisControlli(bool enable)
{
    // In Qt a disabled group disables its children, so the per-button states UpdateRunControls
    // sets take effect only while these groups are enabled.
    for (QWidget* w : std::initializer_list<QWidget*>{sbtGRBLReset, grpGRBLStatus, grpGRBLOutput, grpGRBLFile,
                                                      grpGRBLCommand, grpGRBLMdi})
        w->setEnabled(enable);
    UpdateRunControls();
}

void TfrmGRBL::UpdateRunControls()
{
    // Idle means no link, or a link that is not running. Command and MDI also need the open port,
    // while the file and mode buttons need only idleness.
    const bool idle = !(m_Link && m_Link->Running());
    for (QWidget* w : std::initializer_list<QWidget*>{grpGRBLCommand, grpGRBLMdi})
        w->setEnabled(idle && m_UsbPort->IsOpen());
    for (QWidget* w : std::initializer_list<QWidget*>{sbtGRBL_WPos, chkGRBLCheck, sbtGRBLOpen, sbtGRBLLast})
        w->setEnabled(idle);
    // Once a file is chosen Send stays on: pressed while the link cannot
    // run it (locked, stopped by a reset) it says why.
    sbtGRBLSend->setEnabled(idle && m_FileChosen);
    if (m_Cont)
        m_Cont->SetMacroSendEnabled(idle);
}

// --- layouts -------------------------------------------------------------------

void TfrmGRBL::sbtGrblCompClick()
{
    const bool wasCompact = m_CompactLayout;
    m_CompactLayout = !m_CompactLayout;
    // Leaving compact mode restores the full layout. The run controls go back into grpGRBLFile at
    // the coordinates BuildControls gave them, and the compact group is deleted only after they
    // have left it, so it no longer owns them when it goes.
    if (wasCompact) {
        grpGRBLPort->show();
        grpGRBLOutput->show();
        pgCtrlGrbl->show();
        sbtGRBLReset->move(8, 109);
        grpGRBLStatus->move(8, 136);
        sbtGRLBPause->setParent(grpGRBLFile);
        sbtGRLBPause->move(8, 116);
        sbtGRLBAbort->setParent(grpGRBLFile);
        sbtGRLBAbort->move(154, 116);
        txtGRBLRowF->setParent(grpGRBLFile);
        txtGRBLRowF->setGeometry(112, 152, 161, txtGRBLRowF->height());
        // setParent hides a widget in Qt, so the moved controls must be shown again.
        for (QWidget* w : std::initializer_list<QWidget*>{sbtGRLBPause, sbtGRLBAbort, txtGRBLRowF})
            w->show();
        delete m_CompactGroup;
        m_CompactGroup = nullptr;
        sbtGrblComp->setText(GRBLCaption(LangKeys::frmGRBL::sbtGrblComp));
        setFixedSize(FullWidth, FullHeight);
    } else {
        grpGRBLPort->hide();
        grpGRBLOutput->hide();
        pgCtrlGrbl->hide();
        sbtGRBLReset->move(8, 8);
        grpGRBLStatus->move(8, 35);
        // Compact mode keeps only Reset, Status and a new group that holds Pause, Abort and the
        // row field under the File tab's caption.
        m_CompactGroup = Group(this, "CompactGroup", "", 8, 268, 148, 104);
        m_CompactGroup->setTitle(GRBLCaption(LangKeys::frmGRBL::tabGrblFile));
        sbtGRLBPause->setParent(m_CompactGroup);
        sbtGRLBPause->move(16, 16);
        sbtGRLBAbort->setParent(m_CompactGroup);
        sbtGRLBAbort->move(16, 48);
        txtGRBLRowF->setParent(m_CompactGroup);
        txtGRBLRowF->setGeometry(8, 78, 132, txtGRBLRowF->height());
        for (QWidget* w : std::initializer_list<QWidget*>{sbtGRLBPause, sbtGRLBAbort, txtGRBLRowF})
            w->show();
        m_CompactGroup->show();
        sbtGrblComp->setText(GRBLCaption(LangKeys::frmGRBL::sbtGrblExp));
        setFixedSize(CompactWidth, CompactHeight);
    }
    // This runs after the size change, so the bottom buttons follow the new m_CompactLayout.
    PlaceBottomButtons();
}
