// Stroke fonts keep their numbers when one of them cannot be read. A copy
// of the shipped font folder has each font in turn truncated, emptied or
// overwritten with noise (the three taking turns); a drawing with a text in every font, saved while
// all of them read, is opened again: each text keeps the font of its place
// in the folder's listing (worked out here from the folder itself), the
// text of the damaged font opens without a font, with the message of an
// empty slot, and gets its font back once the file is mended.

#include "io/text/Testo2Container.h"

#include "core/entities/EntityRegistration.h"
#include "core/entities/JustifiedVectText2D.h"
#include "core/entities/VectFont.h"
#include "core/file/DocumentFile.h"
#include "core/file/Stream.h"
#include "core/geometry/Geometry.h"
#include "core/model/ClassRegistry.h"
#include "core/model/QV_01Cmp2D.h"
#include "tests/support/RecordingNotifier.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace stroke_font_places_test {

using namespace kbtest;

namespace {

// What tells one font from another: per character its code, stroke count
// and extents.
using TFingerprint = std::vector<std::tuple<int, int, double, double, double, double>>;

TFingerprint Fingerprint(const TVectFont& font)
{
    TFingerprint f;
    for (int code = 0; code < TVectFont::kCharCount; ++code)
        if (const TVectChar* ch = font.GetChar(static_cast<uint8_t>(code))) {
            const TRect2D& e = ch->Extents();
            f.emplace_back(code, ch->StrokesCount(), e.FirstEdge.X, e.FirstEdge.Y, e.SecondEdge.X, e.SecondEdge.Y);
        }
    return f;
}

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The "*.fnd" files of the folder in name order, letter case aside.
std::vector<std::string> FontFilesInOrder(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (Lower(entry.path().extension().string()) == ".fnd")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return Lower(a) == Lower(b) ? a < b : Lower(a) < Lower(b);
    });
    return names;
}

std::string Stem(const std::string& name) { return std::filesystem::path(name).stem().string(); }

std::vector<uint8_t> Noise(size_t size)
{
    std::vector<uint8_t> bytes(size);
    uint32_t x = 2024;
    for (uint8_t& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 24);
    }
    return bytes;
}

struct StrokeFontPlaces : ::testing::Test {
    StrokeFontPlaces()
    {
        RegisterEntityClasses();
        std::filesystem::copy(std::filesystem::path(KB_DATA_DIR) / "SFonts", Fonts);
    }
    ~StrokeFontPlaces() override
    {
        CADSysClearFontRegistry();
        QV_00ClearClassRegistry();
    }
    // A fresh start: an empty registry, the list filled from the copy.
    TStrokeFontList Fill()
    {
        CADSysClearFontRegistry();
        TTesto2Container converter;
        return converter.FillStrokeFontList(Program.Path().string());
    }
    // The texts of the document by their string (each is its font's name).
    static std::map<std::string, TJustifiedVectText2D*> Texts(TQV_01Cmp2D& doc)
    {
        std::map<std::string, TJustifiedVectText2D*> texts;
        TGraphicObjIterator it = doc.ObjectsIterator();
        for (TGraphicObject* o = it.First(); o; o = it.Next())
            if (auto* text = dynamic_cast<TJustifiedVectText2D*>(o))
                texts[text->Text()] = text;
        return texts;
    }

    TRecordingNotifier Notifier;
    TTempDir Program;
    const std::filesystem::path Fonts = Program.Path() / "SFonts";
};

} // namespace

TEST_F(StrokeFontPlaces, EveryTextKeepsItsFontWhenAnotherFontCannotBeRead)
{
    const std::vector<std::string> files = FontFilesInOrder(Fonts);
    ASSERT_GE(files.size(), 3u);
    // Each file's own font, read here straight from the file.
    std::vector<TFingerprint> prints;
    std::vector<std::vector<uint8_t>> originals;
    for (const std::string& file : files) {
        TFileStream stream((Fonts / file).string(), TFileStream::TMode::OpenRead);
        prints.push_back(Fingerprint(*TVectFont::CreateFromStream(stream)));
        originals.push_back(ReadFileBytes((Fonts / file).string()));
    }

    // Font k + 1 is the k-th file: a drawing with a text in every font,
    // each text saying its font's name.
    const TStrokeFontList intact = Fill();
    ASSERT_EQ(intact.Names.size(), files.size());
    TQV_01Cmp2D drawing;
    for (size_t k = 0; k < files.size(); ++k) {
        TVectFont* font = CADSysFindFontByIndex(static_cast<int16_t>(k + 1));
        ASSERT_EQ(Fingerprint(*font), prints[k]) << files[k];
        const double y = 10.0 * static_cast<double>(k);
        drawing.AddObject(-1, std::make_unique<TJustifiedVectText2D>(0, font, MakeRect2D(0, y, 50, y + 5), 5.0,
                                                                     Stem(files[k])));
    }
    const std::string saved = Program.File("fonts.kvx");
    drawing.SaveToFile(saved);

    const struct {
        const char* Name;
        std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> Damage;
    } damages[] = {
        {"truncated",
         [](const std::vector<uint8_t>& b) { return std::vector<uint8_t>(b.begin(), b.begin() + b.size() / 2); }},
        {"empty", [](const std::vector<uint8_t>&) { return std::vector<uint8_t>(); }},
        {"garbage", [](const std::vector<uint8_t>& b) { return Noise(b.size()); }},
    };
    // Each font in turn, the three damages taking turns.
    for (size_t i = 0; i < files.size(); ++i) {
        const auto& damage = damages[i % std::size(damages)];
        SCOPED_TRACE(std::string(damage.Name) + " " + files[i]);
        const std::string damaged = (Fonts / files[i]).string();
        WriteFileBytes(damaged, damage.Damage(originals[i]));
        const TStrokeFontList list = Fill();
        // Every font in its place, the damaged one named and unreadable.
        std::vector<std::string> names;
        for (const std::string& file : files)
            names.push_back(Stem(file));
        EXPECT_EQ(list.Names, names);
        ASSERT_EQ(list.Readable.size(), files.size());
        for (size_t k = 0; k < files.size(); ++k)
            EXPECT_EQ(list.Readable[k], k != i) << files[k];
        ASSERT_EQ(list.Errors.size(), 1u);
        EXPECT_EQ(list.Errors[0].rfind(files[i] + ": ", 0), 0u) << list.Errors[0];
        EXPECT_EQ(list.Text, Stem(files[i == 0 ? 1 : 0]));

        // The drawing opens with each text in the font of its place.
        Notifier.Clear();
        TQV_01Cmp2D reopened;
        ASSERT_FALSE(reopened.LoadFromFile(saved, false).Partial);
        std::map<std::string, TJustifiedVectText2D*> texts = Texts(reopened);
        ASSERT_EQ(texts.size(), files.size());
        for (size_t k = 0; k < files.size(); ++k) {
            const TJustifiedVectText2D* text = texts[Stem(files[k])];
            ASSERT_NE(text, nullptr) << files[k];
            EXPECT_EQ(text->FontIndex(), static_cast<int32_t>(k + 1)) << files[k];
            if (k == i) {
                EXPECT_EQ(text->Font(), nullptr);
            } else {
                ASSERT_NE(text->Font(), nullptr) << files[k];
                EXPECT_EQ(Fingerprint(*text->Font()), prints[k]) << files[k] << " opened in another font";
            }
        }
        ASSERT_EQ(Notifier.Messages().size(), 1u);
        EXPECT_EQ(Notifier.Messages()[0].Text, "Font class not found. Font not assigned");

        // Saved without its font, the text keeps its number: with the
        // file mended it has its font again (once for each damage).
        if (i >= std::size(damages)) {
            WriteFileBytes(damaged, originals[i]);
            continue;
        }
        const std::string again = Program.File("again.kvx");
        reopened.SaveToFile(again);
        WriteFileBytes(damaged, originals[i]);
        Fill();
        TQV_01Cmp2D mended;
        ASSERT_FALSE(mended.LoadFromFile(again, false).Partial);
        const TJustifiedVectText2D* text = Texts(mended)[Stem(files[i])];
        ASSERT_NE(text, nullptr);
        ASSERT_NE(text->Font(), nullptr);
        EXPECT_EQ(Fingerprint(*text->Font()), prints[i]);
    }
}

} // namespace stroke_font_places_test
