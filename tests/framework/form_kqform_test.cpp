// The base form: preparation of its components, translation from the
// language packages, message texts, and the disabled glyph images.
#include <cstring>
#include <fstream>
#include <sstream>

#include "FormTestSupport.h"
#include "framework/KQForm.h"
#include "platform/base/CodePage.h"
#include "platform/vcl/BtnDBCombo.h"
#include "platform/vcl/Buttons.h"
#if KQ_GEN >= 9
#include "controls/KqBtnDBEdit.h"
#endif

namespace kqtest {
namespace {

using kq::GB;

// Reads the whole file in binary mode, so line ends stay as written. A file that cannot be opened
// gives an empty string.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The default background differs from both colours used for 'd' and 'l', so no drawn pixel is
// mistaken for a transparent one.
const kq::TColor T = kq::RGB(128, 128, 0);

// A glyph from rows of characters: '.' transparent, 'd' dark, 'l' light.
kq::TOwned<kq::TBitmap> Glyph(std::initializer_list<const char*> rows, kq::TColor transparent = T) {
  kq::TOwned<kq::TBitmap> b(kq::Create<kq::TBitmap>());
  const int h = static_cast<int>(rows.size());
  // The first row sets the width. There must be at least one row, and the others must not be
  // shorter, since each is read up to this width.
  const int w = static_cast<int>(std::strlen(*rows.begin()));
  b->SetSize(w, h);
  int y = 0;
  for (const char* row : rows) {
    for (int x = 0; x < w; ++x)
      b->SetPixelColor(x, y, row[x] == '.' ? transparent : row[x] == 'd' ? kq::RGB(10, 20, 30) : kq::RGB(250, 240, 230));
    ++y;
  }
  // The colour is set explicitly, so it does not depend on which pixel happens to lie in a corner.
  b->SetTransparentColor(transparent);
  return b;
}

// ---- the disabled image -------------------------------------------------------------------

#if KQ_GEN >= 9

const kq::TColor kFace = kq::ColorToRGB(kq::clBtnFace);
const kq::TColor kLight = kq::ColorToRGB(kq::clBtnHighlight);
const kq::TColor kShadow = kq::ColorToRGB(kq::clBtnShadow);


// The image as rows: 'f' face, 'h' highlight, 's' shadow, '?' other.
std::vector<std::string> Picture(const kq::TBitmap& b) {
  std::vector<std::string> rows;
  for (int y = 0; y < b.Height(); ++y) {
    std::string row;
    for (int x = 0; x < b.Width(); ++x) {
      const kq::TColor c = b.PixelColor(x, y);
      // Colours are tested in this order, so if two system colours were equal the earlier letter
      // would win. A '?' in a failed comparison shows a colour that the embossing should not
      // produce.
      row += c == kFace ? 'f' : c == kLight ? 'h' : c == kShadow ? 's' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

// Dark pixels, and light ones that touch transparency, become shadow with a highlight one pixel to
// the right and below. A dark pixel at (1,1) gives 's' there and 'h' at (2,2). Light pixels
// without a transparent neighbour vanish into the face colour, and the image's edge does not count
// as transparency, so a lone "l" gives "f". A highlight that would fall outside is dropped, as for
// "..d".
TEST(DisabledGlyphTest, DarkPixelsAndTheRimOfLightOnesAreEmbossed) {
  struct Case {
    const char* name;
    std::initializer_list<const char*> glyph;
    std::vector<std::string> picture;
  };
  const Case cases[] = {
      {"all transparent", {"...", "..."}, {"fff", "fff"}},
      {"a dark pixel", {"...", ".d.", "..."}, {"fff", "fsf", "ffh"}},
      {"a light pixel beside transparency", {"...", ".l.", "..."}, {"fff", "fsf", "ffh"}},
      {"a light pixel inside", {"lll", "lll", "lll"}, {"fff", "fff", "fff"}},
      {"light inside, rim outside", {".lll", ".lll", ".lll"}, {"fsff", "fshf", "fshf"}},
      {"one dark pixel", {"d"}, {"s"}},
      {"one light pixel", {"l"}, {"f"}},
      {"clipped at the edge", {"..d", "..d"}, {"ffs", "ffs"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto src = Glyph(c.glyph);
    auto disabled = kqr::CreateDisabledBitmap(src.get());
    EXPECT_EQ(Picture(*disabled), c.picture);
  }
}

// A black background is as dark as a pixel can be, so it has to be told apart by the transparent
// colour and not by brightness. The picture must equal that of the light pixel on the default
// background.
TEST(DisabledGlyphTest, ABlackTransparentColourStillGivesAnOutline) {
  auto src = Glyph({"...", ".l.", "..."}, kq::RGB(0, 0, 0));
  auto disabled = kqr::CreateDisabledBitmap(src.get());
  EXPECT_EQ(Picture(*disabled), (std::vector<std::string>{"fff", "fsf", "ffh"}));
}

TEST(DisabledGlyphTest, NoGlyphGivesAnEmptyImage) {
  auto none = kqr::CreateDisabledBitmap(nullptr);
  // The result is still a bitmap object, just without content, so callers need no null check on
  // it.
  EXPECT_TRUE(none->Empty());
  // There is nothing to compare afterwards; the test is that the call returns for a null glyph.
  kqr::AddDisabledGlyph(nullptr);
}

TEST(DisabledGlyphTest, TheGlyphGrowsTheDisabledHalf) {
  auto g = Glyph({".d.", "ldl"});
  // AddDisabledGlyph changes its argument in place, so an untouched twin is needed to compare the
  // left half with.
  auto original = Glyph({".d.", "ldl"});
  kqr::AddDisabledGlyph(g.get());
  ASSERT_EQ(g->Width(), 6);
  ASSERT_EQ(g->Height(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(g->PixelColor(x, y), original->PixelColor(x, y)) << x << "," << y;
  // Columns 3 to 5 hold the disabled image. Column 4 matches column 1 of the glyph, whose dark
  // pixel turns to shadow, and column 3 matches the transparent column 0, which turns to face
  // colour.
  EXPECT_EQ(g->PixelColor(4, 0), kShadow);
  EXPECT_EQ(g->PixelColor(3, 0), kFace);
}

#endif

// ---- preparing the components -----------------------------------------------------------------

struct GlyphForm {
  // Builds a form with one of each component that FormCreate prepares. The settings and the client
  // ini are written before the form exists, and the glyphs are set before FormCreate, which works
  // on the components as it finds them.
  explicit GlyphForm(kq::test::PlatformFixture& platform, const std::string& uiCodePage) {
    platform.settings().libraryPath = {KQ_OUTSIDE_DIR};
    platform.writeCorvaneRegistry();
    platform.writeFile("client/CorvaneC.ini", "[CodePage]\r\nUICodePage=" + uiCodePage + "\r\n");
    form.reset(kq::Create<kqr::TKQForm>(nullptr));
    one = new kq::TBitBtn(form.get());
    one->SetGlyph(Glyph({"d.", ".d"}).get());
    one->SetNumGlyphs(1);
    two = new kq::TBitBtn(form.get());
    // This glyph is 4 pixels wide and declared as two images of 2 by 2, the case that must not
    // grow again.
    two->SetGlyph(Glyph({"d.d.", ".d.d"}).get());
    two->SetNumGlyphs(2);
    speed = new kq::TSpeedButton(form.get());
    speed->SetGlyph(Glyph({"d.", ".d"}).get());
    speed->SetNumGlyphs(1);
    panel = new kqr::TSelectPanel(form.get());
    for (kq::TSpeedButton* b : PanelButtons()) {
      b->SetGlyph(Glyph({"d.", ".d"}).get());
      b->SetNumGlyphs(1);
    }
    combo = new kq::TKqBtnDBCombo(form.get());
    combo->Button()->SetGlyph(Glyph({"d.", ".d"}).get());
    combo->Button()->SetNumGlyphs(1);
    label = new kq::TLabel(form.get());
#if KQ_GEN >= 9
    btnEdit = new kqr::TKqBtnDBEdit(form.get());
    btnEdit->DialogButton()->SetGlyph(Glyph({"d.", ".d"}).get());
    btnEdit->DialogButton()->SetNumGlyphs(1);
#endif
    // FormCreate is called by hand and last; a component added after it would miss the
    // preparation.
    form->FormCreate(form.get());
  }
  // Lists all five buttons of the panel, including the two range buttons, so that the test can
  // show that those two are treated differently.
  std::vector<kq::TSpeedButton*> PanelButtons() const {
    return {panel->btnList, panel->btnDelete, panel->btnClear, panel->btnBegin, panel->btnFinal};
  }
  // The form owns the components created with it, so the pointers below are plain references that
  // end with the form.
  kq::TOwned<kqr::TKQForm> form;
  kq::TBitBtn* one = nullptr;
  kq::TBitBtn* two = nullptr;
  kq::TSpeedButton* speed = nullptr;
  kqr::TSelectPanel* panel = nullptr;
  kq::TKqBtnDBCombo* combo = nullptr;
  kq::TLabel* label = nullptr;
#if KQ_GEN >= 9
  kqr::TKqBtnDBEdit* btnEdit = nullptr;
#endif
};

TEST(KQFormTest, OneImageGlyphsGetADisabledImageInTheCurrentFlavour) {
  kq::test::PlatformFixture platform;
  GlyphForm g(platform, "936");
  // Each source glyph is 2 pixels wide with one image. With the disabled half added it is 4 wide
  // with two images; in the older flavour it stays at 2 and one.
  const int grown = kqr::kIsCurrentGeneration ? 4 : 2;
  const int images = kqr::kIsCurrentGeneration ? 2 : 1;
  for (kq::TSpeedButton* b : std::initializer_list<kq::TSpeedButton*>{g.speed, g.panel->btnList, g.panel->btnDelete,
                                                                    g.panel->btnClear, g.combo->Button()}) {
    SCOPED_TRACE(b->Name());
    EXPECT_EQ(b->Glyph()->Width(), grown);
    EXPECT_EQ(b->NumGlyphs(), images);
  }
  EXPECT_EQ(g.one->Glyph()->Width(), grown);
  EXPECT_EQ(g.one->NumGlyphs(), images);
#if KQ_GEN >= 9
  EXPECT_EQ(g.btnEdit->DialogButton()->Glyph()->Width(), 4);
  EXPECT_EQ(g.btnEdit->DialogButton()->NumGlyphs(), 2);
#endif
  // Two images already: left alone; a panel's range buttons too.
  EXPECT_EQ(g.two->Glyph()->Width(), 4);
  EXPECT_EQ(g.two->NumGlyphs(), 2);
  EXPECT_EQ(g.panel->btnBegin->Glyph()->Width(), 2);
  EXPECT_EQ(g.panel->btnFinal->NumGlyphs(), 1);
}

// Only the interface code page "437" changes the fonts here. For the other two the character set
// must stay at the default and the name must not be Tahoma, so the comparison with the flag checks
// both directions.
TEST(KQFormTest, AnEnglishInterfaceForcesTheFontsOfEveryComponent) {
  for (const char* ui : {"437", "936", "950"}) {
    SCOPED_TRACE(ui);
    // Each pass gets a new platform with its own ini. It is declared before the form, so it is
    // still there when the form is destroyed.
    kq::test::PlatformFixture platform;
    GlyphForm g(platform, ui);
    const bool english = std::string(ui) == "437";
    for (kq::TControl* c : std::initializer_list<kq::TControl*>{g.one, g.speed, g.panel, g.label}) {
      EXPECT_EQ(c->Font()->Charset(), english ? 134 : kq::DEFAULT_CHARSET);
      EXPECT_EQ(c->Font()->Name() == "Tahoma", english);
    }
  }
}

// ---- translation -------------------------------------------------------------------------------

class TranslateTest : public FormTest {
protected:
  // The file is named after the form class it translates and lies in the folder of its language.
  // It has to be written before the form translates itself.
  void Package(const std::string& name, const std::string& xml, const std::string& lang = "CHS") {
    platform.writeFile("client/MultiLanguage/" + lang + "/" + name + ".Lng", xml);
  }
};

TEST_F(TranslateTest, PackagesOfTheClassChainApplyFromTheBaseUp) {
  // Both packages set the caption and the base alone sets the hint. "own" together with "base
  // hint" therefore proves that the base is applied first and then overridden, not replaced as a
  // whole.
  Package("TKQForm", R"(<TKQForm><lblInfo Caption="base" Hint="base hint"/></TKQForm>)");
  Package("TfrmTstUnit", R"(<TfrmTstUnit><lblInfo Caption="own"/></TfrmTstUnit>)");
  auto form = NewForm();
  (*form)->Translate(true);
  EXPECT_EQ((*form)->lblInfo->Caption(), "own");
  EXPECT_EQ((*form)->lblInfo->Hint(), "base hint");
  // Without the ancestors only the form's own package; without the base
  // only what lies above it.
  (*form)->lblInfo->SetHint("");
  (*form)->TranslateComponent(form->get(), false);
  EXPECT_EQ((*form)->lblInfo->Hint(), "");
  (*form)->TranslateComponentNoBase(form->get(), true);
  // The ancestors are included here, but the package that carries the hint belongs to the base
  // class, which this call leaves out.
  EXPECT_EQ((*form)->lblInfo->Hint(), "");
  (*form)->Translate(true);
  EXPECT_EQ((*form)->lblInfo->Hint(), "base hint");
}

TEST_F(TranslateTest, WithoutPackagesNothingChanges) {
  auto form = NewForm();
  (*form)->Translate(true);
  EXPECT_EQ((*form)->lblInfo->Caption(), "info");
  EXPECT_EQ((*form)->tsOption1->Caption(), GB("基本选项"));
}

TEST_F(TranslateTest, AMalformedPackageIsSkippedWithOneLogLine) {
  // The lblInfo element is never closed, so the text is not well-formed XML. The whole package is
  // dropped, and the error must not stop the form's own package from being applied.
  Package("TKQForm", R"(<TKQForm><lblInfo Caption="x"></TKQForm>)");
  Package("TfrmTstUnit", R"(<TfrmTstUnit><lblInfo Caption="own"/></TfrmTstUnit>)");
  auto form = StartedForm();
  (*form)->Show();
  EXPECT_EQ((*form)->lblInfo->Caption(), "own");
  std::vector<std::string> lines;
  // The iterator throws if the log folder does not exist, so a missing log fails the test as well.
  // Lines from all files are gathered, because the error must be logged once in total and not once
  // per file or per translation.
  for (const auto& e : std::filesystem::directory_iterator(platform.clientDir() / "Log")) {
    std::istringstream in(ReadAll(e.path()));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_NE(e.path().filename().string().find("libstrs"), std::string::npos);
  }
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("TKQForm"), std::string::npos);
}

TEST_F(TranslateTest, MessagesFromTheFormsPackage) {
  Package("TfrmBaseGene", R"(<TfrmBaseGene><sKnown Msg="known text"/></TfrmBaseGene>)");
  auto form = NewForm();
  EXPECT_EQ((*form)->GetLangMsg("TfrmBaseGene", "sKnown", "default", false), "known text");
  // The default text comes back when the package has no such message, and in the next call when
  // there is no package for the class at all.
  EXPECT_EQ((*form)->GetLangMsg("TfrmBaseGene", "sOther", "default", true), "default");
  EXPECT_EQ((*form)->GetLangMsg("TfrmNone", "sKnown", "default", false), "default");
}

TEST_F(TranslateTest, ATraditionalInterfaceShowsTheSameCaptionsOnEveryShow) {
  platform.setCodePage(950);
  platform.settings().libraryPath = {KQ_OUTSIDE_DIR};
  // The code pages are read when the form starts, so the ini must be in place before StartedForm.
  WriteClientIni("127.0.0.1", 211, "[CodePage]\r\nUICodePage=950\r\nDBCodePage=950\r\n");
  Package("TfrmTstUnit", R"(<TfrmTstUnit><lblInfo Caption="資訊"/></TfrmTstUnit>)", "CHT");
  auto form = StartedForm();
  ASSERT_EQ((*form)->GetUIConvertMode(), 2);
  // Two sources are compared: a caption from the package, expected in code page 950, and a
  // designed caption without a translation, which is converted from GB to Big5.
  const AnsiString info = kq::WideToMultiByte(950, u"資訊");
  const AnsiString page = (*form)->KqConverter->GBToBig5(GB("基本选项"));
  // If the conversion left the bytes alone, the checks below could not tell a converted caption
  // from an unconverted one.
  ASSERT_NE(page, GB("基本选项"));
  // The second pass matters most: a caption that is already converted must not go through the
  // conversion again, which would garble it.
  for (int show = 1; show <= 2; ++show) {
    SCOPED_TRACE(show);
    (*form)->Show();
    EXPECT_EQ((*form)->lblInfo->Caption(), info);
    EXPECT_EQ((*form)->tsOption1->Caption(), page);
    (*form)->Hide();
  }
}

} // namespace
} // namespace kqtest
