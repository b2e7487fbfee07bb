// The machine-control window on the offscreen platform.

#include "nc/ui/frmGRBL.h"

#include "tests/nc/grbl/GrblTestFakes.h"
#include "tests/nc_ui/GrblFakeTestSupport.h"

#include "core/settings/AppConfig.h"
#include "core/settings/Language.h"
#include "nc/grbl/LastProgram.h"
#include "nc/ui/GRBLCont.h"
#include "nc/ui/MachineCommand.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace kbtest;

namespace {

// Builds count lines of the form "G1X<i mod 50>F1000". For 5 lines, X runs from 0 to 4, so the
// last line is "G1X4F1000", which the streaming checks expect the fake to have received last.
std::string Lines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "G1X" + std::to_string(i % 50) + "F1000\n";
    return text;
}

// Ends each line with a newline, so a failure message shows the fake's log one entry per line.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Used to tell whether the ini is still the same file on disk, by comparing the inode before and
// after an unchanged window is hidden.
ino_t Inode(const std::string& file)
{
    struct stat st {};
    stat(file.c_str(), &st);
    return st.st_ino;
}

// Each test gets a fresh temporary directory holding an ini with Unit=1, one macro and a Toolbar
// section, and the English language file, so the window texts compared below are the English ones.
class FrmGRBL : public ::testing::Test {
protected:
    FrmGRBL()
    {
        SetLanguageIni(OpenLanguageFile(KB_DATA_SOURCE_DIR, "english"));
        // Macro0 is the macro the macro test clicks and expects split at its semicolons. The
        // Toolbar section is checked later to survive the window saving the ini.
        WriteFileText(Dir.File("kestrabel.ini"),
                      "[Default]\nUnit=1\n[GRBLMacros]\nMacro0=G0X0Y0;G0Z5;\n[Toolbar]\nfile=1\n");
        // Dir is declared before Config, so the directory already exists here, and it outlives the
        // config, which is destroyed first.
        Config = std::make_unique<TAppConfig>(Dir.Path().string());
    }
    // Clears the language so no later test sees this fixture's texts.
    ~FrmGRBL() override { SetLanguageIni(nullptr); }

    // A window on a recording port that answers the reset with the banner.
    std::unique_ptr<TfrmGRBL> RecordingWindow()
    {
        // The window owns the transport. Port keeps a plain pointer to it, valid only while that
        // window lives. Tests use it to set OpenError and AnswerOk and to feed replies with
        // OnReceived.
        auto port = std::make_unique<TRecordingTransport>();
        Port = port.get();
        auto form = std::make_unique<TfrmGRBL>(*Config, std::move(port), &Clock);
        // Open never asks for a file: the window takes NextFile, which Choose sets or a test
        // points at a file that does not exist.
        form->AskProgramFileName = [this](const std::string&) { return NextFile; };
        return form;
    }
    void OpenPort(TfrmGRBL& form, const std::string& device)
    {
        // The open reads the device from the combo's text, so the text is set before the button is
        // clicked.
        form.ComCombo1->setCurrentText(QString::fromStdString(device));
        form.sbtGRBLOpenPort->click();
    }
    void Choose(TfrmGRBL& form, const std::string& name, int lines)
    {
        NextFile = Dir.File(name);
        // Written before the click, so Open reads a file exactly lines long and the row display's
        // total matches it.
        WriteFileText(NextFile, Lines(lines));
        form.sbtGRBLOpen->click();
    }
    static std::string LastConsoleLine(const TfrmGRBL& form)
    {
        // The console's text does not end in a newline, so the last piece of the split is the
        // latest message.
        const QStringList lines = form.MemoGrbl->toPlainText().split(QLatin1Char('\n'));
        return lines.back().toStdString();
    }

    TTempDir Dir;
    std::unique_ptr<TAppConfig> Config;
    // Handed to each window: polls and timeouts happen only when a test advances this clock, never
    // with real time.
    TManualClock Clock;
    TRecordingTransport* Port = nullptr;
    std::string NextFile;
};

} // namespace

TEST_F(FrmGRBL, MachineCommandMakesOneLinkAndAFailedOpenGoesToTheConsole)
{
    auto form = RecordingWindow();
    // A second machine command on a window already shown keeps its link rather than making
    // another.
    mnuCncGrblClick(*form);
    ASSERT_TRUE(form->isVisible());
    TGRBLCnc* link = form->Link();
    ASSERT_NE(link, nullptr);
    mnuCncGrblClick(*form);
    EXPECT_EQ(form->Link(), link) << "the window shown: no second link";

    // The recording transport fails its open with this text, which the console shows after the
    // device name. Nothing is written to a port that never opened.
    Port->OpenError = "No such file or directory";
    OpenPort(*form, "/dev/nothing-here");
    EXPECT_EQ(form->sbtGRBLOpenPort->text(), "Open port");
    EXPECT_FALSE(form->grpGRBLCommand->isEnabled());
    EXPECT_FALSE(form->sbtGRBLReset->isEnabled());
    EXPECT_FALSE(form->GrblTimer->IsActive());
    EXPECT_TRUE(form->MemoGrbl->toPlainText().contains("Port /dev/nothing-here not opened: No such file"));
    EXPECT_TRUE(Port->Writes.empty());

    Port->OpenError.clear();
    // With AnswerOk the recording port answers what is written to it by itself. The check-box test
    // turns it off to feed a refusal by hand.
    Port->AnswerOk = true;
    OpenPort(*form, "/dev/ttyFAKE");
    EXPECT_EQ(Port->Device, "/dev/ttyFAKE");
    EXPECT_EQ(form->sbtGRBLOpenPort->text(), "Close port");
    EXPECT_TRUE(form->grpGRBLCommand->isEnabled());
    EXPECT_TRUE(form->GrblTimer->IsActive());
    // A successful open writes the reset byte first, then two lines, in this order.
    EXPECT_EQ(Port->Writes, (std::vector<std::string>{"\x18", "$10=2\n", "$G\n"}));

    form->hide();
    // Hiding the window frees the link and closes the port.
    EXPECT_EQ(form->Link(), nullptr);
    EXPECT_FALSE(Port->IsOpen());
}

TEST_F(FrmGRBL, PauseTwiceEnterAndCheckMode)
{
    auto form = RecordingWindow();
    mnuCncGrblClick(*form);
    form->chkGRBLCheck->click();
    // Without an open port the click sends nothing, and the box is cleared again.
    EXPECT_FALSE(form->chkGRBLCheck->isChecked()) << "no port: unchecked, nothing sent";
    Port->AnswerOk = true;
    OpenPort(*form, "/dev/ttyFAKE");
    // Cleared so that only the writes of the clicks below are compared.
    Port->Writes.clear();

    form->sbtGRLBPause->click();
    EXPECT_EQ(form->sbtGRLBPause->text(), "Resume");
    form->sbtGRLBPause->click();
    EXPECT_EQ(form->sbtGRLBPause->text(), "Pause");
    form->Edit_data->setFocus();
    // An empty line entered still goes out as a bare newline.
    QTest::keyClick(form->Edit_data, Qt::Key_Return);
    form->Edit_data->setText("G0 X5");
    QTest::keyClick(form->Edit_data, Qt::Key_Return);
    EXPECT_TRUE(form->Edit_data->text().isEmpty());
    form->chkGRBLCheck->click();
    // Index 1 of the jog buttons writes an X jog. Index 1 of the zero buttons zeroes Y and is
    // followed by a "$G".
    form->JogButtons[1]->click();
    form->ZeroButtons[1]->click();
    EXPECT_EQ(Port->Writes, (std::vector<std::string>{"!", "~", "\n", "G0 X5\n", "$C\n", "$J=G91 X1 F100000\n",
                                                      "G10L20P1Y0\n", "$G\n"}));
}

TEST_F(FrmGRBL, CheckBoxAndPauseShowTheMachine)
{
    auto form = RecordingWindow();
    mnuCncGrblClick(*form);
    Port->AnswerOk = true;
    OpenPort(*form, "/dev/ttyFAKE");
    // Feeds one status report in the given state, as the machine sends it in answer to a poll.
    const auto status = [&](const std::string& state) {
        Port->OnReceived("<" + state + "|WPos:0.000,0.000,0.000|FS:0,0>\r\n");
    };

    // "$C" refused while moving: the box stays clear.
    Port->AnswerOk = false;
    form->chkGRBLCheck->click();
    EXPECT_EQ(Port->Writes.back(), "$C\n");
    // Fed by hand, since AnswerOk is off and the port answers nothing itself.
    Port->OnReceived("error:8\r\n");
    EXPECT_FALSE(form->chkGRBLCheck->isChecked());
    // Accepted: ticked; a banner (reset) leaves check mode: clear again.
    form->chkGRBLCheck->click();
    Port->OnReceived("[MSG:Enabled]\r\nok\r\n");
    EXPECT_TRUE(form->chkGRBLCheck->isChecked());
    // A banner means the machine was reset, and that ends check mode.
    Port->OnReceived("\r\nGrbl 1.1h ['$' for help]\r\n");
    EXPECT_FALSE(form->chkGRBLCheck->isChecked());

    // Pause follows the reported state.
    status("Run");
    // Each advance of one poll period sends a poll. The Pause text follows only a report that
    // answers a poll sent after the last click.
    Clock.Advance(TfrmGRBL::PollMs);
    EXPECT_EQ(form->sbtGRLBPause->text(), "Pause");
    form->sbtGRLBPause->click(); // "!"
    EXPECT_EQ(form->sbtGRLBPause->text(), "Resume");
    status("Run"); // a report from before the hold
    EXPECT_EQ(form->sbtGRLBPause->text(), "Resume") << "the last click shows until a later poll answers";
    Clock.Advance(TfrmGRBL::PollMs);
    status("Hold:1");
    Clock.Advance(TfrmGRBL::PollMs);
    EXPECT_EQ(form->sbtGRLBPause->text(), "Resume");
    EXPECT_TRUE(form->sbtGRLBPause->isChecked());
    // "~" while still slowing down is ignored by the machine: still Resume.
    form->sbtGRLBPause->click();
    EXPECT_EQ(Port->Writes.back(), "~");
    Clock.Advance(TfrmGRBL::PollMs);
    status("Hold:1");
    Clock.Advance(TfrmGRBL::PollMs);
    EXPECT_EQ(form->sbtGRLBPause->text(), "Resume");
    EXPECT_TRUE(form->sbtGRLBPause->isChecked());
    form->sbtGRLBPause->click();
    Clock.Advance(TfrmGRBL::PollMs);
    status("Run");
    Clock.Advance(TfrmGRBL::PollMs);
    EXPECT_EQ(form->sbtGRLBPause->text(), "Pause");
    EXPECT_FALSE(form->sbtGRLBPause->isChecked());
    // A hold from elsewhere (a door, a macro's "!") shows too.
    status("Door:0");
    Clock.Advance(TfrmGRBL::PollMs);
    EXPECT_EQ(form->sbtGRLBPause->text(), "Resume");
    form->hide();
}

TEST_F(FrmGRBL, SendStaysOnAndSaysWhyTheLockedMachineGetsNothing)
{
    auto form = RecordingWindow();
    mnuCncGrblClick(*form);
    OpenPort(*form, "/dev/ttyFAKE");
    form->sbtGRBLSendClick(); // the button is off without a file
    // Send was called directly because its button is off. The refusal names both ways to choose a
    // program.
    EXPECT_EQ(LastConsoleLine(*form), "Not sent: no program chosen. Choose one with Open or Last.");
    Choose(*form, "a.nc", 10);
    struct TStep {
        const char* Reply;
        bool Locked;
    };
    const TStep steps[] = {
        {"ALARM:1", true},
        {"\r\nGrbl 1.1h ['$' for help]", false},
        {"[MSG:'$H'|'$X' to unlock]", true},
        {"[MSG:Caution: Unlocked]", false},
        {"<Alarm|WPos:0.000,0.000,0.000|FS:0,0>", true},
        {"<Idle|WPos:0.000,0.000,0.000|FS:0,0>", false},
    };
    // Each reply switches the link's lock. Send stays enabled throughout, so a locked machine gets
    // an explanation rather than a dead button.
    for (const TStep& step : steps) {
        Port->OnReceived(std::string(step.Reply) + "\r\n");
        EXPECT_TRUE(form->sbtGRBLSend->isEnabled()) << step.Reply;
        EXPECT_EQ(form->Link()->Locked(), step.Locked) << step.Reply;
        if (!step.Locked)
            continue;
        // Cleared so an empty list proves the click wrote nothing.
        Port->Writes.clear();
        form->sbtGRBLSend->click();
        EXPECT_TRUE(Port->Writes.empty()) << step.Reply;
        EXPECT_EQ(LastConsoleLine(*form), "Not sent: the machine is locked by an alarm. Unlock it ($X), or reset it "
                                          "and then close and open the port again.")
            << step.Reply;
    }
    form->hide();
}

TEST_F(FrmGRBL, LayoutsFullCompactAndBack)
{
    auto form = RecordingWindow();
    mnuCncGrblClick(*form);
    EXPECT_FALSE(form->CompactLayout());
    EXPECT_EQ(form->size(), QSize(TfrmGRBL::FullWidth, TfrmGRBL::FullHeight));
    // Compact shrinks the window to the compact size constants and moves Pause into a group made
    // for that layout.
    form->sbtGrblComp->click();
    EXPECT_TRUE(form->CompactLayout());
    EXPECT_EQ(form->size(), QSize(TfrmGRBL::CompactWidth, TfrmGRBL::CompactHeight));
    ASSERT_NE(form->CompactGroup(), nullptr);
    EXPECT_EQ(form->sbtGRLBPause->parentWidget(), form->CompactGroup());
    EXPECT_EQ(form->sbtGRLBAbort->pos(), QPoint(16, 48));
    EXPECT_EQ(form->txtGRBLRowF->geometry().topLeft(), QPoint(8, 78));
    EXPECT_FALSE(form->pgCtrlGrbl->isVisible());
    EXPECT_EQ(form->grpGRBLStatus->pos(), QPoint(8, 35));
    EXPECT_EQ(form->sbtGrblComp->text(), "Expand");

    form->sbtGrblComp->click();
    EXPECT_EQ(form->CompactGroup(), nullptr);
    // Looked up by object name, this proves the compact group was destroyed, not just detached or
    // hidden.
    EXPECT_EQ(form->findChild<QGroupBox*>("CompactGroup"), nullptr);
    // Expanding returns Pause to the file group at fixed positions.
    EXPECT_EQ(form->sbtGRLBPause->parentWidget(), form->grpGRBLFile);
    EXPECT_EQ(form->sbtGRLBPause->pos(), QPoint(8, 116));
    EXPECT_EQ(form->sbtGRLBAbort->pos(), QPoint(154, 116));
    EXPECT_EQ(form->txtGRBLRowF->geometry(), QRect(112, 152, 161, form->txtGRBLRowF->height()));
    EXPECT_EQ(form->sbtGRBLReset->pos(), QPoint(8, 109));

    // Hidden compact, shown again: full.
    form->sbtGrblComp->click();
    // Hidden while compact, the window comes back full on the next machine command.
    form->hide();
    mnuCncGrblClick(*form);
    EXPECT_FALSE(form->CompactLayout());
    EXPECT_EQ(form->size(), QSize(TfrmGRBL::FullWidth, TfrmGRBL::FullHeight));
    EXPECT_TRUE(form->pgCtrlGrbl->isVisible());
}

TEST_F(FrmGRBL, RowDisplayAcrossRunsAndTheLastProgram)
{
    auto form = RecordingWindow();
    mnuCncGrblClick(*form);
    Port->AnswerOk = true;
    OpenPort(*form, "/dev/ttyFAKE");
    EXPECT_FALSE(form->sbtGRBLSend->isEnabled());
    Choose(*form, "a.nc", 340);
    EXPECT_EQ(form->txtGRBLRowF->text(), "0 / 340");
    EXPECT_TRUE(form->sbtGRBLSend->isEnabled());
    // AnswerOk answers every line at once, so the whole program streams within the click and the
    // row reads 340 of 340.
    form->sbtGRBLSend->click();
    EXPECT_EQ(form->txtGRBLRowF->text(), "340 / 340");
    // The console keeps at most ConsoleMaxLines blocks, however many lines were streamed.
    EXPECT_LE(form->MemoGrbl->blockCount(), TGRBLCnc::ConsoleMaxLines);

    // Nothing posted yet: Last says so and keeps the choice.
    const std::string chosen = form->Link()->FileName;
    // A null hook means nothing was posted. The previous hook is kept so it can be restored for
    // later tests.
    const TLastProgramHook before = SetLastProgramHook(nullptr);
    form->sbtGRBLLast->click();
    EXPECT_EQ(LastConsoleLine(*form), "No program posted yet: post one, or choose a file with Open.");
    EXPECT_EQ(form->Link()->FileName, chosen);

    const std::string last = Dir.File("last.nc");
    WriteFileText(last, Lines(100));
    SetLastProgramHook([last] { return last; });
    form->sbtGRBLLast->click();
    // Restored right after the click, before the checks. Last took the 100-line file while the
    // sent count of the earlier run, 340, stays shown.
    SetLastProgramHook(before);
    EXPECT_EQ(form->txtGRBLRowF->text(), "340 / 100");
    EXPECT_EQ(form->Link()->FileName, last);

    // A file that cannot be opened leaves the choice as it was.
    NextFile = Dir.File("missing.nc");
    form->sbtGRBLOpen->click();
    EXPECT_EQ(form->Link()->FileName, last);
}

TEST_F(FrmGRBL, MacrosKeptOtherSectionsKeptUnchangedNotRewritten)
{
    const std::string ini = Dir.File("kestrabel.ini");
    {
        // The window lives only in this block, so it is destroyed before the ini is read back
        // below.
        auto form = RecordingWindow();
        mnuCncGrblClick(*form);
        Port->AnswerOk = true;
        OpenPort(*form, "/dev/ttyFAKE");
        EXPECT_EQ(form->findChild<QLineEdit*>("edtGRBLMacro0")->text(), "G0X0Y0;G0Z5;");
        Port->Writes.clear();
        form->findChild<QPushButton*>("sbtGRBLMacro0")->click();
        // The macro's text is split at each semicolon and sent as one line per command.
        EXPECT_EQ(Port->Writes, (std::vector<std::string>{"G0X0Y0\n", "G0Z5\n"}));
        form->findChild<QPushButton*>("sbtGRBLWcs2")->click();
        // The WCS buttons are exclusive: index 2 checked, index 0 cleared.
        EXPECT_EQ(form->Link()->WcsIndex, 2);
        EXPECT_TRUE(form->findChild<QPushButton*>("sbtGRBLWcs2")->isChecked());
        EXPECT_FALSE(form->findChild<QPushButton*>("sbtGRBLWcs0")->isChecked());

        // Unchanged: the file is not written.
        const ino_t inode = Inode(ini);
        form->hide();
        // No macro changed, so hiding keeps the ini as the same file.
        EXPECT_EQ(Inode(ini), inode);

        mnuCncGrblClick(*form);
        form->findChild<QLineEdit*>("edtGRBLMacro3")->setText("$H;");
        form->hide();
        // The macro controls are destroyed with the link when the window hides, so the edit must
        // have been saved by then.
        EXPECT_EQ(form->findChild<QLineEdit*>("edtGRBLMacro3"), nullptr) << "the controls go with the link";
    }
    const std::string text = ReadFileText(ini);
    // The edited macro is saved, while the untouched macro and the foreign Toolbar section are
    // kept as they were.
    EXPECT_NE(text.find("Macro3=$H;"), std::string::npos);
    EXPECT_NE(text.find("Macro0=G0X0Y0;G0Z5;"), std::string::npos);
    EXPECT_NE(text.find("[Toolbar]\nfile=1"), std::string::npos);

    // The next window reads them back.
    auto form = RecordingWindow();
    mnuCncGrblClick(*form);
    EXPECT_EQ(form->findChild<QLineEdit*>("edtGRBLMacro3")->text(), "$H;");
}

TEST_F(FrmGRBL, MarkerFollowsTheReportedPosition)
{
    // Made before the window, so it records the marker's shows, moves and hides from the start.
    TRecordingMarker marker;
    auto form = RecordingWindow();
    mnuCncGrblClick(*form);
    OpenPort(*form, "/dev/ttyFAKE");
    form->chkGRBLShowGPos->click();
    EXPECT_EQ(marker.Shows, 1);
    Port->OnReceived("<Idle|MPos:1.000,2.000,3.000|FS:0,0>\r\n");
    // The timer's handler is called directly to process the report fed above without advancing the
    // clock.
    form->GrblTimerTimer();
    EXPECT_EQ(form->lblGRBLX->text(), "1.000");
    EXPECT_EQ(form->lblGRBLY->text(), "2.000");
    EXPECT_EQ(form->lblGrblStat->text(), "Idle");
    ASSERT_EQ(marker.Moves.size(), 1u);
    // An unreadable coordinate makes the whole report ignored: no label changes and no marker
    // move.
    Port->OnReceived("<Alarm|MPos:x,2.000,3.000|FS:0,0>\r\n");
    form->GrblTimerTimer();
    EXPECT_EQ(form->lblGrblStat->text(), "Idle") << "labels stay";
    EXPECT_EQ(marker.Moves.size(), 1u);
    form->hide();
    // Hiding the window hides the marker once.
    EXPECT_EQ(marker.Hides, 1);
}

// --- on the fake GRBL ------------------------------------------------------------

TEST_F(FrmGRBL, PollsEveryQuarterSecondOnTheFake)
{
    TFakeGrbl fake(Dir, {});
    ASSERT_FALSE(fake.Device.empty());
    // No transport is given, so the window opens the fake's device itself.
    TfrmGRBL form(*Config, nullptr, &Clock);
    mnuCncGrblClick(form);
    OpenPort(form, fake.Device);
    ASSERT_TRUE(form.GrblTimer->IsActive()) << form.MemoGrbl->toPlainText().toStdString();
    // Each quarter of a second on the clock is one poll, none in between.
    for (int quarter = 1; quarter <= 4; ++quarter) {
        // One millisecond short of the period sends nothing. The last millisecond sends the poll,
        // so each round counts exactly one more report.
        Clock.Advance(TfrmGRBL::PollMs - 1);
        Clock.Advance(1);
        // The fake answers in real time, so the wait is up to 5 s of wall time while the window's
        // clock stays still.
        ASSERT_TRUE(QTest::qWaitFor([&] { return form.Link()->StatusReports() == quarter; }, 5000));
    }
    Clock.Advance(TfrmGRBL::PollMs - 1);
    // Still one millisecond short of the fifth period, the fake has seen exactly four status
    // queries.
    EXPECT_EQ(fake.Count("RT ?"), 4);
    Clock.Advance(1);
    EXPECT_EQ(form.lblGrblStat->text(), "Idle");

    // The controller goes away: the port is closed, the window says why.
    fake.Stop();
    // The window notices the vanished device by itself and then closes its port, stops polling and
    // disables the commands.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form.UsbPort().IsOpen(); }, 5000));
    EXPECT_FALSE(form.GrblTimer->IsActive());
    EXPECT_FALSE(form.grpGRBLCommand->isEnabled());
    EXPECT_EQ(form.sbtGRBLOpenPort->text(), "Open port");
    EXPECT_EQ(LastConsoleLine(form), "Connection to the machine lost (the port closed or vanished).");
    form.hide();
}

TEST_F(FrmGRBL, CheckBoxFollowsTheMachineOnTheFake)
{
    // A long jog keeps the machine moving: "$C" is refused.
    TFakeGrbl fake(Dir, {"--block-ms", "3000"});
    ASSERT_FALSE(fake.Device.empty());
    TfrmGRBL form(*Config, nullptr, &Clock);
    mnuCncGrblClick(form);
    OpenPort(form, fake.Device);
    // Settled means the link has nothing unanswered, queued or owed, waited for up to 5 s.
    const auto settled = [&] {
        return QTest::qWaitFor(
            [&] { return form.Link()->Unanswered() == 0 && form.Link()->Queued() == 0 && form.Link()->Owed() == 0; },
            5000);
    };
    ASSERT_TRUE(settled());
    // The fake takes 3000 ms per move, so the machine is still moving when "$C" arrives and
    // refuses it once.
    form.JogButtons[1]->click();
    form.chkGRBLCheck->click();
    ASSERT_TRUE(settled());
    EXPECT_EQ(fake.Count("OUT error:8"), 1);
    EXPECT_FALSE(form.chkGRBLCheck->isChecked());

    // Stopped by a reset (ALARM:3), unlocked: check mode on, then off,
    // which resets the machine.
    // The reset's banner and unlock message reach the window before the port
    // closes: taken in after the reopen, the banner would pass for the
    // connect's own, and the connect's banner, coming later, would drop the
    // "$X" sent after it.
    form.sbtGRBLReset->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form.MemoGrbl->toPlainText().contains("[MSG:'$H'|'$X' to unlock]"); }, 5000));
    EXPECT_EQ(fake.Count("OUT ALARM:3"), 1);
    // Closes the port only after the reset's messages were seen. The open below makes a new
    // connect whose banner is its own.
    form.GRBLOpenCloseCom(true);
    OpenPort(form, fake.Device);
    // The reset left the machine alarmed, with ALARM:3. "$X" unlocks it so check mode can be
    // entered.
    form.Link()->SendLine("$X");
    ASSERT_TRUE(settled());
    form.chkGRBLCheck->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.chkGRBLCheck->isChecked(); }, 5000));
    // Unticking ends check mode, which resets the machine and brings the fourth banner.
    form.chkGRBLCheck->click();
    // Banners: the two connects, the reset and the end of check mode.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return fake.Count("OUT Grbl 1.1h ['$' for help]") == 4 && !form.chkGRBLCheck->isChecked(); }, 5000))
        << Joined(fake.Log());
    form.hide();
}

TEST_F(FrmGRBL, SendAfterAnAlarmOrAResetStreamsOrSaysToReconnectOnTheFake)
{
    const std::string locked = "Not sent: the machine is locked by an alarm. Unlock it ($X), or reset it and then "
                               "close and open the port again.";
    const std::string reconnect = "Not sent: the machine was reset. Close the port and open it again, then Send.";
    struct TCase {
        const char* Name;
        // The connect sends two lines, so the typed probe line is the third, the one at which the
        // fake raises the alarm.
        QStringList Options; // the third line to arrive, the typed one, raises the alarm
        bool Alarm;
        bool Reset;
    };
    const TCase cases[] = {
        {"probe alarm, $X", {"--probe-alarm-at", "3"}, true, false},
        {"hard limit, Reset, $X", {"--alarm-at", "3"}, true, true},
        {"Reset while idle", {}, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TFakeGrbl fake(Dir, c.Options);
        ASSERT_FALSE(fake.Device.empty());
        TfrmGRBL form(*Config, nullptr, &Clock);
        form.AskProgramFileName = [this](const std::string&) { return NextFile; };
        mnuCncGrblClick(form);
        const auto console = [&] { return form.MemoGrbl->toPlainText().toStdString(); };
        // The connect's lines answered.
        const auto connect = [&] {
            OpenPort(form, fake.Device);
            // The connect counts as done once nothing is unanswered, queued or owed.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return form.Link()->Unanswered() + form.Link()->Queued() + form.Link()->Owed() == 0; }, 5000))
                << console();
        };
        connect();
        Choose(form, "five.nc", 5);
        // Send pressed: it streams the five lines, or says why it sent none.
        const auto send = [&](const std::string& refusal) {
            // Taken before the click, so only lines this Send adds are counted.
            const size_t before = fake.Received().size();
            EXPECT_TRUE(form.sbtGRBLSend->isEnabled());
            form.sbtGRBLSend->click();
            if (refusal.empty()) {
                // Lines(5) makes five lines, the last "G1X4F1000", and all of them must reach the
                // fake.
                EXPECT_EQ(form.Link()->SentCount, 5);
                EXPECT_TRUE(QTest::qWaitFor([&] { return fake.Received().size() == before + 5; }, 5000))
                    << console();
                EXPECT_EQ(fake.Received().back(), "G1X4F1000");
            } else {
                EXPECT_EQ(LastConsoleLine(form), refusal);
                EXPECT_EQ(fake.Received().size(), before);
            }
        };
        if (c.Alarm) {
            form.Edit_data->setText("G38.2Z-10F100");
            QTest::keyClick(form.Edit_data, Qt::Key_Return);
            // The probe alarm locks the link. Send is then refused with the locked message.
            ASSERT_TRUE(QTest::qWaitFor([&] { return form.Link()->Locked(); }, 5000)) << console();
            send(locked);
        }
        if (c.Reset) {
            const auto banners = [&] { return QString::fromStdString(console()).count("Grbl 1.1h"); };
            // Counting banners in the console, the reset is done once one more has arrived.
            const qsizetype before = banners();
            form.sbtGRBLReset->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return banners() == before + 1; }, 5000)) << console();
        }
        if (c.Alarm) {
            // The $X button unlocks. The wait also needs that line answered before anything is
            // sent.
            form.sbtGRBL_cSX->click();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Link()->Locked() && form.Link()->Unanswered() == 0; }, 5000))
                << console();
        }
        if (c.Reset) {
            // After a reset, Send is refused until the port is closed and opened again. Then the
            // same program streams.
            send(reconnect);
            form.sbtGRBLOpenPort->click(); // closes
            connect();
        }
        send("");
        // Across all cases, no run was started and then stopped.
        EXPECT_FALSE(QString::fromStdString(console()).contains("Run stopped")) << console();
        form.hide();
    }
}

TEST_F(FrmGRBL, PauseShowsTheHoldTheFakeKeeps)
{
    // The hold slows down for a second: the Resume clicked right after the
    // Pause arrives within it however loaded the machine is.
    TFakeGrbl fake(Dir, {"--block-ms", "3000", "--hold-ms", "1000"});
    ASSERT_FALSE(fake.Device.empty());
    TfrmGRBL form(*Config, nullptr, &Clock);
    mnuCncGrblClick(form);
    OpenPort(form, fake.Device);
    // One poll: its report, and the window's update from it.
    const auto poll = [&] {
        // Taken before advancing, so the wait needs a report newer than this poll's start.
        const int64_t reports = form.Link()->StatusReports();
        Clock.Advance(TfrmGRBL::PollMs);
        EXPECT_TRUE(QTest::qWaitFor([&] { return form.Link()->StatusReports() > reports; }, 5000));
    };
    form.JogButtons[1]->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.Count("IN $J=G91 X1 F100000") == 1; }, 5000));
    // Pause, and at once Resume while the machine still slows down: the
    // machine ignores it and holds.
    form.sbtGRLBPause->click();
    // Resume is clicked at once, within the fake's 1000 ms hold, so the machine ignores it.
    form.sbtGRLBPause->click();
    EXPECT_EQ(form.sbtGRLBPause->text(), "Pause") << "the click, until a report";
    // Each check of the condition runs one poll, so the state read always comes from a fresh
    // report.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            poll();
            return form.Link()->MachineState() == "Hold:0";
        },
        10000))
        << form.Link()->MachineState();
    Clock.Advance(TfrmGRBL::PollMs);
    EXPECT_EQ(form.sbtGRLBPause->text(), "Resume");
    EXPECT_TRUE(form.sbtGRLBPause->isChecked());
    // The resume reached the fake once. Even so, the machine holds and the button shows it.
    EXPECT_EQ(fake.Count("RT resume"), 1);
    form.hide();
}

TEST_F(FrmGRBL, ControlsInARunAndExitInARun)
{
    TFakeGrbl fake(Dir, {"--block-ms", "20"});
    ASSERT_FALSE(fake.Device.empty());
    TRecordingMarker marker;
    TfrmGRBL form(*Config, nullptr, &Clock);
    form.AskProgramFileName = [this](const std::string&) { return NextFile; };
    mnuCncGrblClick(form);
    OpenPort(form, fake.Device);
    Choose(form, "run.nc", 200);
    form.chkGRBLShowGPos->click();

    // Exit when the row display shows line 20.
    std::map<std::string, bool> during;
    QObject::connect(form.txtGRBLRowF, &QLineEdit::textChanged, &form, [&](const QString& text) {
        if (text != "20 / 200")
            return;
        const auto macroSend = form.findChild<QPushButton*>("sbtGRBLMacro0");
        during = {{"jog", form.JogButtons[0]->isEnabled()},
                  {"zero", form.ZeroButtons[3]->isEnabled()},
                  {"wcs", form.findChild<QPushButton*>("sbtGRBLWcs1")->isEnabled()},
                  {"macro", macroSend->isEnabled()},
                  {"typed", form.Edit_data->isEnabled()},
                  {"$H", form.sbtGRBL_cSH->isEnabled()},
                  {"position mode", form.sbtGRBL_WPos->isEnabled()},
                  {"check", form.chkGRBLCheck->isEnabled()},
                  {"send", form.sbtGRBLSend->isEnabled()},
                  {"open", form.sbtGRBLOpen->isEnabled()},
                  {"last", form.sbtGRBLLast->isEnabled()},
                  {"pause", form.sbtGRLBPause->isEnabled()},
                  {"abort", form.sbtGRLBAbort->isEnabled()},
                  {"reset", form.sbtGRBLReset->isEnabled()},
                  {"exit", form.sbtGrblExit->isEnabled()},
                  {"show position", form.chkGRBLShowGPos->isEnabled()}};
        form.sbtGrblExit->click();
    });
    // The click returns only after the run ends, here through Exit, so during is filled by the
    // time it is compared.
    form.sbtGRBLSend->click();
    // During a run, only pause, abort, reset, exit and the position display stay on.
    const std::map<std::string, bool> expected = {
        {"jog", false},   {"zero", false}, {"wcs", false},  {"macro", false},  {"typed", false},
        {"$H", false},    {"position mode", false},         {"check", false},  {"send", false},
        {"open", false},  {"last", false}, {"pause", true}, {"abort", true},   {"reset", true},
        {"exit", true},   {"show position", true}};
    EXPECT_EQ(during, expected);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.Link(), nullptr) << "freed once the run returned";
    EXPECT_FALSE(form.UsbPort().IsOpen());
    EXPECT_EQ(marker.Hides, 1);
    // The connect's two lines and twenty program lines, no more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fake.Received().size() >= 22u; }, 5000));
    // Twenty-two is the connect's two lines plus the twenty program lines sent before Exit. The
    // wait allows for lines in transit.
    EXPECT_EQ(fake.Received().size(), 22u);

    // A new machine command works on a fresh link.
    mnuCncGrblClick(form);
    ASSERT_NE(form.Link(), nullptr);
    EXPECT_EQ(form.Link()->SentCount, 0);
    EXPECT_FALSE(form.Link()->Running());
    // Enabled apart from its ancestors: the group is off only because the fresh link's port is
    // closed.
    EXPECT_TRUE(form.sbtGRBLOpen->isEnabledTo(form.grpGRBLFile)) << "only the closed port keeps it off";
    form.hide();
}

TEST_F(FrmGRBL, TheMachineGoneInALongMoveAfterPauseAndResumeIsSaid)
{
    // Moves of 800 ms; the device goes as the line after the held move
    // arrives: in a run program line 17 (the planner holds 15 moves), outside
    // one the line typed after the resume.
    struct TCase {
        const char* Name;
        QStringList Options;
        bool InRun;
        bool Deaf; // answers nothing, the port stays open
        std::string Message;
        std::string Label;
    };
    const TCase cases[] = {
        {"run, port closed", {"--close-after", "19"}, true, false,
         "Connection to the machine lost; the run stopped at line 17 (", "Not connected"},
        {"run, silent", {"--deaf-after", "18"}, true, true,
         "Run stopped at line 17: no status report from the machine for 10 s.", "No report"},
        {"typed move, port closed", {"--close-after", "4"}, false, false, "Connection to the machine lost (",
         "Not connected"},
        {"typed move, silent", {"--deaf-after", "3"}, false, true, "No status report from the machine for 10 s.",
         "No report"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each move takes 800 ms. Each case adds when the fake closes its device or stops
        // answering.
        TFakeGrbl fake(Dir, QStringList{"--block-ms", "800"} + c.Options);
        ASSERT_FALSE(fake.Device.empty());
        TfrmGRBL form(*Config, nullptr, &Clock);
        form.AskProgramFileName = [this](const std::string&) { return NextFile; };
        mnuCncGrblClick(form);
        OpenPort(form, fake.Device);
        ASSERT_TRUE(form.GrblTimer->IsActive());
        // The poll goes on the clock once the last one was answered; the
        // operator pauses a moving machine, resumes once it holds, and types
        // the next line once it moves again.
        int64_t answered = -1;
        // Step counts the operator's actions. At 0 it waits for Run and pauses; at 1 it waits for
        // Hold:0 and resumes; at 2 it waits for Run again and, outside a run, types the next line;
        // at 3, on a deaf fake, it jumps past the status timeout.
        int step = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, &form, [&] {
            TGRBLCnc* link = form.Link();
            if (!link)
                return;
            // The clock moves one period only after a new report, so one poll is outstanding at a
            // time and the clock never outruns the machine.
            if (link->StatusReports() > answered) {
                answered = link->StatusReports();
                Clock.Advance(TfrmGRBL::PollMs);
            }
            const std::string& state = link->MachineState();
            if ((step == 0 && state == "Run") || (step == 1 && state == "Hold:0")) {
                form.sbtGRLBPause->click();
                ++step;
            } else if (step == 2 && state == "Run") {
                if (!c.InRun) {
                    form.Edit_data->setText("G1X0F100");
                    QTest::keyClick(form.Edit_data, Qt::Key_Return);
                }
                ++step;
            } else if (step == 3 && c.Deaf && fake.Count("IGNORED") > 0) {
                // Jumps the whole status timeout at once, after the fake logged a line it ignored,
                // so the window's wait for a report expires.
                Clock.Advance(TGRBLCnc::StatusTimeoutMs);
                ++step;
            }
        });
        // A 2 ms real-time timer drives the steps while qWaitFor below processes events.
        tick.start(2);
        const auto console = [&] { return form.MemoGrbl->toPlainText().toStdString(); };
        if (c.InRun) {
            Choose(form, "long.nc", 40);
            form.sbtGRBLSend->click();
        } else {
            form.Edit_data->setText("G1X100F100");
            QTest::keyClick(form.Edit_data, Qt::Key_Return);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return console().find(c.Message) != std::string::npos; }, 10000))
            << console();
        tick.stop();
        Clock.Advance(TfrmGRBL::PollMs);
        EXPECT_EQ(form.lblGrblStat->text().toStdString(), c.Label);
        // The port is closed in the cases where the device went, and still open in the silent
        // ones.
        EXPECT_EQ(form.UsbPort().IsOpen(), c.Deaf);
        // The device went mid-move, after the pause and the resume.
        const std::vector<std::string> log = fake.Log();
        // Gives the index of the first matching entry. A missing entry gives the log's size, which
        // places it after every present one.
        const auto at = [&](const std::string& entry) { return std::find(log.begin(), log.end(), entry) - log.begin(); };
        EXPECT_LT(at("RT hold"), at("RT resume"));
        EXPECT_LT(at("RT resume"), at(c.Deaf ? "IGNORED" : "CLOSE"));
        form.hide();
    }
}
