// The lathe pages of the tool window (offscreen): the compensation choices
// of every kind, the page set, the switches with their pictures, the home
// position through the coordinate dialog, the entry vector, a document
// holding lathe operations saved, opened and edited, and the lathe tool
// list with its files. Clicks and keys go through the widgets.

#include "app/machining/LathePages.h"
#include "app/machining/OperationPages.h"
#include "app/mainwin/frmCoord.h"
#include "app/toolwin/LatheToolPage.h"
#include "app/toolwin/SettingsPages.h"
#include "app/toolwin/ToolPageWidgets.h"
#include "cam/tools/LibreriaUtBase.h"
#include "cam/ui/EntryExitDialogs.h"
#include "core/file/DocumentFile.h"
#include "core/settings/LangKeys.h"
#include "core/settings/NumberText.h"
#include "nc/writer/ScriveGCode.h"
#include "tests/app/MachiningPagesFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

#include <filesystem>

namespace {

using namespace LangKeys::String;

struct LathePages : kbtest::MachiningPages {
    LathePages()
    {
        // The library file is written before the pages are built, so the lathe tool list opens
        // with three rows in this order: VNMG 0.4, DCMT 0.8 and CCMT 1.2. The test at 394 checks
        // that the library label shows this exact path.
        kbtest::WriteFileBytes(Dir.File("tools/Lathe_mm.rlb"),
                               kbtest::Concat({kbtest::LatheBytes(1, "VNMG", 0.4), kbtest::LatheBytes(2, "DCMT", 0.8),
                                               kbtest::LatheBytes(3, "CCMT", 1.2)}));
        Pages = std::make_unique<TOperationPages>(*Win, &Monitor);
        // Status keeps the last status-bar text, so tests can check which hint a tab switch or an
        // opening produced.
        Win->ShowStatusMessage = [this](const std::string& text) { Status = text; };
        // The writer's axis prefixes are shared by every test, so their old values are saved here
        // and put back by the destructor.
        OldX = GCodeWriter().XPref;
        OldZ = GCodeWriter().ZPref;
        // With the prefixes set to X and Z, the home button reads "X10, Z20" and the coordinate
        // dialog's labels read "X" and "Z" while the dialog is up.
        GCodeWriter().XPref = "X";
        GCodeWriter().ZPref = "Z";
    }
    // The prefixes are restored first. The pages are released before the operation list is emptied
    // and LastIndex is reset to -1, so the next test starts with nothing listed.
    ~LathePages() override
    {
        GCodeWriter().XPref = OldX;
        GCodeWriter().ZPref = OldZ;
        Win->hide();
        Pages.reset();
        OpManager().DeleteAll();
        OpManager().LastIndex = -1;
    }

    // The operation is handed to the context as its new operation, and ImpostaDialoghi then builds
    // the pages of that kind. The returned reference points into the context's copy. processEvents
    // lets queued events settle before a test reads any widget.
    TOpManagerField& Open(int kind)
    {
        TOpManagerField* op = Pages->Context().SetNewOperation(std::make_unique<TOpManagerField>(kind));
        Pages->ImpostaDialoghi(kind);
        QApplication::processEvents();
        return *op;
    }
    void ClickTab(const char* tab)
    {
        // Clicking the centre of the tab's rectangle runs the tab bar's own change path, which
        // resizes the window and sets the status text.
        QTabBar* bar = Win->pgCtrToolWin().tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(Win->pgCtrToolWin().indexOf(Win->Sheet(tab))).center());
    }
    // Reads a named control's shown text through a TWidgetToolPage built over the window.
    std::string Text(const char* name) const { return TWidgetToolPage(*Win, *Win).Text(name); }
    // The field gets the focus as a click would give it.
    void Enter(const char* field)
    {
        // The window is made active first, because focus given inside an inactive window does not
        // reach the field's focus handler, and that handler is what swaps the page picture.
        QApplication::setActiveWindow(Win.get());
        Find<QWidget>(field).setFocus(Qt::MouseFocusReason);
    }
    // The page picture is compared by its "imageIndex" property rather than by its pixels.
    int Picture(const char* image) const { return Find<QLabel>(image).property("imageIndex").toInt(); }

    std::unique_ptr<TOperationPages> Pages;
    std::string Status;
    std::string OldX, OldZ;
};

TEST_F(LathePages, CompensationChoicesFollowTheKind)
{
    const std::string lathe[] = {LangText(LatheSide0), LangText(LatheSide1), LangText(LatheSide2)};
    const std::string fixed = LangText(CompSideFixed);
    struct TCase {
        int Kind;
        int Item;
        std::string Shown;
    };
    // For LatheRough and Pocket, the current text is the fixed caption rather than the caption of
    // the item at the current index.
    const TCase cases[] = {
        {OpKind::LatheFinish, 1, lathe[1]},
        {OpKind::LatheRough, 0, fixed},
        {OpKind::Pocket, 2, fixed},
        {OpKind::Contour, 0, LangText(CompSideOff)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Kind);
        Open(c.Kind);
        auto& side = Find<QComboBox>("cboCCDir");
        const bool isLathe = IsLatheKind(c.Kind);
        // Every kind has three sides. Only the captions and the starting item differ.
        ASSERT_EQ(side.count(), 3);
        EXPECT_EQ(side.itemText(0).toStdString(), isLathe ? lathe[0] : LangText(CompSideOff));
        EXPECT_EQ(side.itemText(2).toStdString(), isLathe ? lathe[2] : LangText(CompSideInside));
        EXPECT_EQ(side.currentIndex(), c.Item);
        EXPECT_EQ(side.currentText().toStdString(), c.Shown);
        // Lathe kinds hide the offset field and the in/out-mid switch and enable the chain
        // position button. Milling kinds do the opposite.
        EXPECT_EQ(Find<QWidget>("txtCCOffset").isHidden(), isLathe);
        EXPECT_EQ(Find<QWidget>("chkInOutMid").isHidden(), isLathe);
        EXPECT_EQ(Find<QWidget>("sbtChainPos").isEnabled(), isLathe);
        Win->hide();
    }
}

TEST_F(LathePages, LatheKindsShowTheirPagesAtTheirSize)
{
    // Both lathe kinds open on the lathe tool page, the chain page and their own parameter page,
    // at 494 x 388.
    for (const auto& [kind, page, caption] : {std::tuple{OpKind::LatheFinish, "tabLatheFin", "twLatheFin"},
                                             std::tuple{OpKind::LatheRough, "tabLatheRou", "twLatheRou"}}) {
        Open(kind);
        EXPECT_EQ(Win->ShownPages(), (std::vector<std::string>{"tabLatheTool", "tabChain", page}));
        EXPECT_EQ(Win->size(), QSize(494, 388));
        EXPECT_EQ(Win->windowTitle().toStdString(), LangToolWinText(caption));
        EXPECT_EQ(Status, LangText(StatusToolPage));
        // The parameter page narrows the window to 348, and going back to the tool page widens it
        // to 494 again.
        ClickTab(page);
        EXPECT_EQ(Win->width(), 348);
        EXPECT_EQ(Status, LangText(StatusParameterPage));
        ClickTab("tabLatheTool");
        EXPECT_EQ(Win->width(), 494);
        Win->hide();
    }
}

TEST_F(LathePages, SwitchesStoreAtOnceAndFieldsShowTheirPictures)
{
    TOpManagerField& fin = Open(OpKind::LatheFinish);
    ClickTab("tabLatheFin");
    const TParametriOperazione& p = *fin.Parameters;
    struct TSwitch {
        const char* Check;
        const char* Button;
        const bool* Stored;
        int Picture;
    };
    // Each switch is paired with the parameter it stores and the picture it shows when turned on:
    // 33 for entry, 34 for exit, 35 for home.
    const TSwitch switches[] = {
        {"chkLatFinEntry", "sbtLatFinEntry", &p.LatheEntryOn, 33},
        {"chkLatFinExit", "sbtLatFinExit", &p.LatheExitOn, 34},
        {"chkLatFinHP", "sbtLatFinHP", &p.LatheHomeOn, 35},
    };
    for (const TSwitch& s : switches) {
        SCOPED_TRACE(s.Check);
        EXPECT_FALSE(Find<QWidget>(s.Button).isEnabled());
        // A click stores the value at once, without Calculate. The matching button is enabled only
        // while its switch is on.
        Click(s.Check);
        EXPECT_TRUE(*s.Stored);
        EXPECT_TRUE(Find<QWidget>(s.Button).isEnabled());
        EXPECT_EQ(Picture("imgLatFin"), s.Picture);
        Click(s.Check);
        EXPECT_FALSE(*s.Stored);
        EXPECT_FALSE(Find<QWidget>(s.Button).isEnabled());
    }
    // The face switch shows picture 38 when on and 37 when off.
    Click("chkFinFace");
    EXPECT_EQ(Picture("imgLatFin"), 38);
    Click("chkFinFace");
    EXPECT_EQ(Picture("imgLatFin"), 37);
    // Focus alone picks the picture: 31 for the stock field, 32 for the finish size field.
    Enter("txtLatFinStock");
    EXPECT_EQ(Picture("imgLatFin"), 31);
    Enter("txtLatFinDimFin");
    EXPECT_EQ(Picture("imgLatFin"), 32);
    Win->hide();

    TOpManagerField& rou = Open(OpKind::LatheRough);
    ClickTab("tabLatheRou");
    // The rough page uses the same picture numbers: 31 for stock, 36 for step over, and 32 for
    // both finish cuts and finish size.
    for (const auto& [field, picture] : {std::pair{"txtLatRouStock", 31}, std::pair{"txtLatRouStepOver", 36},
                                         std::pair{"speLRouNFinishCuts", 32}, std::pair{"txtLatRouDimFin", 32}}) {
        Enter(field);
        EXPECT_EQ(Picture("imgLatRou"), picture) << field;
    }
    Click("chkLatRouHP");
    EXPECT_TRUE(rou.Parameters->LatheHomeOn);
    EXPECT_EQ(Picture("imgLatRou"), 35);
    // The other page's switch of the same name is not touched.
    EXPECT_FALSE(Find<QCheckBox>("chkLatFinHP").isChecked());
}

TEST_F(LathePages, HomePositionIsTypedWithThePostsAxisLetters)
{
    TOpManagerField& op = Open(OpKind::LatheFinish);
    ClickTab("tabLatheFin");
    Click("chkLatFinHP");
    // Queues a handler that the notifier runs when frmCoord is shown. The handler checks the
    // labels while the dialog is up, fills X and Z, and returns the given result code.
    const auto answer = [this](const char* x, const char* z, int result) {
        Notifier.QueueDialog("frmCoord", [this, x, z, result] {
            auto* dialog = Win->findChild<TfrmCoord*>();
            // The labels name the post's words while the dialog is up.
            EXPECT_EQ(dialog->lblCoordX().text(), QStringLiteral("X"));
            EXPECT_EQ(dialog->lblCoordY().text(), QStringLiteral("Z"));
            dialog->txtCoordX().setText(QString::fromLatin1(x));
            dialog->txtCoordY().setText(QString::fromLatin1(z));
            return result;
        });
    };
    // OK with 10 and 20 stores both values and writes them into the button caption.
    answer("10", "20", TfrmCoord::ResultOk);
    Click("sbtLatFinHP");
    EXPECT_EQ(op.Parameters->LatheHome.X, 10.0);
    EXPECT_EQ(op.Parameters->LatheHome.Z, 20.0);
    EXPECT_EQ(Text("sbtLatFinHP"), LangText(LatheHomeButton) + " X10, Z20");
    // The dialog stays alive as a child of the window after it closes, with its labels put back to
    // "X:" and "Y:".
    auto* dialog = Win->findChild<TfrmCoord*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->lblCoordX().text(), QStringLiteral("X:"));
    EXPECT_EQ(dialog->lblCoordY().text(), QStringLiteral("Y:"));

    // Cancelled, or a second value that is no number: the home stays whole.
    answer("1", "2", TfrmCoord::ResultCancel);
    // Cancel stores nothing and shows no message.
    Click("sbtLatFinHP");
    // "-" is no number. It gives the single message counted below, and X stays 10 rather than
    // becoming 5, so neither value is stored unless both are read.
    answer("5", "-", TfrmCoord::ResultOk);
    Click("sbtLatFinHP");
    ASSERT_EQ(Notifier.Messages().size(), 1u);
    EXPECT_EQ(op.Parameters->LatheHome.X, 10.0);
    EXPECT_EQ(op.Parameters->LatheHome.Z, 20.0);
    EXPECT_EQ(dialog->lblCoordX().text(), QStringLiteral("X:"));
}

TEST_F(LathePages, EntryAndExitButtonsShowLengthAndAngle)
{
    TOpManagerField& op = ListedOperation(OpKind::LatheFinish);
    // Entry (3, 4) shows as length 5 at atan2(4, 3) = 53.13 degrees. Exit (0, -2) shows as length
    // 2 at -90 degrees.
    op.Parameters->LatheEntry = {3, 4};
    op.Parameters->LatheEntryOn = true;
    op.Parameters->LatheExit = {0, -2};
    op.Parameters->LathePointsToStored(); // as a document holds them
    Pages->Edit(op);
    // The std::string caption holds the degree sign as the byte 0xB0, while the button's QString
    // holds U+00B0.
    const std::string degree = "\xB0";
    EXPECT_EQ(Text("sbtLatFinEntry"), LangText(LatheEntryButton) + " ( 5 @ 53.13" + degree + ")");
    EXPECT_TRUE(Find<QPushButton>("sbtLatFinEntry").text().endsWith(QStringLiteral("53.13\u00B0)")));
    EXPECT_TRUE(Find<QWidget>("sbtLatFinEntry").isEnabled());
    EXPECT_EQ(Text("sbtLatFinExit"), LangText(LatheExitButton) + " ( 2 @ -90" + degree + ")");
    // The exit button is disabled because LatheExitOn was left false.
    EXPECT_FALSE(Find<QWidget>("sbtLatFinExit").isEnabled());

    ClickTab("tabLatheFin");
    // Length 2 at 180 degrees becomes X = 2 cos 180 = -2 and Z = 2 sin 180, which is only near 0.
    // That is why the checks below use EXPECT_NEAR.
    Notifier.QueueDialog("TLatEntry", [this] {
        auto* dialog = Win->findChild<TLatEntry*>();
        dialog->LengthEdit().setText(QStringLiteral("2"));
        dialog->AngleEdit().setText(QStringLiteral("180"));
        return 0;
    });
    Click("sbtLatFinEntry");
    EXPECT_NEAR(op.Parameters->LatheEntry.X, -2.0, 1e-9);
    EXPECT_NEAR(op.Parameters->LatheEntry.Z, 0.0, 1e-9);
    EXPECT_EQ(Text("sbtLatFinEntry"), LangText(LatheEntryButton) + " ( 2 @ 180" + degree + ")");
    // Unlike frmCoord, the entry dialog is gone once it closes.
    EXPECT_EQ(Win->findChild<TLatEntry*>(), nullptr);
    // The stored copy follows, so the next opening shows the new vector.
    EXPECT_NEAR(op.Parameters->MarginX, -2.0, 1e-9);
    Win->hide();
    Pages->Edit(op);
    EXPECT_EQ(Text("sbtLatFinEntry"), LangText(LatheEntryButton) + " ( 2 @ 180" + degree + ")");
}

TEST_F(LathePages, SavedDocumentKeepsWhatThePagesStored)
{
    TOperationsHooks hooks;
    TOpManagerField& fin = ListedOperation(OpKind::LatheFinish);
    fin.Parameters->StockXY = 1.5;
    fin.Parameters->FinishCount = 2;
    fin.Parameters->FinishFace = true;
    TOpManagerField& rou = ListedOperation(OpKind::LatheRough);
    rou.Parameters->StepOverPercent = 0.75;
    rou.Parameters->LatheExitOn = true;
    const std::string file = Dir.File("lathe.kvx");
    Doc.SaveToFile(file);
    // Each reopen empties the list first, so the count of 2 comes only from the file.
    const auto reopen = [&] {
        OpManager().DeleteAll();
        (void)Doc.LoadFromFile(file, false);
        ASSERT_EQ(OpManager().Count(), 2);
    };
    reopen();

    // Operation 0 is the finish operation, because it was listed first.
    Pages->Edit(OpManager().Operation(0));
    // StockXY is shown in the stock field and FinishCount in the finish-cuts box.
    EXPECT_EQ(Text("txtLatFinStock"), "1.5");
    EXPECT_EQ(Text("speLFinNFinishCuts"), "2");
    EXPECT_TRUE(Find<QCheckBox>("chkFinFace").isChecked());
    EXPECT_FALSE(Find<QCheckBox>("chkLatFinHP").isChecked());
    ClickTab("tabLatheFin");
    // The home switch and the typed home go through one more save and reopen before they are
    // checked.
    Click("chkLatFinHP");
    Notifier.QueueDialog("frmCoord", [this] {
        auto* dialog = Win->findChild<TfrmCoord*>();
        dialog->txtCoordX().setText(QStringLiteral("10"));
        dialog->txtCoordY().setText(QStringLiteral("20"));
        return TfrmCoord::ResultOk;
    });
    Click("sbtLatFinHP");
    Win->hide();
    Doc.SaveToFile(file);
    reopen();
    EXPECT_TRUE(OpManager().Operation(0).Parameters->LatheHomeOn);
    // The home typed comes back with the document.
    Pages->Edit(OpManager().Operation(0));
    EXPECT_EQ(Text("sbtLatFinHP"), LangText(LatheHomeButton) + " X10, Z20");
    EXPECT_TRUE(Find<QWidget>("sbtLatFinHP").isEnabled());
    Win->hide();

    Pages->Edit(OpManager().Operation(1));
    // StepOverPercent 0.75 is shown exactly as stored, without scaling.
    EXPECT_EQ(Text("txtLatRouStepOver"), "0.75");
    EXPECT_TRUE(Find<QCheckBox>("chkLatRouExit").isChecked());
    EXPECT_TRUE(Find<QWidget>("sbtLatRouExit").isEnabled());
    EXPECT_FALSE(Find<QCheckBox>("chkLatRouHP").isChecked());
    // Calculate of a lathe page changes nothing and says why.
    ClickTab("tabLatheRou");
    // The messages are cleared so that only Calculate's refusal is counted.
    Notifier.Clear();
    Click("sbtLatRouCalculate");
    EXPECT_TRUE(Win->isVisible());
    ASSERT_EQ(Notifier.Messages().size(), 1u);
    EXPECT_EQ(Notifier.Messages()[0].Text, LangText(NotCalculatedHere));
}

TEST_F(LathePages, CancelHidesTheWindowAndKeepsAListedOperation)
{
    for (const auto& [kind, page, cancel] : {std::tuple{OpKind::LatheFinish, "tabLatheFin", "sbtLatFinCancel"},
                                             std::tuple{OpKind::LatheRough, "tabLatheRou", "sbtLatRouCancel"}}) {
        SCOPED_TRACE(cancel);
        // Each kind is tried twice: once editing an operation already in the list, and once with a
        // new one from Open.
        for (const bool listed : {true, false}) {
            TOpManagerField* op = nullptr;
            if (listed) {
                op = &ListedOperation(kind);
                Pages->Edit(*op);
            } else {
                Open(kind);
            }
            ClickTab(page);
            // On the page as it shows, whole, and clickable there.
            auto& button = Find<QPushButton>(cancel);
            ASSERT_TRUE(button.isVisible());
            // The button's rectangle, in window coordinates, must lie inside the window, and the
            // child at its centre must be the button itself. Otherwise a real click could miss it
            // or land on a sibling.
            const QRect shown(button.mapTo(Win.get(), QPoint(0, 0)), button.size());
            EXPECT_TRUE(Win->rect().contains(shown)) << shown.x() << "," << shown.y() << " in " << Win->width();
            EXPECT_EQ(Win->childAt(shown.center()), &button);
            // Cancel must neither list a new operation nor remove a listed one. A listed operation
            // stays last, at the same address.
            const int count = OpManager().Count();
            Click(cancel);
            EXPECT_FALSE(Win->isVisible());
            EXPECT_EQ(Pages->Context().NewOperation(), nullptr);
            EXPECT_EQ(OpManager().Count(), count);
            if (listed) {
                EXPECT_EQ(&OpManager().Operation(count - 1), op);
            }
        }
    }
    // None of the four cancels shows a message.
    EXPECT_TRUE(Notifier.Messages().empty());
}

TEST_F(LathePages, FeedUnitCaptionsFollowTheUnit)
{
    // false gives the inch captions and true the millimetre captions, for both the per-revolution
    // and the per-minute button.
    SetLatheFeedUnitCaptions(*Win, false);
    EXPECT_EQ(Text("rbtLatheURev"), LangText(LatheFeedRevInch));
    EXPECT_EQ(Text("rbtLatheUMin"), LangText(LatheFeedMinInch));
    SetLatheFeedUnitCaptions(*Win, true);
    EXPECT_EQ(Text("rbtLatheURev"), LangText(LatheFeedRevMm));
    EXPECT_EQ(Text("rbtLatheUMin"), LangText(LatheFeedMinMm));
}

// --- The lathe tool list -----------------------------------------------------------------

struct LatheToolList : LathePages {
    // The list widget of the window's lathe tool page.
    TToolListWidget& List() const { return Win->LatheToolPage().lsvLatheTools(); }
    std::vector<std::string> Captions() const
    {
        std::vector<std::string> captions;
        for (int i = 0; i < List().count(); ++i)
            captions.push_back(List().item(i)->text().toStdString());
        return captions;
    }
    // Builds the expected row text, for example "VNMG (" + size label + " 0.4)".
    std::string Caption(const char* name, const char* size) const
    {
        return std::string(name) + " (" + LangText(LatheToolSize) + " " + size + ")";
    }
    QPoint RowCentre(int row) const { return List().visualItemRect(List().item(row)).center(); }
    void DragRow(int from, int to)
    {
        // The press and release on the source row select it. The enter and drop events are then
        // sent straight to the viewport at the target row, so no drag loop of its own is started.
        QTest::mousePress(List().viewport(), Qt::LeftButton, {}, RowCentre(from));
        QTest::mouseRelease(List().viewport(), Qt::LeftButton, {}, RowCentre(from));
        QMimeData data;
        // The drop carries the list's own mime type with the list's DragTag as its data.
        data.setData(QString::fromLatin1(TToolListWidget::MimeType), List().DragTag());
        QDragEnterEvent enter(RowCentre(to), Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(List().viewport(), &enter);
        QDropEvent drop(QPointF(RowCentre(to)), Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(List().viewport(), &drop);
    }
};

TEST_F(LatheToolList, ChangedToolTakesTheOperationsInsert)
{
    TOpManagerField& op = Open(OpKind::LatheRough);
    EXPECT_EQ(Captions(), (std::vector<std::string>{Caption("VNMG", "0.4"), Caption("DCMT", "0.8"),
                                                    Caption("CCMT", "1.2")}));
    // The label shows the full path of the library file written by the fixture.
    EXPECT_EQ(Text("lblLatheToolsLibName"), Dir.File("tools/Lathe_mm.rlb"));

    // The insert geometry of the operation's tool, then a tool changed.
    Notifier.QueueDialog("TLatToolGeoDef", [this] {
        auto* dialog = Win->findChild<TLatToolGeoDef*>();
        dialog->NameEdit().setText(QStringLiteral("Mine"));
        dialog->RadiusEdit().setText(QStringLiteral("0.2"));
        return 0;
    });
    Click("sbtToolGeo");
    EXPECT_EQ(op.Parameters->ToolData->ToolName, "Mine");
    EXPECT_NE(Text("sbtToolGeo").find("Mine"), std::string::npos);
    // Modifying row 1 writes the operation's insert, Mine 0.2, into that row, together with the
    // spindle speed of 900 typed on the page.
    List().setCurrentRow(1);
    Type("txtLatheGiri", "900");
    Click("sbtLModifyTool");
    EXPECT_EQ(Captions()[1], Caption("Mine", "0.2"));
    EXPECT_EQ(CurrentToolLibrary()->Record(1).SpindleSpeed, 900);

    // A bad number: "465", the caption stays.
    Type("txtLatheFeedrate", ".");
    Click("sbtLModifyTool");
    ASSERT_EQ(Notifier.Messages().size(), 1u);
    EXPECT_EQ(Notifier.Messages()[0].Text, LangText(ToolBadNumber));
    EXPECT_EQ(Captions()[1], Caption("Mine", "0.2"));
}

TEST_F(LatheToolList, DragDeleteAndSaveReachTheFile)
{
    Open(OpKind::LatheFinish);
    // Dragging CCMT from row 2 onto row 0 gives CCMT, VNMG, DCMT. Deleting row 1 then removes
    // VNMG.
    DragRow(2, 0);
    EXPECT_EQ(Captions()[0], Caption("CCMT", "1.2"));
    List().setCurrentRow(1);
    List().findChild<QAction*>(QStringLiteral("mnuToolDelete"))->trigger();
    EXPECT_EQ(Captions(), (std::vector<std::string>{Caption("CCMT", "1.2"), Caption("DCMT", "0.8")}));

    // Saved under a name without extension: the lathe one is added.
    const std::string saved = Dir.File("tools/x");
    // The file dialog's answer is queued before the click. The request asks for the rlb suffix,
    // which is added to "x", and the reloaded file holds the two rows in their new order.
    Notifier.QueueFileName(saved);
    Click("sbtLatheSaveLib");
    EXPECT_EQ(Notifier.LastFileRequest().DefaultSuffix, "rlb");
    ASSERT_TRUE(std::filesystem::exists(saved + ".rlb"));
    EXPECT_EQ(Config->LatheLib, saved + ".rlb");
    TTornioLib reloaded;
    ASSERT_TRUE(reloaded.LoadFromFile(saved + ".rlb"));
    ASSERT_EQ(reloaded.Count(), 2);
    EXPECT_EQ(reloaded.Record(0).ToolName, "CCMT");

    // Opened again: a damaged file keeps the setting.
    const std::string bad = Dir.File("bad.rlb");
    // Three bytes make a file that is no library. Opening it leaves LatheLib pointing at the file
    // saved above, and the dialog offers only the rlb filter.
    kbtest::WriteFileBytes(bad, {1, 2, 3});
    Notifier.QueueFileName(bad);
    Click("sbtLatheOpenLib");
    EXPECT_EQ(Notifier.LastFileRequest().Filters.at(0).Extensions, std::vector<std::string>{"rlb"});
    EXPECT_EQ(Config->LatheLib, saved + ".rlb");
}

} // namespace
