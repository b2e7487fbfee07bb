// The label editor offscreen: rows with "+" and "-", numbers typed into the
// fields, and the position button driving the real interaction program.

#include "cad/ui/LabelEditor.h"

#include "cad/program/QV_00Prog.h"
#include "cad/scene/QVScene.h"
#include "cad/states/PositionStates.h"
#include "core/entities/Container2D.h"
#include "core/entities/Etichetta.h"
#include "core/entities/LabelServices.h"
#include "core/entities/Polyline2D.h"
#include "core/model/QV_01Cmp2D.h"
#include "core/settings/AppConfig.h"
#include "core/settings/Language.h"
#include "tests/cad/support/CADDriver.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/RecordingView.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// One stroke per text: from the baseline start up by the height and along
// by one unit per character.
class TOneStrokeText final : public TLabelTextConverter {
public:
    // The height is the rise of each stroke, and it stays 10 until the editor sets another.
    void SetTextHeight(double value) override { m_Height = value; }
    void SetCharSpacing(double) override {}
    // Every index the editor passes is recorded, so the font test can show that only a user's
    // choice reaches the converter.
    void SetStrokeFontIndex(int32_t value) override { FontIndexes.push_back(value); }
    void StrokeTextToPolylines(std::string_view text, std::vector<std::unique_ptr<TPolyline2D>>& polylines, float y,
                               float x) override
    {
        // Empty text gives no polyline, so its container has no children.
        if (text.empty())
            return;
        // Example: "AB" placed at (7, 2.5) with height 10 gives a stroke from (7, 2.5) to (9,
        // 12.5). Its first point is the baseline start that the position test reads back.
        const TPoint2D points[] = {MakePoint2D(x, y), MakePoint2D(x + text.size(), y + m_Height)};
        polylines.push_back(std::make_unique<TPolyline2D>(-1, points));
    }
    std::unique_ptr<TContainer2D> StrokeTextToContainer(std::string_view text) override
    {
        std::vector<std::unique_ptr<TPolyline2D>> polylines;
        StrokeTextToPolylines(text, polylines, 0, 0);
        std::vector<std::unique_ptr<TObject2D>> children;
        for (auto& polyline : polylines)
            children.push_back(std::move(polyline));
        return std::make_unique<TContainer2D>(-1, std::move(children));
    }

    std::vector<int32_t> FontIndexes; // every stroke font set

private:
    double m_Height = 10;
};

// Members are built in order: Doc, View and Prg come before Services, Driver, Label and Editor,
// which are given them, and are destroyed in reverse.
class LabelEditorTest : public ::testing::Test {
protected:
    LabelEditorTest()
    {
        SetLanguageIni(OpenLanguageFile(KB_DATA_SOURCE_DIR, "english"));
        // The fake converter is installed before BuildLabelEditors runs, and the previous one is
        // kept so the destructor can put it back.
        m_PreviousConverter = SetLabelTextConverter(&Converter);
        View.SetViewportSize(800, 600);
        // 0.1 drawing units a pixel, (0, 0) in the middle.
        View.ZoomToBox(TBox3D{{-24, -32, 0, 1}, {24, 32, 0, 1}});
        View.SetDocument(&Doc);
        // The rows are built after the language is loaded, so captions and buttons read "(1)
        // Label", "Position" and "Apply".
        Editor.BuildLabelEditors();
    }
    ~LabelEditorTest() override
    {
        SetLabelTextConverter(m_PreviousConverter);
        SetLanguageIni(nullptr);
    }

    bool Idle() const
    {
        // Idle means the program is not busy and its current state belongs to the program's idle
        // class.
        return !Prg.Busy() && Prg.CurrentState() && Prg.CurrentState()->StateClass() == Prg.IdleClass();
    }
    bool Positioning() const
    {
        return Prg.CurrentState() && Prg.CurrentState()->StateClass() == StateClassOf<TQV_40PosizionaContainer>();
    }
    QPushButton* Button(const char* name, int row = -1) const
    {
        // With a row of 0 or more, only the button whose "Tag" property equals that row matches;
        // otherwise the first button with the name does. The result is null when no button
        // matches.
        for (QPushButton* button : Editor.findChildren<QPushButton*>(QString::fromLatin1(name)))
            if (row < 0 || button->property("Tag").toInt() == row)
                return button;
        return nullptr;
    }
    std::vector<QString> RowCaptions() const
    {
        std::vector<QString> captions;
        // Captions are collected in findChildren order, which the tests compare as row order.
        for (QLabel* caption : Editor.findChildren<QLabel*>(QStringLiteral("lblEti1")))
            captions.push_back(caption->text());
        return captions;
    }
    // Types into the field as the user does, then Enter.
    static void TypeInto(QLineEdit* field, const QString& text, bool enter)
    {
        ASSERT_NE(field, nullptr);
        // The text is cleared through key events rather than setText, so the editor's edit
        // handlers see it as typing.
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, text);
        // Without Enter only the per-keystroke handling runs, which the height test relies on.
        if (enter)
            QTest::keyClick(field, Qt::Key_Return);
    }

    TOneStrokeText Converter;
    kbtest::TRecordingNotifier Notifier;
    kbtest::TRecordingShell Shell;
    TAppConfig Config{""};
    TQV_01Cmp2D Doc;
    TQVScene View{Config};
    kbtest::TRecordingReadout Readout;
    TQV_00Prog Prg;
    TViewServicesScope Services{TViewServices{&View.SceneBuilder(), &View, &Readout, &Prg}};
    // Points are mapped to screen pixels through the view, so MoveTo and Click land at the given
    // drawing coordinates.
    kbtest::TCADDriver Driver{Prg, View, [this](const TPoint2D& p) { return View.PointToScreen(p); }, Shell};
    TEtichetta Label{false};
    TLabelEditor Editor{Label, &Prg, &Doc};

private:
    TLabelTextConverter* m_PreviousConverter = nullptr;
};

TEST_F(LabelEditorTest, PlusAndMinusAddAndDropRows)
{
    EXPECT_EQ(RowCaptions(), (std::vector<QString>{"(1) Label"}));
    // The label starts with one row, and each "+" appends one.
    QTest::mouseClick(Button("sbtEtiAdd"), Qt::LeftButton);
    QTest::mouseClick(Button("sbtEtiAdd"), Qt::LeftButton);
    EXPECT_EQ(Label.LabelCount(), 3);
    EXPECT_EQ(RowCaptions(), (std::vector<QString>{"(1) Label", "(2) Label", "(3) Label"}));
    EXPECT_EQ(Editor.Field(2, "edtEtiHeight")->text(), "10");
    EXPECT_EQ(Button("sbtEtiPosXY", 2)->text(), "Position");
    EXPECT_EQ(Button("sbtEtiApply")->text(), "Apply");

    // Four clicks are made for three rows. With no row given, Button takes the first remove button
    // each time.
    for (int i = 0; i < 4; ++i)
        QTest::mouseClick(Button("sbtEtiRemove"), Qt::LeftButton);
    EXPECT_EQ(Label.LabelCount(), 0);
    EXPECT_EQ(Editor.RowCount(), 0);
    EXPECT_TRUE(RowCaptions().empty());
}

TEST_F(LabelEditorTest, NumbersAreTakenWhenCompleteAndRefusedWithoutRaising)
{
    TDatiEtichetta& entry = Label.Labels()[0];
    QLineEdit* x = Editor.Field(0, "edtEtiX");
    // A lone "-" is neither taken nor marked as refused, so the user can keep typing.
    TypeInto(x, "-", false);
    EXPECT_EQ(entry.X, 0.0f) << "a lone sign is not a number yet";
    EXPECT_FALSE(TLabelEditor::IsRefused(*x));
    QTest::keyClicks(x, "12,5"); // the key filter types the comma as a point
    EXPECT_EQ(x->text(), "-12.5");
    // X is taken while typing, with no Enter needed.
    EXPECT_EQ(entry.X, -12.5f);

    QLineEdit* height = Editor.Field(0, "edtEtiHeight");
    TypeInto(height, "7", false);
    EXPECT_EQ(entry.Height, 10.0f) << "the height is taken when the field is left";
    QTest::keyClick(height, Qt::Key_Return);
    EXPECT_EQ(entry.Height, 7.0f);
    // A malformed number is refused on Enter. The stored height keeps its last good value, and the
    // field is marked.
    TypeInto(height, "1.2.3", true);
    EXPECT_EQ(entry.Height, 7.0f);
    EXPECT_TRUE(TLabelEditor::IsRefused(*height));
    height->setText("1e99"); // pasted (no key filter); no single holds it
    QTest::keyClick(height, Qt::Key_Return);
    EXPECT_EQ(entry.Height, 7.0f);
    EXPECT_TRUE(TLabelEditor::IsRefused(*height));
    TypeInto(height, "2.5", true);
    EXPECT_EQ(entry.Height, 2.5f);
    EXPECT_FALSE(TLabelEditor::IsRefused(*height));
    // Refusals are shown only on the field and raise no message.
    EXPECT_TRUE(Notifier.Messages().empty());

    // The text field, like X, is taken as it is typed.
    TypeInto(Editor.Field(0, "edtEtiText"), "KB", false);
    EXPECT_EQ(entry.Text, "KB");
}

TEST_F(LabelEditorTest, PositionButtonLetsTheTextFollowAndTheClickFillsXAndY)
{
    // An empty text starts nothing.
    QTest::mouseClick(Button("sbtEtiPosXY", 0), Qt::LeftButton);
    EXPECT_TRUE(Idle());

    TypeInto(Editor.Field(0, "edtEtiText"), "AB", false);
    QTest::mouseClick(Button("sbtEtiPosXY", 0), Qt::LeftButton);
    EXPECT_TRUE(Positioning());
    // While positioning, each cursor move writes the point into X and Y.
    Driver.MoveTo({4, 5, 1});
    EXPECT_EQ(Editor.Field(0, "edtEtiX")->text(), "4");
    EXPECT_EQ(Editor.Field(0, "edtEtiY")->text(), "5");

    // The click ends positioning, fixes X and Y, and applies the label, so the document gets the
    // outline container.
    Driver.Click({7, 2.5, 1});
    EXPECT_TRUE(Idle());
    EXPECT_EQ(Editor.Field(0, "edtEtiX")->text(), "7");
    EXPECT_EQ(Editor.Field(0, "edtEtiY")->text(), "2.5");
    EXPECT_EQ(Label.Labels()[0].X, 7.0f);
    EXPECT_EQ(Label.Labels()[0].Y, 2.5f);
    // The click applied: the outlines stand at the picked point.
    TContainer2D* outlines = Label.OutlineContainer(&Doc);
    ASSERT_NE(outlines, nullptr);
    EXPECT_EQ(Doc.ObjectsCount(), 1);
    TGraphicObjIterator it = outlines->Objects().GetIterator();
    // The first point of the first stroke is the baseline start, so it must equal the picked
    // point.
    const auto& stroke = dynamic_cast<TPolyline2D&>(*it.First()).Points();
    EXPECT_EQ(stroke.Get(0).X, 7.0);
    EXPECT_EQ(stroke.Get(0).Y, 2.5);

    // Rows rebuilt while the text follows the cursor are not written to.
    QTest::mouseClick(Button("sbtEtiPosXY", 0), Qt::LeftButton);
    // "+" rebuilds the rows while the text follows the cursor. The click at (1, 1) must then leave
    // row 0 and its field at 7.
    QTest::mouseClick(Button("sbtEtiAdd"), Qt::LeftButton);
    Driver.Click({1, 1, 1});
    EXPECT_TRUE(Idle());
    EXPECT_EQ(Label.Labels()[0].X, 7.0f);
    EXPECT_EQ(Editor.Field(0, "edtEtiX")->text(), "7");
}

TEST_F(LabelEditorTest, TheFontPickerShowsTheLabelsFontAndSetsTheConverters)
{
    // The stored font is set before the names arrive, so the picker must select it without
    // notifying the converter.
    Label.SetFontIndex(1);
    Editor.SetFontNames({"cursive", "futural", "scripts"});
    auto* picker = Editor.findChild<QComboBox*>(QStringLiteral("cmbEtiFont"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->currentIndex(), 1);
    EXPECT_TRUE(Converter.FontIndexes.empty()) << "showing the stored font changes nothing";
    picker->setCurrentIndex(2);
    EXPECT_EQ(Label.FontIndex(), 2);
    // Picker index 2 reaches the converter as 3.
    EXPECT_EQ(Converter.FontIndexes, (std::vector<int32_t>{3}));

    // A font that could not be read keeps its place, so the later ones keep
    // their numbers, but cannot be chosen; a label stored in it still shows it.
    Editor.SetFontNames({"cursive", "futural", "scripts"}, {true, false, true});
    EXPECT_EQ(picker->count(), 3);
    EXPECT_EQ(PickerItemsEnabled(*picker), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(picker->itemText(2), "scripts");
    // Label font 1 is the unreadable one, yet it stays current after the names are set again.
    Label.SetFontIndex(1);
    Editor.SetFontNames({"cursive", "futural", "scripts"}, {true, false, true});
    EXPECT_EQ(picker->currentIndex(), 1);
}

// Not a check: a picture of the editor with three labels for review, written
// when KB_SHOTS_DIR names a folder (scripts/shots/label-editor.sh).
TEST_F(LabelEditorTest, DISABLED_ShotForReview)
{
    // The test is disabled, so it runs only when asked for, and it skips unless a folder is named.
    const QString folder = qEnvironmentVariable("KB_SHOTS_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "KB_SHOTS_DIR not set";
    Label.Labels()[0] = {"KESTRABEL", 10.0f, 20.0f, 10.0f, 1.0f};
    Label.AppendLabel();
    Label.Labels()[1] = {"Part 7", 10.0f, 5.0f, 6.0f, 0.5f};
    Label.AppendLabel();
    Label.Labels()[2] = {"2026-12", -3.5f, -12.0f, 4.0f, 1.0f};
    Editor.SetFontNames({"cursive", "futural", "rowmans", "scripts"});
    // The labels were written directly into Label, so the rows are built again to show them.
    Editor.BuildLabelEditors();
    Editor.resize(320, 420);
    Editor.show();
    // The short wait lets the show and layout events be processed before the grab.
    QTest::qWait(50);
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/label-editor.png");
    ASSERT_TRUE(Editor.grab().save(file));
    // Prints the file's path on standard output.
    std::printf("%s\n", file.toLocal8Bit().constData());
}

} // namespace
