// The vectorise page on its own (offscreen), driven through its widgets:
// the slider and spin-box twins, the redraws they cause, the Done rule,
// Cancel, the layer button and the arc-filter fields.

#include "app/toolwin/VectorizePage.h"

#include "core/entities/Bitmap2D.h"
#include "core/model/QV_01Cmp2D.h"
#include "core/settings/LangKeys.h"
#include "core/settings/Language.h"
#include "io/trace/Bmp2Vector.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/RecordingSeams.h"
#include "tests/support/RecordingView.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The recording scene, counting the redraws of image planes.
class TPlaneCountingScene final : public TSceneBuilder {
public:
    // Every call is passed on to the recording scene unchanged; only UpdatePlane adds a count.
    TSceneNodeId Group(TSceneGroup group) const override { return m_Scene.Group(group); }
    TSceneNodeId CreateGroup(TSceneNodeId parent, const std::string& name) override
    {
        return m_Scene.CreateGroup(parent, name);
    }
    TSceneNodeId AddLines(TSceneNodeId group, const TSceneLines& lines) override { return m_Scene.AddLines(group, lines); }
    TSceneNodeId AddPoints(TSceneNodeId group, const TScenePoints& p) override { return m_Scene.AddPoints(group, p); }
    TSceneNodeId AddPolygon(TSceneNodeId group, const TScenePolygon& p) override { return m_Scene.AddPolygon(group, p); }
    TSceneNodeId AddPlane(TSceneNodeId group, const TScenePlane& plane) override { return m_Scene.AddPlane(group, plane); }
    TSceneNodeId AddMesh(TSceneNodeId group, const TSceneMesh& mesh) override { return m_Scene.AddMesh(group, mesh); }
    TSceneNodeId AddSolid(TSceneNodeId group, const TSceneSolid& solid) override { return m_Scene.AddSolid(group, solid); }
    void UpdateLines(TSceneNodeId node, const TSceneLines& lines) override { m_Scene.UpdateLines(node, lines); }
    void UpdateSolid(TSceneNodeId node, const TSceneSolid& solid) override { m_Scene.UpdateSolid(node, solid); }
    // Counts each image-plane redraw so a test can check how many redraws a single value change
    // causes.
    void UpdatePlane(TSceneNodeId node, const TScenePlane& plane) override
    {
        ++PlaneUpdates;
        m_Scene.UpdatePlane(node, plane);
    }
    void AppendLines(TSceneNodeId node, const std::vector<TVector3D>& nodes) override { m_Scene.AppendLines(node, nodes); }
    void AppendLinesRun(TSceneNodeId node, const std::vector<TVector3D>& nodes) override
    {
        m_Scene.AppendLinesRun(node, nodes);
    }
    void MoveMesh(TSceneNodeId node, const TVector3D& position) override { m_Scene.MoveMesh(node, position); }
    void SetNodeVisible(TSceneNodeId node, bool visible) override { m_Scene.SetNodeVisible(node, visible); }
    void RemoveNode(TSceneNodeId node) override { m_Scene.RemoveNode(node); }
    void ClearGroup(TSceneNodeId group) override { m_Scene.ClearGroup(group); }

    int PlaneUpdates = 0;

private:
    kbtest::TRecordingScene m_Scene;
};

// Each test starts with an 8 by 8 white image whose pixels 2 to 5 in both directions hold
// 0xFF204060. The image is added to the document as a bitmap from (0,0) to (8,8), and the page is
// started on it.
struct VectorizePage : ::testing::Test {
    VectorizePage()
    {
        SetLanguageIni(OpenLanguageFile(KB_DATA_SOURCE_DIR, "english"));
        QImage image(8, 8, QImage::Format_ARGB32);
        image.fill(0xFFFFFFFF);
        for (int y = 2; y < 6; ++y)
            for (int x = 2; x < 6; ++x)
                image.setPixel(x, y, 0xFF204060);
        Source = image;
        Bitmap = Doc.AddObject(-1, std::make_unique<TBitmap2D>(-1, TPoint2D{0, 0, 1}, TPoint2D{8, 8, 1}, image));
        // Hiding the tool window counts the call and frees the page's vectoriser; the Cancel test
        // relies on this.
        Page.HideToolWin = [this] {
            ++Hides;
            Page.Free();
        };
        // Start takes the document's bitmap and the untouched source image.
        Page.Start(*Bitmap, Source);
    }
    ~VectorizePage() override { SetLanguageIni(nullptr); }

    // Finds a child of the sheet by object name, and records a failure naming it when it is
    // absent.
    template <class T> T* W(const char* name) const
    {
        T* widget = Sheet.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    kbtest::TRecordingNotifier Notifier;
    kbtest::TRecordingWorkMonitor Monitor;
    TPlaneCountingScene Scene;
    // The scene is installed as view services before Doc and the page are built, since members
    // start in declaration order.
    TViewServicesScope Services{TViewServices{&Scene, nullptr, nullptr, nullptr}};
    TQV_01Cmp2D Doc;
    QImage Source;
    TBitmap2D* Bitmap = nullptr;
    QWidget Sheet;
    // The page is built on Sheet and Doc, both declared above it, so both exist before the page is
    // made.
    TVectorizePage& Page = *new TVectorizePage(Sheet, Doc);
    int Hides = 0;
};

TEST_F(VectorizePage, SliderAndSpinBoxShowOneValueAndRedrawOnce)
{
    Scene.PlaneUpdates = 0;
    // Moving the slider sets its spin box and the red threshold, and redraws the plane once, not
    // once per twin.
    W<QSlider>("tbrRosso")->setValue(200);
    EXPECT_EQ(W<QSpinBox>("sedRosso")->value(), 200);
    EXPECT_EQ(Scene.PlaneUpdates, 1) << "one redraw";
    EXPECT_EQ(Page.Vectorizer()->Settings.RedThreshold, 200);

    QSpinBox* green = W<QSpinBox>("sedVerde");
    // Typing into a spin box moves its slider the other way round.
    green->selectAll();
    QTest::keyClicks(green, "50");
    EXPECT_EQ(W<QSlider>("tbrVerde")->value(), 50);
    EXPECT_EQ(Page.Vectorizer()->Settings.GreenThreshold, 50);
    // The pixel (0x20, 0x40, 0x60) is light once every threshold is below it.
    W<QSpinBox>("sedRosso")->setValue(10);
    W<QSpinBox>("sedVerde")->setValue(10);
    W<QSpinBox>("sedBlu")->setValue(10);
    // (3,3) lies inside the coloured block, so with all three thresholds at 10 it turns white.
    EXPECT_EQ(Bitmap->Bitmap().pixel(3, 3), 0xFFFFFFFFu);
}

TEST_F(VectorizePage, DoneWaitsForAPreviewAndCancelAddsNothing)
{
    // Done stays disabled until a preview exists, and the original is not shown at first.
    EXPECT_FALSE(W<QPushButton>("sbtVectDone")->isEnabled());
    EXPECT_FALSE(W<QCheckBox>("chkViewOriginal")->isChecked());
    const int32_t objects = Doc.ObjectsCount();
    QTest::mouseClick(W<QPushButton>("sbtVectCancel"), Qt::LeftButton);
    // Cancel hides the tool window once, which frees the vectoriser, and the document gains no
    // object.
    EXPECT_EQ(Hides, 1);
    EXPECT_EQ(Page.Vectorizer(), nullptr);
    EXPECT_EQ(Doc.ObjectsCount(), objects);
}

TEST_F(VectorizePage, TheLayerButtonNamesTheCurrentLayer)
{
    const QString caption = QString::fromStdString(LangToolWinCaption(LangKeys::frmToolWin::sbtVecOnLayer));
    // Layer 0 shows as " 0" and layer 12 as "12", so the number is padded to two characters after
    // the caption.
    EXPECT_EQ(W<QPushButton>("sbtVecOnLayer")->text(), caption + " 0");
    // The layer dialog is replaced by a hook that makes layer 12 current.
    Page.RunLayerDialog = [this] { Doc.SetCurrentLayer(12); };
    QTest::mouseClick(W<QPushButton>("sbtVecOnLayer"), Qt::LeftButton);
    EXPECT_EQ(W<QPushButton>("sbtVecOnLayer")->text(), caption + "12");
}

TEST_F(VectorizePage, TheArcFilterFieldsFollowTheirBox)
{
    const char* fields[] = {"txtVecFilterTol", "txtVecFilterMin", "txtVecFilterMax"};
    for (const char* field : fields)
        EXPECT_FALSE(W<QLineEdit>(field)->isEnabled()) << field;
    // Clicking a fixed point inside the box ticks it, enabling the three fields and their labels.
    // A second click unticks it and disables them again.
    QTest::mouseClick(W<QCheckBox>("chkVecFilter"), Qt::LeftButton, {}, QPoint(6, 8));
    for (const char* field : fields)
        EXPECT_TRUE(W<QLineEdit>(field)->isEnabled()) << field;
    EXPECT_TRUE(W<QLabel>("lblVecFilterMin")->isEnabled());
    QTest::mouseClick(W<QCheckBox>("chkVecFilter"), Qt::LeftButton, {}, QPoint(6, 8));
    EXPECT_FALSE(W<QLineEdit>("txtVecFilterMax")->isEnabled());
}

// The tracer draws outlines only: while centre-line tracing is ticked the
// report says so above its own lines, a new image keeps the note, and the
// note goes with the tick.
TEST_F(VectorizePage, TickedCentrelineTracingSaysItIsNotDone)
{
    QPlainTextEdit* report = W<QPlainTextEdit>("memVecReport");
    auto says = [report] { return report->toPlainText().contains(QStringLiteral("Centre-line tracing is not done")); };
    EXPECT_FALSE(says());
    QTest::mouseClick(W<QCheckBox>("chkCenterline"), Qt::LeftButton, {}, QPoint(6, 8));
    ASSERT_TRUE(W<QCheckBox>("chkCenterline")->isChecked());
    // Ticking adds the note at once, together with a mention that the output is unsmoothed.
    EXPECT_TRUE(says()) << report->toPlainText().toStdString();
    EXPECT_TRUE(report->toPlainText().contains(QStringLiteral("unsmoothed")));

    QTest::mouseClick(W<QPushButton>("sbtPreviewVect"), Qt::LeftButton);
    // After a preview the note is the first line, and every other line comes from the vectoriser's
    // report.
    const QStringList lines = report->toPlainText().split(QLatin1Char('\n'));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.front().startsWith(QStringLiteral("Centre-line tracing is not done")));
    EXPECT_EQ(size_t(lines.size()), 1 + Page.Vectorizer()->Report.size());

    // Starting on the image again clears the report down to the note alone, while the tick stays.
    Page.Start(*Bitmap, Source);
    EXPECT_EQ(report->toPlainText(), lines.front());
    // Unticking removes the note and leaves the report empty.
    QTest::mouseClick(W<QCheckBox>("chkCenterline"), Qt::LeftButton, {}, QPoint(6, 8));
    EXPECT_FALSE(says());
    EXPECT_TRUE(report->toPlainText().isEmpty());
}

} // namespace
