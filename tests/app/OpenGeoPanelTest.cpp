// Opening DXF, SVG, image and STL files through File/Open onto a page of
// their own (offscreen): the open-geometry panel's information tree, its
// edits, radio buttons and buttons through the widgets, the placement they
// give the drawing, the dispatch by extension and the Vectorize refusal.

#include "app/FileCommands.h"

#include "cad/program/QV_00Prog.h"
#include "core/entities/Bitmap2D.h"
#include "core/entities/EntityRegistration.h"
#include "core/entities/QVGrezzo.h"
#include "core/entities/QV_STLSurf.h"
#include "core/geometry/Geometry.h"
#include "core/model/DrawingLimit.h"
#include "core/model/QV_01Cmp2D.h"
#include "core/settings/AppConfig.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "io/dxf/DXF2DImport.h"
#include "io/ui/DlgOpenGeo.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/RleBmp.h"
#include "tests/support/RecordingSeams.h"
#include "tests/support/RecordingView.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Two diagonals of the box (10, 10)-(30, 20) and a circle inside it.
const char* const TwoLinesDxf = "0\r\nSECTION\r\n2\r\nENTITIES\r\n"
                                "0\r\nLINE\r\n8\r\n0\r\n10\r\n10\r\n20\r\n10\r\n30\r\n0\r\n11\r\n30\r\n21\r\n20\r\n31\r\n0\r\n"
                                "0\r\nLINE\r\n8\r\n0\r\n10\r\n10\r\n20\r\n20\r\n30\r\n0\r\n11\r\n30\r\n21\r\n10\r\n31\r\n0\r\n"
                                "0\r\nCIRCLE\r\n8\r\n0\r\n10\r\n20\r\n20\r\n15\r\n30\r\n0\r\n40\r\n2\r\n"
                                "0\r\nENDSEC\r\n0\r\nEOF\r\n";

// A box of 10 x 20 x 5 from (1, 2, 3), as ASCII STL (two facets are enough
// to span it).
const char* const BoxStl = "solid box\n"
                           "facet normal 0 0 -1\nouter loop\nvertex 1 2 3\nvertex 11 2 3\nvertex 11 22 3\nendloop\nendfacet\n"
                           "facet normal 0 0 1\nouter loop\nvertex 1 2 8\nvertex 11 22 8\nvertex 1 22 8\nendloop\nendfacet\n"
                           "endsolid box\n";

struct OpenGeoPanel : ::testing::Test {
    // Commands is bound to Doc, Prg, View and Config, which are declared above it and so are built
    // first. Sheet is declared after Commands, but it is only reached through the hooks, and those
    // run later, during an open.
    OpenGeoPanel() : Config(""), Commands(Doc, Prg, View, Config)
    {
        RegisterEntityClasses();
        // Loading the english language file makes LangText return real strings, so the expected
        // tree lines and messages are built from the same keys the code reads. The destructor
        // clears the language file again.
        SetLanguageIni(OpenLanguageFile(KB_DATA_SOURCE_DIR, "english"));
        // Every panel is built on Sheet, which is how W finds its widgets by object name.
        Commands.OpenPageSheet = [this] { return &Sheet; };
        // Records the page key each open shows, for example "twOpDxf" for a DXF, so a test can
        // check that one open showed exactly one page.
        Commands.ShowOpenPage = [this](const std::string& key) { Captions.push_back(key); };
        // Hiding the tool window also frees the panel. That is why, after Done, OpenGeoPanel()
        // returns null and Hides reads 1.
        Commands.HideToolWin = [this] {
            ++Hides;
            Commands.FreeOpenGeoPanel();
        };
    }
    ~OpenGeoPanel() override { SetLanguageIni(nullptr); }

    // Looks up a child widget of Sheet by object name and records a failure naming it when it is
    // absent. If an earlier panel is still on Sheet, the lookup may find that panel's widget
    // instead, which is why one test reads through Frame().
    template <class T> T* W(const char* name) const
    {
        T* widget = Sheet.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Clears the edit with select-all and Backspace, then types the text key by key. The panel's
    // edit handlers therefore see every step; for "0.06" they see "0", "0.", "0.0" and then
    // "0.06".
    void Type(const char* edit, const char* text)
    {
        QLineEdit* e = W<QLineEdit>(edit);
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, QString::fromLatin1(text));
    }
    void Click(const char* button) { QTest::mouseClick(W<QAbstractButton>(button), Qt::LeftButton); }
    // As the edit test traces, Apply is on only while an edit or radio differs from what was last
    // placed, and Done is on only when nothing waits to be applied.
    bool ApplyOn() const { return W<QPushButton>("sbtOpenApply")->isEnabled(); }
    bool DoneOn() const { return W<QPushButton>("sbtOpenDone")->isEnabled(); }
    // Dereferences the drawing's bounds, so callers use it only after something has been read into
    // Doc.
    TRect2D Bounds() { return *Doc.GetDrawingBounds(); }
    // The arguments are left, bottom, right and top. They are compared with the two corners of the
    // bounds within 1e-9.
    void ExpectBounds(double l, double b, double r, double t)
    {
        const TRect2D bounds = Bounds();
        EXPECT_NEAR(bounds.FirstEdge.X, l, 1e-9);
        EXPECT_NEAR(bounds.FirstEdge.Y, b, 1e-9);
        EXPECT_NEAR(bounds.SecondEdge.X, r, 1e-9);
        EXPECT_NEAR(bounds.SecondEdge.Y, t, 1e-9);
    }
    // The messages shown since the notifier was cleared, the questions not.
    std::vector<std::string> Told() const
    {
        std::vector<std::string> texts;
        // Questions are skipped, so only the plain messages count.
        for (const auto& m : Notifier.Messages())
            if (!m.Question)
                texts.push_back(m.Text);
        return texts;
    }
    // Walks every item of the current panel's information tree in display order and keeps the
    // first column, so the indices match the lines as shown.
    std::vector<std::string> TreeLines() const
    {
        std::vector<std::string> lines;
        QTreeWidget* tree = Commands.OpenGeoPanel()->InfoTree();
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            lines.push_back((*it)->text(0).toStdString());
        return lines;
    }
    std::string OpenDxf()
    {
        // The upper-case extension is kept, so the tree's file-name line shows "frame.DXF" exactly
        // as written.
        const std::string dxf = Dir.File("frame.DXF");
        kbtest::WriteFileText(dxf, TwoLinesDxf);
        Commands.OpenGeo(dxf, false);
        return dxf;
    }
    // A picture of width x height at dpi, written by Qt.
    std::string WriteImage(const char* name, const char* format, int width, int height, int dpi)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        // A dpi of 0 leaves Qt's default resolution in the file. Otherwise dots per inch become
        // dots per metre; for example, 300 dpi gives qRound(11811.02) = 11811.
        if (dpi > 0) {
            image.setDotsPerMeterX(qRound(dpi / 0.0254));
            image.setDotsPerMeterY(qRound(dpi / 0.0254));
        }
        const std::string file = Dir.File(name);
        EXPECT_TRUE(image.save(QString::fromStdString(file), format));
        return file;
    }

    // Declared first, so the temporary directory outlives everything that reads its files.
    kbtest::TTempDir Dir;
    kbtest::TRecordingNotifier Notifier;
    kbtest::TRecordingWorkMonitor Monitor;
    kbtest::TRecordingDocumentView View;
    kbtest::TRecordingScene Scene;
    // Installs Scene as the view services for the fixture's lifetime.
    TViewServicesScope Services{TViewServices{&Scene, nullptr, nullptr, nullptr}};
    TAppConfig Config;
    TQV_01Cmp2D Doc;
    TQV_00Prog Prg;
    TFileCommands Commands;
    QWidget Sheet;
    std::vector<std::string> Captions;
    int Hides = 0;
};

TEST_F(OpenGeoPanel, ADxfTellsWhatWasReadAndStaysAtItsFileOrigin)
{
    const std::string dxf = OpenDxf();
    // Kind records how the last open ended.
    ASSERT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::DXF);
    ASSERT_NE(Commands.OpenGeoPanel(), nullptr);
    EXPECT_EQ(Captions, std::vector<std::string>{"twOpDxf"});
    // After a successful open, the status line asks for the placement.
    EXPECT_EQ(Monitor.StatusMessages.back(), LangText(LangKeys::String::StatusPlacement));
    const std::vector<std::string> tree = TreeLines();
    ASSERT_GE(tree.size(), 14u);
    // rfind at position 0 can only match at the start, so this checks that the first line begins
    // with the DXF title followed by " - Version: ".
    EXPECT_EQ(tree[0].rfind(LangText(LangKeys::String::OpenGeoDxf) + " - Version: ", 0), 0u);
    EXPECT_EQ(tree[1], LangText(LangKeys::String::GeoFileName) + "frame.DXF");
    EXPECT_EQ(tree[2], LangText(LangKeys::String::GeoMinimum) + " X10, Y10");
    EXPECT_EQ(tree[5], LangText(LangKeys::String::GeoSizeY) + " 10.");
    EXPECT_EQ(tree[7], LangText(LangKeys::String::StatsLines) + "2");
    EXPECT_EQ(tree[9], LangText(LangKeys::String::DxfCircles) + "1");
    EXPECT_EQ(tree[11], "Spline:0");
    // Exactly 14 lines, because the tree adds an inserts line only when the file has inserts.
    EXPECT_EQ(tree.size(), 14u) << "no inserts line without inserts";

    // A DXF opens at its file origin, so rbtOriginDxf is checked and the width edit shows 30 - 10
    // = 20. The Z size edit is off for a 2D drawing.
    EXPECT_TRUE(W<QRadioButton>("rbtOriginDxf")->isChecked());
    EXPECT_EQ(W<QLineEdit>("txtSizeX")->text(), "20");
    EXPECT_FALSE(W<QLineEdit>("txtSizeZ")->isEnabled());
    // Right after setup nothing differs from what was placed, so Apply is off and Done is on.
    EXPECT_FALSE(ApplyOn());
    EXPECT_TRUE(DoneOn());
    // Done right after the setup places as set (nothing moves) and hides.
    Click("sbtOpenDone");
    // The bounds are still the file's own.
    ExpectBounds(10, 10, 30, 20);
    EXPECT_EQ(Hides, 1);
    // The HideToolWin hook has freed the panel.
    EXPECT_EQ(Commands.OpenGeoPanel(), nullptr);
}

TEST_F(OpenGeoPanel, EditsMakeApplyAvailableAndApplyPlaces)
{
    OpenDxf();
    // Choosing the first corner as origin moves the box's lower left onto (0, 0). On Apply, (10,
    // 10)-(30, 20) becomes (0, 0)-(20, 10).
    Click("rbtOrigin1");
    EXPECT_TRUE(ApplyOn());
    EXPECT_FALSE(DoneOn());
    Click("sbtOpenApply");
    EXPECT_FALSE(ApplyOn());
    EXPECT_TRUE(DoneOn());
    ExpectBounds(0, 0, 20, 10);
    // Apply is off after an apply, so this click does nothing and the bounds stay.
    Click("sbtOpenApply"); // disabled: nothing happens
    ExpectBounds(0, 0, 20, 10);

    // The size edits keep the proportion: a width of 40 doubles the 20 x 10 box, so the Y edit
    // follows at 20.
    Type("txtSizeX", "40");
    EXPECT_EQ(W<QLineEdit>("txtSizeY")->text(), "20");
    EXPECT_TRUE(ApplyOn());
    Click("sbtOpenApply");
    ExpectBounds(0, 0, 40, 20);

    // A size of 0 changes nothing; later applies stay exact.
    Type("txtSizeX", "0");
    // With 0 typed, Apply stays off and Y keeps 20, so the scale set by 40 is not lost.
    EXPECT_FALSE(ApplyOn());
    EXPECT_EQ(W<QLineEdit>("txtSizeY")->text(), "20");
    // From a width of 0.06 the height follows at 0.06 * 10 / 20 = 0.03. Returning to 20 below
    // gives the first size exactly, so the small step left no rounding behind.
    Type("txtSizeX", "0.06");
    Click("sbtOpenApply");
    ExpectBounds(0, 0, 0.06, 0.03);
    Type("txtSizeX", "20");
    Click("sbtOpenApply");
    ExpectBounds(0, 0, 20, 10);

    // A typed origin at scale 2 is stored unscaled and clears the corners.
    Type("txtSizeX", "40");
    Type("txtOriginX", "5");
    EXPECT_DOUBLE_EQ(Commands.OpenGeoPanel()->Origin.X, 2.5);
    EXPECT_FALSE(W<QRadioButton>("rbtOrigin1")->isChecked());
    EXPECT_TRUE(Commands.OpenGeoPanel()->OriginTyped);
}

TEST_F(OpenGeoPanel, RotationAndThePickedOrigin)
{
    OpenDxf();
    // Places at the corner first, then returns to the file origin, so the rotation below starts
    // from a drawing that has already been placed once.
    Click("rbtOrigin1");
    Click("sbtOpenApply");
    Click("rbtOriginDxf");
    // Rotation about the file origin of the box (10, 10)-(30, 20): the
    // rotated box rests on the origin.
    Type("txtDxfRotate", "90");
    Click("sbtOpenApply");
    ExpectBounds(0, 0, 10, 20);

    // The rotation is set back to 0 first, so the origin shift below is traced without rotation.
    Type("txtDxfRotate", "0");
    // Set origin makes the panel wait for a click in the view.
    Click("sbtSetOrigin");
    TDlgOpenGeo& panel = *Commands.OpenGeoPanel();
    ASSERT_TRUE(panel.WaitsForViewClick());
    // What the interaction program does on the next left click.
    panel.StopWaitingForViewClick();
    // Shifting the origin to (3, 4) moves the file box (10, 10)-(30, 20) by (-3, -4), to (7,
    // 6)-(27, 16) once applied.
    panel.ShiftOrigin(TPoint2D{3, 4, 1});
    panel.Apply();
    ExpectBounds(7, 6, 27, 16);
    EXPECT_FALSE(panel.WaitsForViewClick());
}

TEST_F(OpenGeoPanel, TheColourBoxGivesTheDefaultPenAndBringsTheFileColoursBack)
{
    // The configured default pen colour, which the colour box gives to layer 7.
    Config.DefLayers = 0x123456;
    OpenDxf();
    // Layer 7 is changed after the open, so the test can see the box overwrite that change and
    // then bring it back.
    Doc.Layers().GetLayer(7).SetPenColor(0x0000FF);
    Doc.Layers().GetLayer(7).SetVisible(0);
    // Checking the box sets layer 7's pen to Config.DefLayers and makes the layer visible and
    // active again.
    Click("chkDxfAci");
    EXPECT_EQ(Doc.Layers().GetLayer(7).Pen().Color, 0x123456u);
    EXPECT_TRUE(Doc.Layers().GetLayer(7).Visible());
    EXPECT_TRUE(Doc.Layers().GetLayer(7).Active());
    // Unchecking restores the colour layer 7 had before the first click.
    Click("chkDxfAci");
    EXPECT_EQ(Doc.Layers().GetLayer(7).Pen().Color, 0x0000FFu);
}

TEST_F(OpenGeoPanel, AnSvgCountsItsObjects)
{
    const std::string svg = Dir.File("two.svg");
    // One path and one circle, which should give two objects.
    kbtest::WriteFileText(svg, "<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=\"M0 0 L10 0 L10 5\"/>"
                               "<circle cx=\"5\" cy=\"5\" r=\"2\"/></svg>");
    Commands.OpenGeo(svg, false);
    ASSERT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::SVG);
    EXPECT_EQ(Captions, std::vector<std::string>{"twOpSvg"});
    const std::vector<std::string> tree = TreeLines();
    // The SVG tree has seven lines; the last one counts the objects read.
    ASSERT_EQ(tree.size(), 7u);
    EXPECT_EQ(tree[0], LangText(LangKeys::String::OpenGeoSvg));
    EXPECT_EQ(tree[6], LangText(LangKeys::String::GeoObjects) + "2");
    // The rotate edit starts at 0, and a fully read file shows no message.
    EXPECT_EQ(W<QLineEdit>("txtDxfRotate")->text(), "0");
    EXPECT_TRUE(Notifier.Messages().empty());

    // Shapes left out are told: the drawing is incomplete.
    const std::string partly = Dir.File("partly.svg");
    // An x2 of 1e999 does not fit a double, so that line is left out while the other is read. The
    // open still counts as SVG, and the message says the drawing is incomplete.
    kbtest::WriteFileText(partly, "<svg><line x2=\"1e999\"/><line x2=\"1\"/></svg>");
    Commands.OpenGeo(partly, false);
    EXPECT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::SVG);
    ASSERT_FALSE(Notifier.Messages().empty());
    EXPECT_EQ(Notifier.Messages().back().Text, LangText(LangKeys::String::SvgPartlyRead));
    // Only the one line is there; the objects from the earlier open are not kept.
    EXPECT_EQ(Doc.ObjectsCount(), 1);
}

TEST_F(OpenGeoPanel, AnSvgComesInAtItsDeclaredSizeAndTheSizeEditsShowIt)
{
    // A frame around the page: its corners are the page's in user units.
    const auto page = [](const std::string& root, double w, double h) {
        // Builds an SVG whose only shape is a w by h rectangle at the origin, so its bounds are
        // the page's size.
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + root + "><rect width=\"" + std::to_string(w) +
               "\" height=\"" + std::to_string(h) + "\"/></svg>";
    };
    const struct {
        const char* Name;
        std::string Text;
        bool Millimetres;
        // Width and Height are the expected bounds in millimetres or inches, depending on
        // Millimetres.
        double Width, Height; // in the drawing's unit
        // SizeX and SizeY are the texts the size edits must show, in the same unit.
        const char* SizeX;
        const char* SizeY;
    } cases[] = {
        {"px", page(R"(width="192px" height="96px")", 192, 96), true, 50.8, 25.4, "50.8", "25.4"},
        {"px in inches", page(R"(width="192px" height="96px")", 192, 96), false, 2, 1, "2", "1"},
        {"pt and viewBox", page(R"(width="144pt" height="72pt" viewBox="0 0 20 10")", 20, 10), true, 50.8, 25.4,
         "50.8", "25.4"},
        {"unitless", page(R"(width="30" height="20")", 30, 20), true, 30, 20, "30", "20"},
        {"unitless in inches", page(R"(width="30" height="20")", 30, 20), false, 30, 20, "30", "20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case sets the drawing unit; it is set back to millimetres after the loop.
        Config.SetUnit(c.Millimetres);
        const std::string svg = Dir.File("page.svg");
        kbtest::WriteFileText(svg, c.Text);
        // Cleared so that Told shows only this open's messages.
        Notifier.Clear();
        Commands.OpenGeo(svg, false);
        ASSERT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::SVG);
        // SVG's Y runs down: the page hangs below the file's origin.
        ExpectBounds(0, -c.Height, c.Width, 0);
        // The edits of this open's panel (an earlier one waits to be freed).
        QWidget* frame = Commands.OpenGeoPanel()->Frame();
        ASSERT_NE(frame->findChild<QLineEdit*>("txtSizeX"), nullptr);
        EXPECT_EQ(frame->findChild<QLineEdit*>("txtSizeX")->text().toStdString(), c.SizeX);
        EXPECT_EQ(frame->findChild<QLineEdit*>("txtSizeY")->text().toStdString(), c.SizeY);
        EXPECT_TRUE(Told().empty());
    }
    Config.SetUnit(true);
}

TEST_F(OpenGeoPanel, AnSvgSaysWhatItLeftOutAndIsReadInPart)
{
    std::string partlyName = "none";
    // The hook receives the path of a file read only in part; "none" shows it was not called.
    Commands.OnFilePartlyRead = [&](const std::string& name) { partlyName = name; };
    const std::string svg = Dir.File("mixed.svg");
    kbtest::WriteFileText(svg, R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">)"
                               R"(<title>t</title><defs><path id="p" d="M0 0 L5 5"/></defs>)"
                               R"(<ellipse rx="3" ry="2"/><ellipse rx="1" ry="2"/><use xlink:href="#p" x="9"/>)"
                               R"(<rect width="4" height="2" rx="1"/><line x2="8"/>)"
                               R"(<svg width="5" height="5"><line x2="3"/></svg></svg>)");
    // The title and defs are not counted, and the defs path is not drawn. The two ellipses, the
    // use that refers to the path, the rect with rx and the nested svg (with its line) are left
    // out.
    Commands.OpenGeo(svg, false);
    ASSERT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::SVG);
    EXPECT_EQ(partlyName, svg);
    // A single message lists what was left out, counted by kind.
    ASSERT_EQ(Notifier.Messages().size(), 1u);
    EXPECT_EQ(Notifier.Messages()[0].Text, LangFormat(LangText(LangKeys::String::SvgLeftOut),
                                                      {"2 ellipse, 1 use, 1 rect with corner radii, 1 nested svg"}));
    // The rect with sharp corners and the line; not the defs path.
    EXPECT_EQ(Doc.ObjectsCount(), 2);

    // Only what is not read: nothing comes in, and the message says why.
    const std::string ellipses = Dir.File("ellipses.svg");
    // The file has only an ellipse and a text, so nothing comes in and the open fails.
    kbtest::WriteFileText(ellipses, R"(<svg xmlns="http://www.w3.org/2000/svg"><ellipse rx="3" ry="2"/>)"
                                    R"(<text x="1">a</text></svg>)");
    Notifier.Clear();
    Commands.OpenGeo(ellipses, false);
    EXPECT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::Failed);
    ASSERT_FALSE(Notifier.Messages().empty());
    // The left-out message and the nothing-read text form one message, joined by "\r\n".
    EXPECT_EQ(Notifier.Messages().back().Text,
              LangFormat(LangText(LangKeys::String::SvgLeftOut), {"1 ellipse, 1 text"}) + "\r\n" +
                  LangText(LangKeys::String::NothingRead));
    // A failed open keeps the previous drawing: the two objects from mixed.svg are still there.
    EXPECT_EQ(Doc.ObjectsCount(), 2);
}

TEST_F(OpenGeoPanel, AnSvgsLengthsWithUnitsComeInAtTheirSizeAndItsMarkersAreSaid)
{
    // A 100 mm page without a viewBox (user units of 1 px): a 20 x 10 mm
    // rectangle at (10, 5) mm, an arrow along its top written in cm and mm,
    // and a rectangle in em, which cannot be sized.
    std::string partlyName = "none";
    Commands.OnFilePartlyRead = [&](const std::string& name) { partlyName = name; };
    const std::string svg = Dir.File("units.svg");
    kbtest::WriteFileText(svg, R"m(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="100mm">)m"
                               R"m(<defs><marker id="arrow"><path d="M0 0 L2 1 L0 2z"/></marker></defs>)m"
                               R"m(<rect x="10mm" y="5mm" width="20mm" height="10mm"/>)m"
                               R"m(<line x1="1cm" y1="5mm" x2="30mm" y2="0.5cm" marker-end="url(#arrow)"/>)m"
                               R"m(<rect width="2em" height="1em"/></svg>)m");
    // The same file is opened once into a millimetre drawing and once into an inch drawing.
    for (const bool millimetres : {true, false}) {
        SCOPED_TRACE(millimetres);
        Config.SetUnit(millimetres);
        // The factor from millimetres to the drawing unit: 1 for millimetres, 1/25.4 for inches.
        const double unit = millimetres ? 1 : 1 / 25.4;
        Notifier.Clear();
        partlyName = "none";
        Commands.OpenGeo(svg, false);
        ASSERT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::SVG);
        // The mm rectangle and the line written in cm and mm come in; the em rectangle does not.
        EXPECT_EQ(Doc.ObjectsCount(), 2);
        // SVG's Y runs down: the rectangle hangs below the file's origin.
        ExpectBounds(10 * unit, -15 * unit, 30 * unit, -5 * unit);
        EXPECT_EQ(partlyName, svg);
        // The marker-end counts as one marker and the em rectangle as one shape with an unsized
        // length. The file is still reported as partly read.
        EXPECT_EQ(Told(), std::vector<std::string>{LangFormat(
                              LangText(LangKeys::String::SvgLeftOut),
                              {"1 marker, 1 shape with a length in em, ex or an unknown unit"})});
    }
    Config.SetUnit(true);
}

TEST_F(OpenGeoPanel, AnSvgLeavesOutWhatSvgDoesNotDrawOrTheDrawingCannotHoldAndSaysSo)
{
    // A 100 mm page of 100 user units (a user unit is a millimetre in either
    // drawing unit): a 20 x 10 mm rectangle at (10, 5) mm with a line along
    // its top, a square reaching to half a millimetre within the drawing's
    // limit and one a millimetre past it, a circle of a negative radius and
    // a rectangle of a blank height. A line has no middle vertex: its marker-mid is not said.
    const double limit = kDrawingLimitMm;
    std::string partlyName = "none";
    Commands.OnFilePartlyRead = [&](const std::string& name) { partlyName = name; };
    const std::string svg = Dir.File("limits.svg");
    kbtest::WriteFileText(svg, R"(<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="100mm" )"
                               R"(viewBox="0 0 100 100"><defs><marker id="dot"/></defs>)"
                               R"(<rect x="10" y="5" width="20" height="10"/>)"
                               R"m(<line x1="10" y1="5" x2="30" y2="5" style="marker: url(#dot)"/>)m"
                               "<rect x=\"" + std::to_string(limit - 1.5) + "\" width=\"1\" height=\"1\"/>"
                               "<rect x=\"" + std::to_string(limit) + "\" width=\"1\" height=\"1\"/>"
                               R"(<circle r="-10mm"/><rect width="5" height=""/></svg>)");
    for (const bool millimetres : {true, false}) {
        SCOPED_TRACE(millimetres);
        Config.SetUnit(millimetres);
        const double unit = millimetres ? 1 : 1 / 25.4;
        Notifier.Clear();
        partlyName = "none";
        Commands.OpenGeo(svg, false);
        ASSERT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::SVG);
        // Three objects come in: the first rectangle, the line and the near square.
        EXPECT_EQ(Doc.ObjectsCount(), 3);
        // SVG's Y runs down: the shapes hang below the file's origin.
        const TRect2D bounds = Bounds();
        EXPECT_NEAR(bounds.FirstEdge.X, 10 * unit, 1e-9);
        EXPECT_NEAR(bounds.FirstEdge.Y, -15 * unit, 1e-9);
        // The near square sets the right edge at limit - 0.5 mm, checked only within 1e-6 because
        // the value is large. With no y, its top at 0 sets the top edge.
        EXPECT_NEAR(bounds.SecondEdge.X, (limit - 0.5) * unit, 1e-6);
        EXPECT_NEAR(bounds.SecondEdge.Y, 0, 1e-9);
        EXPECT_EQ(partlyName, svg);
        // The marker shorthand gives the line a start and an end marker, so two are counted. The
        // blank height is counted with the unknown units. The square past the limit is not listed,
        // but it adds the partly-read text after "\r\n".
        EXPECT_EQ(Told(), std::vector<std::string>{
                              LangFormat(LangText(LangKeys::String::SvgLeftOut),
                                         {"2 marker, 1 shape with a length in em, ex or an unknown unit, "
                                          "1 shape with a negative width, height or radius"}) +
                              "\r\n" + LangText(LangKeys::String::SvgPartlyRead)});
    }
    Config.SetUnit(true);
}

TEST_F(OpenGeoPanel, ADxfLeavesOutWhatReachesBeyondTheDrawingsLimitAndSaysSo)
{
    // In drawing units: a line from (10, 5) to (30, 15), one to half a unit
    // within the drawing's limit and one a unit past it, and a block of a
    // unit line inserted at a scale of 1e300. The panel counts what came in:
    // the block's line and the two near lines, no insert.
    std::string partlyName = "none";
    Commands.OnFilePartlyRead = [&](const std::string& name) { partlyName = name; };
    for (const bool millimetres : {true, false}) {
        SCOPED_TRACE(millimetres);
        Config.SetUnit(millimetres);
        // The limit in the drawing unit: kDrawingLimitMm for millimetres, divided by 25.4 for
        // inches.
        const double limit = millimetres ? kDrawingLimitMm : kDrawingLimitMm / 25.4;
        // Builds a LINE entity from group codes 10/20 and 11/21, with "\n" line ends.
        const auto line = [](double x1, double y1, double x2, double y2) {
            return "0\nLINE\n10\n" + std::to_string(x1) + "\n20\n" + std::to_string(y1) + "\n11\n" +
                   std::to_string(x2) + "\n21\n" + std::to_string(y2) + "\n";
        };
        const std::string dxf = Dir.File(millimetres ? "limits-mm.dxf" : "limits-inch.dxf");
        // Block B holds a unit line from (0, 0) to (1, 0). The INSERT places it at a scale of
        // 1e300 in X and Y, which reaches past the limit.
        kbtest::WriteFileText(dxf, "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n70\n0\n10\n0\n20\n0\n" +
                                       line(0, 0, 1, 0) + "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
                                       line(10, 5, 30, 15) + line(10, 5, limit - 0.5, 5) + line(10, 5, limit + 1, 5) +
                                       "0\nINSERT\n2\nB\n10\n0\n20\n0\n41\n1e300\n42\n1e300\n" +
                                       "0\nENDSEC\n0\nEOF\n");
        Notifier.Clear();
        partlyName = "none";
        Commands.OpenGeo(dxf, false);
        ASSERT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::DXF);
        // The drawing holds the (10, 5)-(30, 15) line and the line ending at limit - 0.5. The line
        // past the limit and the insert are left out.
        EXPECT_EQ(Doc.ObjectsCount(), 2);
        const TRect2D bounds = Bounds();
        EXPECT_NEAR(bounds.FirstEdge.X, 10, 1e-9);
        EXPECT_NEAR(bounds.FirstEdge.Y, 5, 1e-9);
        EXPECT_NEAR(bounds.SecondEdge.X, limit - 0.5, 1e-6);
        EXPECT_NEAR(bounds.SecondEdge.Y, 15, 1e-9);
        EXPECT_EQ(partlyName, dxf);
        // The message counts the left-out entities by type and then adds the beyond-limit text
        // after "\r\n".
        EXPECT_EQ(Told(), std::vector<std::string>{LangFormat(LangText(LangKeys::String::DxfPartlyRead),
                                                              {"1 LINE, 1 INSERT"}) +
                                                   "\r\n" + std::string(DXFBeyondLimitMessage)});
        const std::vector<std::string> tree = TreeLines();
        ASSERT_GE(tree.size(), 8u);
        // The tree counts three lines, the block's own line among them, and shows no blocks line
        // with a count of 1.
        EXPECT_EQ(tree[7], LangText(LangKeys::String::StatsLines) + "3");
        EXPECT_EQ(std::count(tree.begin(), tree.end(), LangText(LangKeys::String::StatsBlocks) + "1"), 0);
    }
    Config.SetUnit(true);
}

TEST_F(OpenGeoPanel, ABmpIsSizedByItsResolution)
{
    // 300 x 150 px at 300 dpi.
    const std::string bmp = WriteImage("pic.bmp", "BMP", 300, 150, 300);
    Commands.OpenGeo(bmp, false);
    ASSERT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::BMP);
    EXPECT_EQ(Captions, std::vector<std::string>{"twOpBmp"});
    TDlgOpenGeo& panel = *Commands.OpenGeoPanel();
    // Scale is millimetres per pixel, 25.4 / 300, so 300 px give 25.4 mm and 150 px give 12.7 mm.
    EXPECT_DOUBLE_EQ(panel.Scale.X, 25.4 / 300);
    EXPECT_EQ(W<QLineEdit>("txtSizeX")->text(), "25.4");
    EXPECT_EQ(W<QLineEdit>("txtSizeY")->text(), "12.7");
    // A raster has no file origin: the corner radio is checked and rbtOriginDxf is never built.
    EXPECT_TRUE(W<QRadioButton>("rbtOrigin1")->isChecked());
    EXPECT_EQ(Sheet.findChild<QRadioButton*>("rbtOriginDxf"), nullptr);
    ASSERT_EQ(Doc.ObjectsCount(), 1);
    // The picture comes in as one bitmap object, and the decoded image keeps its pixel size.
    EXPECT_NE(dynamic_cast<TBitmap2D*>(Doc.GetObject(0)), nullptr);
    ExpectBounds(0, 0, 25.4, 12.7);
    EXPECT_EQ(Commands.ImportedImage().size(), QSize(300, 150));
    const std::vector<std::string> tree = TreeLines();
    EXPECT_EQ(tree[5], LangText(LangKeys::String::RasterResolution) + "300");
}

// The information tree gives the compression the BMP's header states; the
// files are written here: Qt's plain one and run-length coded ones of 8 and
// of 4 bits.
TEST_F(OpenGeoPanel, ABmpShowsTheCompressionItsHeaderStates)
{
    const std::string plain = WriteImage("plain.bmp", "BMP", 30, 15, 96);
    const std::string rle8 = Dir.File("rle8.bmp");
    kbtest::WriteFileBytes(rle8, kbtest::MakeRleBmp(false).Bytes);
    const std::string rle4 = Dir.File("rle4.bmp");
    kbtest::WriteFileBytes(rle4, kbtest::MakeRleBmp(true).Bytes);
    const struct {
        std::string File;
        const char* Shown;
    } cases[] = {{plain, "0"}, {rle8, "1"}, {rle4, "2"}, {plain, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File);
        Commands.OpenGeo(c.File, false);
        ASSERT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::BMP);
        const std::vector<std::string> tree = TreeLines();
        ASSERT_GE(tree.size(), 7u);
        // The header's compression value follows the label and a space.
        EXPECT_EQ(tree[6], LangText(LangKeys::String::RasterCompression) + " " + c.Shown);
    }
}

TEST_F(OpenGeoPanel, ARasterWithoutResolutionTakesAPixelForAUnit)
{
    const std::string bmp = WriteImage("plain.bmp", "BMP", 30, 15, 0);
    // The bytes are changed in place and written back on each round.
    std::vector<uint8_t> bytes = kbtest::ReadFileBytes(bmp);
    // Qt writes its default resolution: a header without one says 0; a
    // negative one would mirror the image and counts as none.
    for (uint8_t fill : {uint8_t{0x00}, uint8_t{0xFF}}) {
        SCOPED_TRACE(int(fill));
        // In the BMP header, bytes 38 to 45 hold the horizontal and vertical resolution as signed
        // 32-bit pixels per metre. 0x00 makes both 0, and 0xFF makes both -1.
        for (size_t n = 38; n < 46; ++n)
            bytes[n] = fill;
        kbtest::WriteFileBytes(bmp, bytes);
        Commands.OpenGeo(bmp, false);
        ASSERT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::BMP);
        // Without a usable resolution a pixel is one drawing unit, so 30 x 15 px give bounds of 30
        // x 15.
        EXPECT_DOUBLE_EQ(Commands.OpenGeoPanel()->Scale.X, 1);
        ExpectBounds(0, 0, 30, 15);
    }
}

TEST_F(OpenGeoPanel, AJpegIsSizedByItsDensityInTheUnitItsHeaderStates)
{
    // Qt's JPEG with its JFIF header rewritten: the unit byte 7 after the
    // "J", the big-endian densities after it. The expected width is the
    // pixel count times the pixel's own size in that unit.
    constexpr int width = 300, height = 120;
    const struct {
        const char* Name;
        int Unit, DensityX, DensityY;
        bool Millimetres;
        double Width;
        // ShownResolution is the dpi in the tree. 39 dots per cm is 39 * 2.54 = 99.06, shown as
        // 99, and 40 per cm is 101.6, shown as 102. Unit 0 gives only an aspect ratio, and unit 3
        // or a density of 0 give no resolution, so a pixel is one unit and 0 is shown.
        int ShownResolution;
    } cases[] = {
        {"dpi", 1, 100, 100, true, width * 25.4 / 100, 100},
        {"dpi in inches", 1, 100, 100, false, width / 100.0, 100},
        {"dots per cm", 2, 39, 39, true, width * 10.0 / 39, 99},
        {"dots per cm, uneven", 2, 40, 20, true, width * 10.0 / 40, 102},
        {"dots per cm in inches", 2, 40, 40, false, width * 10.0 / 40 / 25.4, 102},
        {"aspect ratio only", 0, 1, 1, true, width, 0},
        {"aspect ratio 2:1", 0, 2, 1, true, width, 0},
        {"unknown unit", 3, 300, 300, true, width, 0},
        {"dpi of 0", 1, 0, 0, true, width, 0},
        {"dots per cm of 0", 2, 0, 0, true, width, 0},
    };
    const std::string jpeg = WriteImage("scan.jpg", "JPEG", width, height, 0);
    const std::vector<uint8_t> written = kbtest::ReadFileBytes(jpeg);
    const std::string text(written.begin(), written.end());
    // Finds the JFIF identifier with its terminating zero; j is the index of its "J".
    const size_t j = text.find(std::string("JFIF\0", 5));
    ASSERT_NE(j, std::string::npos);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Config.SetUnit(c.Millimetres);
        // Each case starts again from Qt's unchanged bytes.
        std::vector<uint8_t> bytes = written;
        bytes[j + 7] = uint8_t(c.Unit);
        bytes[j + 8] = uint8_t(c.DensityX >> 8);
        bytes[j + 9] = uint8_t(c.DensityX & 0xFF);
        bytes[j + 10] = uint8_t(c.DensityY >> 8);
        bytes[j + 11] = uint8_t(c.DensityY & 0xFF);
        kbtest::WriteFileBytes(jpeg, bytes);
        Commands.OpenGeo(jpeg, false);
        ASSERT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::JPEG);
        // The height follows the pixel aspect, width * 120 / 300, whatever the Y density. In the
        // uneven case only the X density of 40 sizes the image.
        ExpectBounds(0, 0, c.Width, c.Width * height / width);
        EXPECT_EQ(TreeLines()[5], LangText(LangKeys::String::RasterResolution) + std::to_string(c.ShownResolution));
    }
    Config.SetUnit(true);
}

TEST_F(OpenGeoPanel, AJpegWithoutAWholeDensityHeaderTakesAPixelForAUnit)
{
    constexpr int width = 40, height = 20;
    // The file is written at 300 dpi, so the pixel-per-unit result below can only come from a
    // missed header.
    const std::string jpeg = WriteImage("plain.jpg", "JPEG", width, height, 300);
    const std::vector<uint8_t> written = kbtest::ReadFileBytes(jpeg);
    const std::string text(written.begin(), written.end());
    const size_t j = text.find(std::string("JFIF\0", 5));
    ASSERT_NE(j, std::string::npos);
    // No JFIF marker (its name changed), and a header pushed beyond the
    // bytes searched by a comment segment before it.
    std::vector<uint8_t> unnamed = written;
    // Changing a letter of the identifier leaves no JFIF marker to find.
    unnamed[j + 3] = 'X';
    // late holds the two start bytes, then a comment segment whose declared length 0x42 counts its
    // two length bytes plus 0x40 filler, then the rest. This moves the density header 0x44 bytes
    // later.
    std::vector<uint8_t> late(written.begin(), written.begin() + 2);
    const uint8_t comment[] = {0xFF, 0xFE, 0x00, 0x42};
    late.insert(late.end(), std::begin(comment), std::end(comment));
    late.insert(late.end(), 0x40, uint8_t('c'));
    late.insert(late.end(), written.begin() + 2, written.end());
    for (const auto& [name, bytes] : {std::pair{"no marker", unnamed}, std::pair{"late header", late}}) {
        SCOPED_TRACE(name);
        kbtest::WriteFileBytes(jpeg, bytes);
        Notifier.Clear();
        Commands.OpenGeo(jpeg, false);
        ASSERT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::JPEG);
        // Neither case shows a message; the image comes in at 40 x 20 units and the tree shows a
        // resolution of 0.
        EXPECT_TRUE(Told().empty());
        ExpectBounds(0, 0, width, height);
        EXPECT_EQ(TreeLines()[5], LangText(LangKeys::String::RasterResolution) + "0");
    }
}

TEST_F(OpenGeoPanel, AnStlIsPlacedByItsZRadiosAndSizesAndGivesTheStockItsBox)
{
    // Creates the global stock solid that the STL open resizes; it is freed at the end of the
    // test.
    RecreateStockSolid();
    const std::string stl = Dir.File("box.stl");
    kbtest::WriteFileText(stl, BoxStl);
    Commands.OpenGeo(stl, false);
    ASSERT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::STL);
    EXPECT_EQ(Captions, std::vector<std::string>{"twOpStl"});
    TDlgOpenGeo& panel = *Commands.OpenGeoPanel();
    // The STL comes in as the drawing's first object, a surface.
    auto* surface = dynamic_cast<TQV_STLSurf*>(Doc.GetObject(0));
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(W<QLineEdit>("txtSizeZ")->isEnabled());
    // The Z size edit is on and shows the box's depth, 8 - 3 = 5.
    EXPECT_EQ(W<QLineEdit>("txtSizeZ")->text(), "5");

    // Checks some edges of the surface box and the stock box's top, which follows the surface's
    // top Z.
    const auto expectBox = [&](TBox3D expected) {
        const TBox3D box = surface->Box3D();
        EXPECT_NEAR(box.FirstEdge.X, expected.FirstEdge.X, 1e-6);
        EXPECT_NEAR(box.FirstEdge.Z, expected.FirstEdge.Z, 1e-6);
        EXPECT_NEAR(box.SecondEdge.Y, expected.SecondEdge.Y, 1e-6);
        EXPECT_NEAR(box.SecondEdge.Z, expected.SecondEdge.Z, 1e-6);
        EXPECT_NEAR(StockSolid()->StockBox().SecondEdge.Z, expected.SecondEdge.Z, 1e-6);
    };
    // A corner takes Z top with it at first.
    Click("rbtOrigin1");
    EXPECT_TRUE(W<QRadioButton>("rbtZTop")->isChecked());
    Click("sbtOpenApply");
    // The corner goes to (0, 0) and the top to Z 0, giving (0, 0, -5)-(10, 20, 0).
    expectBox({{0, 0, -5}, {10, 20, 0}});
    // Z bottom puts the bottom at 0 instead.
    Click("rbtZBottom");
    Click("sbtOpenApply");
    expectBox({{0, 0, 0}, {10, 20, 5}});
    // A depth of 10 doubles the scale, so the width follows at 20 and the box becomes (0, 0,
    // 0)-(20, 40, 10).
    Type("txtSizeZ", "10");
    EXPECT_EQ(W<QLineEdit>("txtSizeX")->text(), "20");
    Click("sbtOpenApply");
    expectBox({{0, 0, 0}, {20, 40, 10}});
    // The file origin clears the Z choice.
    Click("rbtOriginDxf");
    EXPECT_FALSE(W<QRadioButton>("rbtZTop")->isChecked());
    EXPECT_FALSE(W<QRadioButton>("rbtZBottom")->isChecked());
    Click("sbtOpenApply");
    // At the file origin the scale of 2 applies to file coordinates: (1, 2, 3)-(11, 22, 8) becomes
    // (2, 4, 6)-(22, 44, 16).
    expectBox({{2, 4, 6}, {22, 44, 16}});
    EXPECT_EQ(panel.Scale.Z, 2);
    // The stock solid is global, so it is freed here and does not carry over to other tests.
    FreeStockSolid();
}

TEST_F(OpenGeoPanel, AnStlLeavesOutFacetsBeyondTheDrawingsLimitAndSaysSo)
{
    // The box's two facets, one reaching 5e6 units up in Z (within 1e8 mm,
    // beyond it in inches) and one reaching to 1e30 in X.
    std::string text = BoxStl;
    text.insert(text.find("endsolid"), "facet normal 0 0 1\nouter loop\nvertex 1 2 3\nvertex 11 2 3\nvertex 1 2 5e6\n"
                                       "endloop\nendfacet\n"
                                       "facet normal 0 0 1\nouter loop\nvertex 1 2 3\nvertex 1e30 2 3\nvertex 1 22 3\n"
                                       "endloop\nendfacet\n");
    const std::string stl = Dir.File("far.stl");
    kbtest::WriteFileText(stl, text);
    std::string partlyName = "none";
    Commands.OnFilePartlyRead = [&](const std::string& name) { partlyName = name; };
    for (const bool millimetres : {true, false}) {
        SCOPED_TRACE(millimetres);
        Config.SetUnit(millimetres);
        // tallKept says whether the facet's height of 5e6 fits the limit in the drawing unit.
        const bool tallKept = 5e6 <= kDrawingLimitMm / (millimetres ? 1 : 25.4);
        Notifier.Clear();
        partlyName = "none";
        Commands.OpenGeo(stl, false);
        ASSERT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::STL);
        // One surface holds the facets that remain.
        ASSERT_EQ(Doc.ObjectsCount(), 1);
        auto* surface = dynamic_cast<TQV_STLSurf*>(Doc.GetObject(0));
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->Mesh().Facets.size(), tallKept ? 3u : 2u);
        const TBox3D box = surface->Box3D();
        // The maximum X stays 11 because the facet reaching 1e30 is left out. The maximum Z is 5e6
        // only when the tall facet is kept; otherwise it is the box's 8.
        EXPECT_EQ(box.SecondEdge.X, 11);
        EXPECT_EQ(box.SecondEdge.Z, tallKept ? 5e6 : 8);
        EXPECT_EQ(partlyName, stl);
        const std::vector<std::string> told = Told();
        ASSERT_EQ(told.size(), 1u);
        // A single message gives the count of skipped facets: 1 in millimetres, 2 in inches.
        EXPECT_EQ(told[0], LangFormat(LangText(LangKeys::String::StlFacetsSkipped), {tallKept ? "1" : "2"}));
        // The reason is named, not only the count.
        EXPECT_NE(told[0].find("beyond the drawing's limit"), std::string::npos) << told[0];
    }
    Config.SetUnit(true);
}

TEST_F(OpenGeoPanel, TheExtensionChoosesTheKind)
{
    struct TCase {
        const char* Name;
        const char* Format;
        TOpenedFileKind Kind;
    };
    // The extension is matched without regard to case: .JPEG, .jpeg and .JpG open as JPEG and .BMP
    // as BMP. .jpe is refused even though the file is a valid JPEG.
    for (const TCase& c : {TCase{"a.JPEG", "JPEG", TOpenedFileKind::JPEG}, TCase{"b.jpeg", "JPEG", TOpenedFileKind::JPEG},
                           TCase{"c.JpG", "JPEG", TOpenedFileKind::JPEG}, TCase{"d.jpe", "JPEG", TOpenedFileKind::Failed},
                           TCase{"e.BMP", "BMP", TOpenedFileKind::BMP}}) {
        Notifier.Clear();
        Commands.OpenGeo(WriteImage(c.Name, c.Format, 8, 4, 96), false);
        EXPECT_EQ(Commands.OpenedFile().Kind, c.Kind) << c.Name;
        // Keeps the non-question messages, as Told does.
        std::vector<std::string> warnings;
        for (const auto& m : Notifier.Messages())
            if (!m.Question)
                warnings.push_back(m.Text);
        const bool refused = c.Kind == TOpenedFileKind::Failed;
        // A refused open shows just FileNotOpened; an accepted one shows nothing.
        EXPECT_EQ(warnings, refused ? std::vector<std::string>{LangText(LangKeys::String::FileNotOpened)}
                                    : std::vector<std::string>{})
            << c.Name;
    }
}

TEST_F(OpenGeoPanel, AFileThatCannotBeReadKeepsTheDrawing)
{
    OpenDxf();
    // The object count after the DXF open; each bad file must leave it unchanged.
    const int32_t objects = Doc.ObjectsCount();
    for (const char* name : {"bad.svg", "bad.bmp", "bad.jpg", "bad.stl"}) {
        const std::string file = Dir.File(name);
        kbtest::WriteFileText(file, "not what the name says <");
        Notifier.Clear();
        // Every question the open asks is answered Yes, so no question stops the open before the
        // reader has tried the file.
        Notifier.DefaultAnswer = EUserAnswer::Yes;
        // A reader may throw on the garbage. A throw and a return are both accepted, as long as
        // the drawing stays and Kind is Failed.
        try {
            Commands.OpenGeo(file, false);
        } catch (const std::exception&) {
            // The reader's error for the caller's event guard.
        }
        EXPECT_EQ(Doc.ObjectsCount(), objects) << name;
        EXPECT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::Failed) << name;
    }
}

TEST_F(OpenGeoPanel, TheBoxAndTheFitOfTheViewTakeOneWalkOfTheDrawing)
{
    // A square that counts how often its box is recomputed.
    class TCountingBox final : public TObject2D {
    public:
        // The square spans (x, y)-(x + size, y + size) and counts each bounds computation in the
        // caller's counter.
        TCountingBox(double x, double y, double size, int& computed)
            : TObject2D(-1), m_Rect(MakeRect2D(x, y, x + size, y + size)), m_Computed(computed)
        {
        }
        std::string_view ClassName() const override { return "TCountingBox"; }
        // Each call adds one to the counter and sets the fixed box.
        void ComputeBounds() override
        {
            ++m_Computed;
            SetBox(m_Rect);
        }
        void Draw() override {}
        void DrawOnCanvas(TCanvas2D&, bool) override {}
        void DrawOnCanvasTransformed(TCanvas2D&, const TMatrix4&) override {}
        void DrawSelected() override {}
        TIntRect GetScreenRect() override { return {}; }

    private:
        // A clone shares the same counter, so computations on copies are counted as well.
        std::unique_ptr<TGraphicObject> CloneObject() const override
        {
            return std::make_unique<TCountingBox>(m_Rect.FirstEdge.X, m_Rect.FirstEdge.Y,
                                                  m_Rect.SecondEdge.X - m_Rect.FirstEdge.X, m_Computed);
        }
        TRect2D m_Rect;
        int& m_Computed;
    };
    int computed[3] = {};
    // The squares span (-4, 1)-(-2, 3), (6, 7)-(9, 10) and (0, -5)-(1, -4), which together make
    // (-4, -5)-(9, 10).
    Doc.AddObject(-1, std::make_unique<TCountingBox>(-4, 1, 2, computed[0]));
    Doc.AddObject(-1, std::make_unique<TCountingBox>(6, 7, 3, computed[1]));
    Doc.AddObject(-1, std::make_unique<TCountingBox>(0, -5, 1, computed[2]));

    // After each step, every square must have computed its bounds exactly once and the view must
    // have zoomed once to the joined box. Counters and zooms are then reset for the next step.
    const auto expectOneWalkAndTheFit = [&](const char* step) {
        SCOPED_TRACE(step);
        for (int& count : computed) {
            EXPECT_EQ(count, 1);
            count = 0;
        }
        ASSERT_EQ(View.Zooms.size(), 1u);
        const TBox3D& fit = View.Zooms[0];
        EXPECT_EQ(fit.FirstEdge.X, -4);
        EXPECT_EQ(fit.FirstEdge.Y, -5);
        EXPECT_EQ(fit.SecondEdge.X, 9);
        EXPECT_EQ(fit.SecondEdge.Y, 10);
        View.Zooms.clear();
    };
    // Reset so that computations made while the squares were added are not counted.
    for (int& count : computed)
        count = 0;
    // The panel is built directly on Sheet with the fixture's view, not through an open.
    TDlgOpenGeo panel(Sheet, Doc, &View, Config);
    panel.SetupSvg(Dir.File("drawing.svg"));
    expectOneWalkAndTheFit("set up");
    // The size comes from the joined box: 9 - (-4) = 13 wide and 10 - (-5) = 15 high.
    EXPECT_EQ(panel.SizeX, 13);
    EXPECT_EQ(panel.SizeY, 15);
    // Apply walks the drawing once more and fits the view once more.
    panel.Apply();
    expectOneWalkAndTheFit("applied");
}

TEST_F(OpenGeoPanel, VectorizeNeedsAnOpenedImage)
{
    Notifier.QueueFileName(""); // the dialog cancelled
    // An empty queued name stands for a cancelled file dialog, so this open ends with Kind None.
    Commands.OpenGeo("", false);
    EXPECT_EQ(Commands.OpenedFile().Kind, TOpenedFileKind::None);
    bool started = false;
    // Records whether vectorizing would start.
    Commands.StartVectorize = [&](TBitmap2D&, const QImage&) { started = true; };
    // With no image opened, the click shows one message with NoImageOpened under the vectorize
    // caption and does not start.
    Commands.sbtVectClick();
    ASSERT_EQ(Notifier.Messages().size(), 1u);
    EXPECT_EQ(Notifier.Messages()[0].Text, LangText(LangKeys::String::NoImageOpened));
    EXPECT_EQ(Notifier.Messages()[0].Caption, LangText(LangKeys::String::VectorizeCaption));
    EXPECT_FALSE(started);

    // After a BMP has been opened, the same click starts vectorizing.
    Commands.OpenGeo(WriteImage("v.bmp", "BMP", 8, 4, 96), false);
    Commands.sbtVectClick();
    EXPECT_TRUE(started);
}

} // namespace
