// Colours, fonts, text metrics, bitmaps and the recording and raster
// canvases.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/Exceptions.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/TypInfo.h"
#include "tests/support/Fixture.h"

namespace kq {
namespace {

// The image as rows of letters, one per pixel, so expected pictures read
// as pictures. A colour without a letter shows as '?'.
std::vector<std::string> Picture(const TBitmap& bitmap, const std::map<TColor, char>& letters) {
  std::vector<std::string> rows;
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::string row;
    for (int x = 0; x < bitmap.Width(); ++x) {
      // Colours are matched by exact value, so system colours must be keyed by the RGB they
      // resolve to: a pixel painted clBtnShadow is looked up as clGray, 128 in all three channels.
      auto it = letters.find(bitmap.PixelColor(x, y));
      row += it == letters.end() ? '?' : it->second;
    }
    rows.push_back(row);
  }
  return rows;
}

// Paints a picture given as letters.
void Paint(TBitmap& bitmap, const std::vector<std::string>& rows, const std::map<char, TColor>& colors) {
  // The first row sets the width, so there must be at least one row and the rows should be equally
  // long. A letter without an entry in the colour map throws from at(), which fails the test at
  // once.
  bitmap.SetSize(static_cast<int>(rows.front().size()), static_cast<int>(rows.size()));
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x)
      bitmap.SetPixelColor(static_cast<int>(x), static_cast<int>(y), colors.at(rows[y][x]));
}

template <class T>
TOwned<T> Make() {
  // The TOwned holds the created object, so a test passes the raw pointer on with get() and does
  // not free it by hand.
  return TOwned<T>(Create<T>());
}

// A handler target for OnChange. It ignores the sender and just counts, so a test can either reset
// the count before a step or compare the running total.
class ChangeCounter : public TObject {
public:
  void Changed(TObject*) { ++count; }
  int count = 0;
};

// ---------------------------------------------------------------------------

TEST(Colors, IdentifiersAndTextForms) {
  struct Row {
    TColor color;
    const char* ident;
  };
  const Row rows[] = {
      {clBlack, "clBlack"},         {clMaroon, "clMaroon"},
      {clOlive, "clOlive"},         {clNavy, "clNavy"},
      {clSilver, "clSilver"},       {clRed, "clRed"},
      {clAqua, "clAqua"},           {clWhite, "clWhite"},
      {clBtnFace, "clBtnFace"},     {clBtnHighlight, "clBtnHighlight"},
      {clBtnShadow, "clBtnShadow"}, {clGrayText, "clGrayText"},
      {clActiveCaption, "clActiveCaption"}, {clInactiveCaptionText, "clInactiveCaptionText"},
      {clScrollBar, "clScrollBar"}, {clInfoBk, "clInfoBk"},
      {cl3DDkShadow, "cl3DDkShadow"}, {clNone, "clNone"},
      {clDefault, "clDefault"},
  };
  // Names are checked in both directions. The upper-case lookup shows that reading ignores case,
  // while writing gives back the exact spelling of the table.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.ident);
    EXPECT_EQ(ColorToIdent(row.color), std::optional<AnsiString>(row.ident));
    EXPECT_EQ(IdentToColor(row.ident), row.color);
    EXPECT_EQ(IdentToColor(UpperCase(row.ident)), row.color);
    EXPECT_EQ(ColorToString(row.color), row.ident);
    EXPECT_EQ(StringToColor(row.ident), row.color);
  }
  // The values the platform stores them as.
  EXPECT_EQ(clRed, 0x0000FF);
  // Red is in the low byte and blue in the third, so half-strength blue is 0x800000 and full red
  // is 0x0000FF.
  EXPECT_EQ(clNavy, 0x800000);
  // System colours have the top bit set and carry an index in the low byte, here 0x0F. The cast
  // compares the bit patterns without a signed value getting in the way.
  EXPECT_EQ(static_cast<std::uint32_t>(clBtnFace), 0x8000000Fu);
  EXPECT_EQ(static_cast<std::uint32_t>(clBtnHighlight), 0x80000014u);
  EXPECT_EQ(static_cast<std::uint32_t>(clBtnShadow), 0x80000010u);

  // A colour without a name has no identifier, and a name with one letter too many does not match.
  // The text form then falls back to a dollar sign and eight hex digits, also for a system index
  // without a name such as 0x30.
  EXPECT_EQ(ColorToIdent(0xAFFFFF), std::nullopt);
  EXPECT_EQ(IdentToColor("clBtnFaces"), std::nullopt);
  EXPECT_EQ(ColorToString(0xAFFFFF), "$00AFFFFF");
  EXPECT_EQ(ColorToString(static_cast<TColor>(0x80000030u)), "$80000030");

  struct Parse {
    const char* text;
    TColor color;
  };
  // The accepted forms are names in either case, hex after a dollar sign or 0x, and signed decimal
  // with blanks around it. The decimal -2147483633 is -2^31 + 15, the same bits as 0x8000000F,
  // hence clBtnFace.
  const Parse parses[] = {
      {"$00AFFFFF", 0xAFFFFF}, {"$80000014", clBtnHighlight}, {"0xFF", clRed},
      {"255", clRed},          {" -2147483633 ", clBtnFace},  {"clyellow", clYellow},
  };
  for (const auto& p : parses) EXPECT_EQ(StringToColor(p.text), p.color) << p.text;
  // Rejected in turn: empty text, an unknown name, a prefix without digits, digits followed by a
  // letter, a value that needs more than 32 bits, and a sign in front of hex.
  for (const char* bad : {"", "clPink", "$", "12x", "$100000000", "-$1"})
    EXPECT_THROW(StringToColor(bad), EConvertError) << bad;
}

TEST(Colors, SystemColoursResolveThroughTheClassicScheme) {
  struct Row {
    TColor color;
    TColor rgb;
  };
  const Row rows[] = {
      {clBtnFace, RGB(192, 192, 192)},      {clBtnShadow, RGB(128, 128, 128)},
      {clBtnHighlight, RGB(255, 255, 255)}, {clBtnText, RGB(0, 0, 0)},
      {clWindow, RGB(255, 255, 255)},       {clWindowText, RGB(0, 0, 0)},
      {clHighlight, RGB(0, 0, 128)},        {clHighlightText, RGB(255, 255, 255)},
      {clGrayText, RGB(128, 128, 128)},     {clActiveCaption, RGB(0, 0, 128)},
      {clCaptionText, RGB(255, 255, 255)},  {clInactiveCaption, RGB(128, 128, 128)},
      {clInactiveCaptionText, RGB(192, 192, 192)}, {clInfoBk, RGB(255, 255, 225)},
      {clInfoText, RGB(0, 0, 0)},           {cl3DDkShadow, RGB(0, 0, 0)},
      // Plain colours and the two special values stay what they are.
      {0xAFFFFF, 0xAFFFFF},                 {clNone, clNone},
      {clDefault, clDefault},
  };
  for (const auto& row : rows) EXPECT_EQ(ColorToRGB(row.color), row.rgb) << ColorToString(row.color);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
  // An index outside the table gives black and does not raise, so a caller cannot tell it from a
  // system colour that really is black.
  EXPECT_EQ(GetSysColor(99), clBlack);
}

TEST(Colors, PublishedColourAndFontPropertiesUseTheirIdentifiers) {
  auto font = Make<TFont>();
  // The lower-case "color" still finds the property, so the lookup ignores case. The published
  // types keep their own names and are not reported as plain integers.
  EXPECT_EQ(GetPropInfo(font.get(), "color")->TypeName(), "TColor");
  EXPECT_EQ(GetPropInfo(font.get(), "Charset")->TypeName(), "TFontCharset");
  EXPECT_EQ(GetPropInfo(font.get(), "Style")->TypeName(), "TFontStyles");

  // The system colour is stored as it was given, not resolved to RGB: Color() returns clBtnFace
  // itself.
  SetPropText(font.get(), GetPropInfo(font.get(), "Color"), "clBtnFace");
  EXPECT_EQ(font->Color(), clBtnFace);
  SetPropText(font.get(), GetPropInfo(font.get(), "Color"), "$00AFFFFF");
  EXPECT_EQ(font->Color(), 0xAFFFFF);
  font->SetColor(clRed);
  EXPECT_EQ(GetPropText(font.get(), GetPropInfo(font.get(), "Color")), "clRed");

  SetPropText(font.get(), GetPropInfo(font.get(), "Charset"), "GB2312_CHARSET");
  EXPECT_EQ(font->Charset(), GB2312_CHARSET);
  font->SetCharset(CHINESEBIG5_CHARSET);
  EXPECT_EQ(GetPropText(font.get(), GetPropInfo(font.get(), "Charset")), "CHINESEBIG5_CHARSET");

  SetSetProp(font.get(), "Style", "[fsBold, fsUnderline]");
  EXPECT_EQ(font->Style(), (TFontStyles{fsBold, fsUnderline}));
  SetPropText(font.get(), GetPropInfo(font.get(), "Size"), "12");
  // Size is kept as a height: 12 points at 96 dpi are 12 * 96 / 72 = 16 pixels, stored negative.
  EXPECT_EQ(font->Height(), -16);
}

// ---------------------------------------------------------------------------

TEST(Font, SizeAndHeightAt96Dpi) {
  struct Row {
    int height;
    int size;
  };
  // The size is -height * 72 / 96, rounded to the nearest whole number with halves going away from
  // zero: -13 gives 9.75 and so 10, -14 gives 10.5 and so 11. A positive height gives a negative
  // size.
  const Row fromHeight[] = {{-13, 10}, {-12, 9}, {-11, 8}, {-15, 11}, {-16, 12}, {-14, 11}, {13, -10}, {0, 0}};
  auto font = Make<TFont>();
  for (const auto& row : fromHeight) {
    font->SetHeight(row.height);
    EXPECT_EQ(font->Size(), row.size) << row.height;
  }
  // The way back is -size * 96 / 72: size 8 gives 10.67 and so -11. The two directions are not
  // exact inverses, since -14 reads as size 11 but size 11 is stored as -15.
  const Row fromSize[] = {{-11, 8}, {-12, 9}, {-13, 10}, {-15, 11}, {-16, 12}, {-20, 15}, {11, -8}};
  for (const auto& row : fromSize) {
    font->SetSize(row.size);
    EXPECT_EQ(font->Height(), row.height) << row.size;
  }
}

TEST(Font, DefaultsAndOnChangeOnEveryChange) {
  auto font = Make<TFont>();
  EXPECT_EQ(font->Name(), "MS Sans Serif");
  EXPECT_EQ(font->Height(), -11);
  EXPECT_EQ(font->Size(), 8);
  EXPECT_EQ(font->Color(), clWindowText);
  EXPECT_EQ(font->Charset(), DEFAULT_CHARSET);
  EXPECT_EQ(font->Pitch(), fpDefault);
  EXPECT_TRUE(font->Style().Empty());

  ChangeCounter counter;
  // The event holds a method together with its target object, so the counter has to be alive
  // whenever the font reports a change.
  font->OnChange = TNotifyEvent::Of<&ChangeCounter::Changed>(&counter);
  auto other = Make<TFont>();
  struct Step {
    const char* what;
    std::function<void()> act;
    int changes;
  };
  // The steps run in order on one font, and the expected counts depend on what earlier steps left.
  // Height -13 already is size 10, so setting size 10 is silent, while size 9 moves the height to
  // -12. An empty name is ignored. Assign reports once however many properties differ, and not at
  // all when the fonts are equal.
  const Step steps[] = {
      {"same name", [&] { font->SetName("MS Sans Serif"); }, 0},
      {"empty name", [&] { font->SetName(""); }, 0},
      {"new name", [&] { font->SetName(GB("宋体")); }, 1},
      {"height", [&] { font->SetHeight(-13); }, 1},
      {"the size it has", [&] { font->SetSize(10); }, 0},
      {"size", [&] { font->SetSize(9); }, 1},
      {"style", [&] { font->SetStyle({fsBold}); }, 1},
      {"same style", [&] { font->SetStyle({fsBold}); }, 0},
      {"colour", [&] { font->SetColor(clRed); }, 1},
      {"charset", [&] { font->SetCharset(GB2312_CHARSET); }, 1},
      {"pitch", [&] { font->SetPitch(fpFixed); }, 1},
      {"assign another", [&] { font->Assign(other.get()); }, 1},
      {"assign an equal one", [&] { font->Assign(other.get()); }, 0},
  };
  for (const auto& step : steps) {
    // The reset makes the expected number the changes of this step alone, not a running total.
    counter.count = 0;
    step.act();
    EXPECT_EQ(counter.count, step.changes) << step.what;
  }
  // The earlier steps changed name and charset, so finding the defaults here shows that Assign
  // copied them from the other font.
  EXPECT_EQ(font->Name(), "MS Sans Serif");
  EXPECT_EQ(font->Charset(), DEFAULT_CHARSET);
  auto brush = Make<TBrush>();
  // Assigning between unrelated classes raises instead of copying what happens to fit.
  EXPECT_THROW(font->Assign(brush.get()), EConvertError);
}

TEST(Brush, SettingAColourMakesAClearBrushSolid) {
  auto brush = Make<TBrush>();
  ChangeCounter counter;
  brush->OnChange = TNotifyEvent::Of<&ChangeCounter::Changed>(&counter);
  brush->SetStyle(bsClear);
  brush->SetColor(clWhite);
  EXPECT_EQ(brush->Style(), bsSolid);
  // One change for going clear and one for the colour call, which also turns the style solid
  // without a notification of its own. Setting the same colour on a brush that is already solid is
  // silent.
  EXPECT_EQ(counter.count, 2);
  brush->SetColor(clWhite);
  EXPECT_EQ(counter.count, 2);

  auto pen = Make<TPen>();
  pen->SetWidth(0);
  // A width of zero is raised to one, so the pen still draws a visible line.
  EXPECT_EQ(pen->Width(), 1);
  EXPECT_EQ(pen->Mode(), pmCopy);
}

// ---------------------------------------------------------------------------

class TextMetricsTest : public ::testing::Test {
protected:
  // Measuring depends on the active code page, which the tests switch through this fixture.
  test::PlatformFixture fixture;
};

TEST_F(TextMetricsTest, FixedCellsByTheFontsCodePage) {
  const AnsiString qi = GB("起");
  // The trail byte 0x5F is also a plain ASCII character. Read by page 950 the two bytes are one
  // character 13 wide, read by a single-byte page they are two cells of 7.
  const AnsiString qiBig5 = "\xB0\x5F";
  struct Row {
    unsigned acp;
    TFontCharset charset;
    AnsiString text;
    int height;
    int width;
  };
  // A single-byte cell is half the height, rounded up, and a double-byte character is as wide as
  // the font is high. At -12, "A", the character and "b" make 6 + 12 + 6 = 24. The odd height 13
  // tells the two readings apart: 13 for one pair, 7 + 7 = 14 for two single bytes.
  const Row rows[] = {
      {936, DEFAULT_CHARSET, qi, -12, 12},
      {936, DEFAULT_CHARSET, "A" + qi + "b", -12, 24},
      {936, DEFAULT_CHARSET, qi, -13, 13},
      {936, DEFAULT_CHARSET, "Ab", -13, 14},
      {936, DEFAULT_CHARSET, "\xB0", -13, 7},  // a lead byte without its trail byte
      {936, ANSI_CHARSET, qi, -13, 13},
      {936, DEFAULT_CHARSET, qi, 13, 13},
      {1252, DEFAULT_CHARSET, qi, -13, 14},
      {1252, GB2312_CHARSET, qi, -13, 13},
      {1252, CHINESEBIG5_CHARSET, qiBig5, -13, 13},
      {437, DEFAULT_CHARSET, qiBig5, -13, 14},
      {950, DEFAULT_CHARSET, qiBig5, -12, 12},
      {936, DEFAULT_CHARSET, "", -12, 0},
  };
  auto font = Make<TFont>();
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.acp) + "/" + std::to_string(row.charset) + "/" + row.text);
    // The code page must be set before measuring, because DEFAULT_CHARSET and ANSI_CHARSET take
    // their page from it. An explicit charset such as GB2312_CHARSET keeps page 936 even under
    // 1252.
    fixture.setCodePage(row.acp);
    font->SetCharset(row.charset);
    font->SetHeight(row.height);
    const TSize extent = TextMetrics().TextExtent(*font, row.text);
    EXPECT_EQ(extent.cx, row.width);
    // The sign of the height makes no difference to the extent: 13 and -13 both measure 13 high.
    EXPECT_EQ(extent.cy, std::abs(row.height));
  }
  auto bold = Make<TFont>();
  bold->SetHeight(-12);
  bold->SetStyle({fsBold});
  // Bold adds no width here: three cells of 6 are 18, as in the regular style.
  EXPECT_EQ(TextMetrics().TextExtent(*bold, "abc").cx, 18);
}

TEST_F(TextMetricsTest, CharsetCodePages) {
  fixture.setCodePage(1252);
  EXPECT_EQ(CharsetToCodePage(GB2312_CHARSET), 936u);
  EXPECT_EQ(CharsetToCodePage(CHINESEBIG5_CHARSET), 950u);
  EXPECT_EQ(CharsetToCodePage(DEFAULT_CHARSET), 1252u);
  EXPECT_EQ(CharsetToCodePage(ANSI_CHARSET), 1252u);
}

// A provider whose numbers cannot be mistaken for the built-in ones. It ignores the font, so the
// results show which provider was asked.
class FixedMetrics : public TTextMetrics {
public:
  explicit FixedMetrics(int cell) : cell_(cell) {}
  TSize TextExtent(const TFont&, std::string_view text) const override {
    // The width counts bytes, so a double-byte character would take two cells. With a cell of 10,
    // "abc" measures 30 by 20.
    return {cell_ * static_cast<int>(text.size()), 2 * cell_};
  }

private:
  int cell_;
};

TEST_F(TextMetricsTest, AnInstalledProviderMeasuresUntilItIsRemoved) {
  TRecordingCanvas canvas;
  canvas.Font()->SetHeight(-12);
  EXPECT_EQ(canvas.TextWidth("abc"), 18);
  // Both providers are declared outside the scopes that install them, so they are still alive when
  // those scopes end.
  FixedMetrics ten(10), three(3);
  {
    TScopedTextMetrics outer(ten);
    EXPECT_EQ(canvas.TextWidth("abc"), 30);
    EXPECT_EQ(canvas.TextHeight("abc"), 20);
    {
      // The inner scope takes over from the outer one and hands back to it when it closes. The
      // DrawText after it is laid out with cells of 10 again.
      TScopedTextMetrics inner(three);
      EXPECT_EQ(canvas.TextWidth("abc"), 9);
    }
    TRect r{0, 0, 100, 40};
    canvas.DrawText("ab", r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    // Layout uses the installed provider too: "ab" is 20 by 20, so it starts at (100 - 20) / 2 =
    // 40 and (40 - 20) / 2 = 10.
    EXPECT_EQ(canvas.Ops().back().Layout.Lines.at(0).Origin, (TPoint{40, 10}));
  }
  EXPECT_EQ(canvas.TextWidth("abc"), 18);
}

// ---------------------------------------------------------------------------

class DrawTextTest : public ::testing::Test {
protected:
  test::PlatformFixture fixture;
};

TEST_F(DrawTextTest, PrefixesAndPlacementAreRecorded) {
  struct Row {
    AnsiString text;
    unsigned flags;
    TRect rect;
    std::vector<TPoint> origins;
    // The text of each line after prefixes are handled: "&&" becomes one "&", and a lone "&" at
    // the end disappears.
    std::vector<AnsiString> shown;
    // Counted in bytes of the shown text, not of the text passed in: "a&b&c" shows as "abc" with
    // marks at 1 and 2.
    std::vector<int> underlined;  // offsets in the first line
    // The distance from the top of the rectangle to the bottom of the text. Centred in 20 pixels a
    // 12 pixel line starts at 4 and returns 16, bottom-aligned it returns 20.
    int result;
  };
  const unsigned single = DT_SINGLELINE;
  // At height -12 a cell is 6 wide, so "Yes" is 18 and centres at (100 - 18) / 2 = 41. Text larger
  // than its rectangle gets a negative origin: 54 in 20 starts at -17. CR LF, a lone LF and a lone
  // CR all end a line. After "ab" two breaks add one empty line, not two, and empty text gives no
  // lines and a result of 0.
  const Row rows[] = {
      {"&Yes", single | DT_VCENTER | DT_CENTER, {0, 0, 100, 20}, {{41, 4}}, {"Yes"}, {0}, 16},
      {"&&Yes", single | DT_VCENTER, {0, 0, 100, 20}, {{0, 4}}, {"&Yes"}, {}, 16},
      {"A&", single, {0, 0, 100, 20}, {{0, 0}}, {"A"}, {}, 12},
      {"a&b&c", single, {5, 5, 100, 20}, {{5, 5}}, {"abc"}, {1, 2}, 12},
      {"&Yes", single | DT_NOPREFIX | DT_RIGHT, {0, 0, 100, 20}, {{76, 0}}, {"&Yes"}, {}, 12},
      {"&Yes", single | DT_BOTTOM, {0, 0, 100, 20}, {{0, 8}}, {"Yes"}, {0}, 20},
      {"&" + GB("起") + "x", single | DT_CENTER, {0, 0, 100, 20}, {{41, 0}}, {GB("起") + "x"}, {0}, 12},
      {"wide text", single | DT_CENTER | DT_VCENTER, {0, 0, 20, 10}, {{-17, -1}}, {"wide text"}, {}, 11},
      {"ab\r\ncd\ne\rf", DT_CENTER, {0, 0, 100, 20}, {{44, 0}, {44, 12}, {47, 24}, {47, 36}},
       {"ab", "cd", "e", "f"}, {}, 48},
      {"a&b\n\n", 0, {0, 0, 100, 20}, {{0, 0}, {0, 12}}, {"ab", ""}, {1}, 24},
      {"", single, {0, 0, 100, 20}, {}, {}, {}, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    TRecordingCanvas canvas;
    canvas.Font()->SetHeight(-12);
    TRect rect = row.rect;
    EXPECT_EQ(canvas.DrawText(row.text, rect, row.flags), row.result);
    // Without DT_CALCRECT the rectangle must come back unchanged. It is passed as a copy so that
    // the table row stays available for comparison.
    EXPECT_EQ(rect, row.rect);
    // Empty text still leaves an entry, though its layout has no lines.
    ASSERT_EQ(canvas.Ops().size(), 1u);
    const TCanvasOp& op = canvas.Ops()[0];
    EXPECT_EQ(op.Op, "DrawText");
    EXPECT_EQ(op.Text, row.text);
    EXPECT_EQ(op.Flags, row.flags);
    EXPECT_EQ(op.Rect, row.rect);
    ASSERT_EQ(op.Layout.Lines.size(), row.origins.size());
    for (size_t i = 0; i < row.origins.size(); ++i) {
      EXPECT_EQ(op.Layout.Lines[i].Origin, row.origins[i]) << i;
      EXPECT_EQ(op.Layout.Lines[i].Shown, row.shown[i]) << i;
    }
    // Empty text has no first line to look at, so the marks are compared only when a line exists.
    if (!row.origins.empty()) {
      std::vector<int> offsets;
      for (const auto& u : op.Layout.Lines[0].Underlines) offsets.push_back(u.Offset);
      EXPECT_EQ(offsets, row.underlined);
    }
  }
}

TEST_F(DrawTextTest, AnUnderlinedDoubleByteCharacterKeepsBothBytes) {
  TRecordingCanvas canvas;
  TRect rect{0, 0, 50, 20};
  canvas.DrawText("x&" + GB("起"), rect, DT_SINGLELINE);
  const auto& line = canvas.Ops().at(0).Layout.Lines.at(0);
  ASSERT_EQ(line.Underlines.size(), 1u);
  // The mark starts at byte 1 and is two bytes long. A length of one would split the character.
  EXPECT_EQ(line.Underlines[0], (TTextLine::Underline{1, 2}));
}

TEST_F(DrawTextTest, CalcRectMeasuresWithoutDrawing) {
  TRecordingCanvas canvas;
  canvas.Font()->SetHeight(-12);
  TRect rect{5, 5, 5, 5};
  EXPECT_EQ(canvas.DrawText("ab\ncde", rect, DT_CALCRECT), 24);
  // The top-left corner stays and the other one moves: the widest line "cde" gives 5 + 18 = 23,
  // two lines of 12 give 5 + 24 = 29.
  EXPECT_EQ(rect, (TRect{5, 5, 23, 29}));
  TRect one{0, 0, 0, 0};
  EXPECT_EQ(canvas.DrawText("&Ok", one, DT_CALCRECT | DT_SINGLELINE), 12);
  // The prefix is not measured: "&Ok" shows two characters, so 2 * 6 = 12 wide.
  EXPECT_EQ(one, (TRect{0, 0, 12, 12}));
  // Measuring calls leave no entries, so code that first measures and then draws records the
  // drawing alone.
  EXPECT_TRUE(canvas.Ops().empty());
}

TEST_F(DrawTextTest, EntriesKeepTheStateTheyRanWith) {
  TRecordingCanvas canvas;
  canvas.Font()->SetName("Tahoma");
  canvas.Font()->SetHeight(-12);
  canvas.Font()->SetStyle({fsBold});
  canvas.Brush()->SetColor(clBtnFace);
  canvas.FillRect({0, 0, 97, 17});
  // This comes after the fill on purpose. The first entry must still show the clBtnFace brush, so
  // the state is captured at the call and not read back later.
  canvas.Brush()->SetStyle(bsClear);
  TRect rect{0, 0, 100, 20};
  canvas.DrawText("&Yes", rect, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  canvas.Pen()->SetColor(clBtnShadow);
  canvas.MoveTo(0, 16);
  canvas.LineTo(97, 16);
  canvas.TextOut(3, 2, "ab");
  canvas.DrawFocusRect({1, 1, 20, 16});

  const auto& ops = canvas.Ops();
  // Six drawing calls give five entries: MoveTo leaves none and shows up just as the start point
  // of the line that follows.
  ASSERT_EQ(ops.size(), 5u);
  EXPECT_EQ(ops[0].BrushColor, clBtnFace);
  EXPECT_EQ(ops[1].FontName, "Tahoma");
  EXPECT_EQ(ops[1].FontStyle, TFontStyles{fsBold});
  EXPECT_EQ(ops[1].BrushStyle, bsClear);
  // TextOut moves the pen to the end of the text: 3 + 2 * 6 = 15, on the same y.
  EXPECT_EQ(canvas.PenPos(), (TPoint{15, 2}));
  // An entry prints the state its operation depends on: the brush for a fill, the font for text,
  // the pen for a line. The flags come out in a fixed order, not the caller's, and "_0" is the
  // underline at offset 0.
  EXPECT_EQ(canvas.Dump(),
            "FillRect (0,0,97,17) brush=clBtnFace\n"
            "DrawText (0,0,100,20) \"&Yes\" DT_CENTER|DT_VCENTER|DT_SINGLELINE font=\"Tahoma\" -12 "
            "[fsBold] clWindowText -> (41,4) \"Yes\" _0\n"
            "LineTo (0,16)-(97,16) pen=clBtnShadow/1\n"
            "TextOut (3,2) \"ab\" font=\"Tahoma\" -12 [fsBold] clWindowText\n"
            "DrawFocusRect (1,1,20,16)\n");
}

// ---------------------------------------------------------------------------

TEST(Bitmap, SizeScanLinesAndPixels) {
  auto bitmap = Make<TBitmap>();
  EXPECT_TRUE(bitmap->Empty());
  EXPECT_EQ(bitmap->PixelFormat(), pf24bit);
  bitmap->SetSize(2, 2);
  bitmap->Canvas()->SetPixel(1, 0, RGB(10, 20, 30));
  // A system colour is resolved when it is stored, so this pixel reads back as RGB(128, 128, 128).
  bitmap->Canvas()->SetPixel(1, 1, clBtnShadow);
  const std::uint8_t* row = bitmap->ScanLine(0);
  // Two pixels of three bytes are 6: rows in memory are not padded to four bytes as they are in a
  // saved file.
  EXPECT_EQ(bitmap->ScanLineSize(), 6);
  // Bytes lie in the order blue, green, red, so RGB(10, 20, 30) is stored as 30, 20, 10. The first
  // pixel is white because a new area starts white.
  EXPECT_EQ((std::vector<int>{row[0], row[1], row[2], row[3], row[4], row[5]}),
            (std::vector<int>{255, 255, 255, 30, 20, 10}));
  // The pointer leads into the live image, so the write shows up in Pixel() without any further
  // call.
  bitmap->ScanLine(1)[0] = 0;  // blue byte of (0, 1)
  EXPECT_EQ(bitmap->Canvas()->Pixel(0, 1), RGB(255, 255, 0));
  EXPECT_EQ(bitmap->Canvas()->Pixel(1, 1), RGB(128, 128, 128));
  // Reading outside the image returns CLR_INVALID, whereas ScanLine raises for a row that does not
  // exist.
  EXPECT_EQ(bitmap->Canvas()->Pixel(2, 0), CLR_INVALID);

  // Growing keeps the top-left content and adds white.
  bitmap->SetSize(3, 3);
  const std::map<TColor, char> letters{{clWhite, '.'}, {RGB(10, 20, 30), 'a'}, {RGB(255, 255, 0), 'y'},
                                       {clGray, 'g'}};
  EXPECT_EQ(Picture(*bitmap, letters), (std::vector<std::string>{".a.", "yg.", "..."}));
  // Narrowing cuts columns off on the right and leaves the rows as they were.
  bitmap->SetWidth(1);
  EXPECT_EQ(Picture(*bitmap, letters), (std::vector<std::string>{".", "y", "."}));
  EXPECT_THROW(bitmap->ScanLine(3), EInvalidGraphicOperation);
  EXPECT_THROW(bitmap->ScanLine(-1), EInvalidGraphicOperation);

  auto copy = Make<TBitmap>();
  copy->Assign(bitmap.get());
  EXPECT_EQ(Picture(*copy, letters), Picture(*bitmap, letters));
  // Assigning null is allowed and empties the bitmap.
  copy->Assign(nullptr);
  EXPECT_TRUE(copy->Empty());
}

TEST(Bitmap, MonochromeScanLinesAndConversions) {
  auto bitmap = Make<TBitmap>();
  // Nine columns make the row spill into a second byte. The red pixel shows that a colour other
  // than the background gets a clear bit even when it is not black.
  Paint(*bitmap, {"wkrwkwkkw", "kkkkkkkkk"}, {{'w', clWhite}, {'k', clBlack}, {'r', clRed}});
  bitmap->SetMonochrome(true);
  EXPECT_EQ(bitmap->PixelFormat(), pf1bit);
  EXPECT_EQ(bitmap->ScanLineSize(), 2);
  // White pixels (the default background colour) are the set bits.
  EXPECT_EQ(bitmap->ScanLine(0)[0] & 0xFF, 0b10010100);
  // The leftmost pixel is in the top bit, so the ninth pixel is the top bit of the second byte.
  // The mask leaves out the seven bits that belong to no pixel.
  EXPECT_EQ(bitmap->ScanLine(0)[1] & 0x80, 0x80);
  EXPECT_EQ(bitmap->ScanLine(1)[0], 0);

  // Back to colour through the canvas's text and background colours.
  bitmap->Canvas()->Font()->SetColor(clRed);
  bitmap->Canvas()->Brush()->SetColor(clBlue);
  // Set bits take the brush colour and clear bits the font colour, so both must be chosen before
  // the conversion: 10010100 1 becomes "brrbrbrrb".
  bitmap->SetPixelFormat(pf24bit);
  EXPECT_EQ(Picture(*bitmap, {{clRed, 'r'}, {clBlue, 'b'}}),
            (std::vector<std::string>{"brrbrbrrb", "rrrrrrrrr"}));

  // Colour to monochrome with the brush black: the black pixels are set.
  auto mask = Make<TBitmap>();
  Paint(*mask, {"kok", "ook"}, {{'k', clBlack}, {'o', clOlive}});
  // The conversion compares pixels with the brush colour, so this has to come before
  // SetMonochrome.
  mask->Canvas()->Brush()->SetColor(clBlack);
  mask->SetMonochrome(true);
  // In a monochrome bitmap a set bit reads as white, so the pixels that were black now show as
  // white.
  EXPECT_EQ(Picture(*mask, {{clWhite, '1'}, {clBlack, '0'}}), (std::vector<std::string>{"101", "001"}));
}

TEST(Bitmap, TransparentColourIsTheBottomLeftPixelUnlessFixed) {
  auto bitmap = Make<TBitmap>();
  // An empty bitmap has no corner pixel to take the colour from, so the answer is clNone.
  EXPECT_EQ(bitmap->TransparentColor(), clNone);
  Paint(*bitmap, {"rrr", "orr"}, {{'r', clRed}, {'o', clOlive}});
  EXPECT_EQ(bitmap->TransparentMode(), tmAuto);
  EXPECT_EQ(bitmap->TransparentColor(), clOlive);
  // In automatic mode the corner is read at the time of asking, so repainting it changes the
  // answer.
  bitmap->SetPixelColor(0, 1, clTeal);
  EXPECT_EQ(bitmap->TransparentColor(), clTeal);

  bitmap->SetTransparentColor(clFuchsia);
  EXPECT_EQ(bitmap->TransparentMode(), tmFixed);
  EXPECT_EQ(bitmap->TransparentColor(), clFuchsia);
  // clDefault is not stored as a colour but switches back to automatic mode, which drops the
  // fuchsia.
  bitmap->SetTransparentColor(clDefault);
  EXPECT_EQ(bitmap->TransparentMode(), tmAuto);
  EXPECT_EQ(bitmap->TransparentColor(), clTeal);
  // Switching the mode by hand freezes the colour in force at that moment. The corner turns red
  // afterwards, yet the answer stays teal.
  bitmap->SetTransparentMode(tmFixed);
  bitmap->SetPixelColor(0, 1, clRed);
  EXPECT_EQ(bitmap->TransparentColor(), clTeal);
}

class BitmapFileTest : public ::testing::Test {
protected:
  std::string PathOf(const char* name) const { return (fixture.root() / name).string(); }

  // A two-colour file of one row, written by hand.
  std::string WriteMonoFile(const char* name, TColor c0, TColor c1, std::uint8_t bits, int width) const {
    std::string b = "BM";
    // Appends the low n bytes of v, lowest first, as the format wants: le(40, 4) writes 40, 0, 0,
    // 0.
    auto le = [&b](std::uint32_t v, int n) {
      for (int i = 0; i < n; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // The total size: a 14 byte file header, a 40 byte info header, two palette entries of 4 bytes
    // and one row of 4 bytes, 66 in all.
    le(14 + 40 + 8 + 4, 4);
    le(0, 4);
    // Where the pixels start: right after headers and palette, at byte 62.
    le(14 + 40 + 8, 4);
    le(40, 4);
    le(static_cast<std::uint32_t>(width), 4);
    le(1, 4);
    // One plane, then one bit per pixel. These two fields are 2 bytes wide, unlike the ones around
    // them.
    le(1, 2);
    le(1, 2);
    le(0, 4);
    le(4, 4);
    le(0, 4);
    le(0, 4);
    le(2, 4);
    le(0, 4);
    // A palette entry is blue, green, red and a zero byte. The order of the entries matters: a
    // clear bit picks c0, a set bit c1.
    for (TColor c : {c0, c1}) {
      b += static_cast<char>(GetBValue(c));
      b += static_cast<char>(GetGValue(c));
      b += static_cast<char>(GetRValue(c));
      b += '\0';
    }
    b += static_cast<char>(bits);
    // Rows in the file are padded to four bytes. Since a single byte holds the pixels, the width
    // may be at most 8.
    b += std::string(3, '\0');
    return fixture.writeFile(name, b).string();
  }

  test::PlatformFixture fixture;
};

TEST_F(BitmapFileTest, RoundTripsOf24BitAndMonochromeFiles) {
  const std::map<char, TColor> colors{{'r', clRed}, {'g', RGB(1, 2, 3)}, {'o', clOlive}, {'w', clWhite}};
  const std::map<TColor, char> letters{{clRed, 'r'}, {RGB(1, 2, 3), 'g'}, {clOlive, 'o'}, {clWhite, 'w'},
                                       {clBlack, 'k'}};
  auto bitmap = Make<TBitmap>();
  Paint(*bitmap, {"rgo", "wro"}, colors);
  bitmap->SaveToFile(PathOf("glyph.bmp"));
  // The headers take 54 bytes, and a row of three pixels is 9 bytes padded to 12.
  EXPECT_EQ(std::filesystem::file_size(fixture.root() / "glyph.bmp"), 54u + 2 * 12);
  auto loaded = Make<TBitmap>();
  loaded->LoadFromFile(PathOf("glyph.bmp"));
  EXPECT_EQ(loaded->PixelFormat(), pf24bit);
  EXPECT_EQ(Picture(*loaded, letters), (std::vector<std::string>{"rgo", "wro"}));
  // The bottom-left pixel is the white one, so this also shows that the rows were not turned
  // upside down.
  EXPECT_EQ(loaded->TransparentColor(), clWhite);

  auto mono = Make<TBitmap>();
  // Ten pixels cross a byte boundary, and the two rows differ, so swapped rows or bytes would
  // show.
  Paint(*mono, {"wkwwkkwwwk", "kwkkwwkkkw"}, {{'w', clWhite}, {'k', clBlack}});
  mono->SetMonochrome(true);
  mono->SaveToFile(PathOf("mask.bmp"));
  loaded->LoadFromFile(PathOf("MASK.BMP"));  // found case-blind
  EXPECT_EQ(loaded->PixelFormat(), pf1bit);
  EXPECT_EQ(Picture(*loaded, letters), (std::vector<std::string>{"wkwwkkwwwk", "kwkkwwkkkw"}));
}

TEST_F(BitmapFileTest, TwoColourPalettes) {
  const std::map<TColor, char> letters{{clWhite, 'w'}, {clBlack, 'k'}, {clRed, 'r'}};
  auto bitmap = Make<TBitmap>();
  // With white as the first entry the bits 0110 read white, black, black, white. Taking set bits
  // as white regardless of the palette would give the opposite picture.
  bitmap->LoadFromFile(WriteMonoFile("inverted.bmp", clWhite, clBlack, 0b01100000, 4));
  EXPECT_EQ(bitmap->PixelFormat(), pf1bit);
  EXPECT_EQ(Picture(*bitmap, letters), (std::vector<std::string>{"wkkw"}));
  // One bit per pixel can hold black and white alone here, so a palette with red is loaded as a
  // 24-bit image.
  bitmap->LoadFromFile(WriteMonoFile("coloured.bmp", clWhite, clRed, 0b01000000, 3));
  EXPECT_EQ(bitmap->PixelFormat(), pf24bit);
  EXPECT_EQ(Picture(*bitmap, letters), (std::vector<std::string>{"wrw"}));
}

TEST_F(BitmapFileTest, UnreadableFilesRaise) {
  auto bitmap = Make<TBitmap>();
  EXPECT_THROW(bitmap->LoadFromFile(PathOf("missing.bmp")), EInvalidGraphic);
  EXPECT_THROW(bitmap->LoadFromFile(fixture.writeFile("text.bmp", "BM not really").string()), EInvalidGraphic);
  // The signature is right and 62 bytes are enough for both headers, but the header fields are all
  // zero, so the signature alone does not make a file readable.
  std::string truncated = "BM" + std::string(60, '\0');
  EXPECT_THROW(bitmap->LoadFromFile(fixture.writeFile("zero.bmp", truncated).string()), EInvalidGraphic);
  // Failed saves raise the same exception as failed loads, here for a missing folder and for a
  // drive path.
  EXPECT_THROW(bitmap->SaveToFile(PathOf("no-such-folder/x.bmp")), EInvalidGraphic);
  EXPECT_THROW(bitmap->SaveToFile("D:\\x.bmp"), EInvalidGraphic);
}

// ---------------------------------------------------------------------------

TEST(RasterOps, TruthTables) {
  struct Row {
    std::uint32_t rop, p, s, d, result;
  };
  // The first four operations ignore the pattern p. ROP_DSPDxax computes d ^ (s & (p ^ d)): where
  // s is all ones the pattern comes out, 0x808080, and where s is zero the target 0x123456 stays.
  const Row rows[] = {
      {SRCCOPY, 0x123456, 0x00FF00, 0x0000FF, 0x00FF00},
      {SRCAND, 0x123456, 0x00FFFF, 0xFF00FF, 0x0000FF},
      {SRCPAINT, 0x123456, 0x00FF00, 0x0000FF, 0x00FFFF},
      {SRCINVERT, 0x123456, 0x00FFFF, 0x0000FF, 0x00FF00},
      {ROP_DSPDxax, 0x808080, 0xFFFFFF, 0x123456, 0x808080},
      {ROP_DSPDxax, 0x808080, 0x000000, 0x123456, 0x123456},
  };
  for (const auto& row : rows)
    EXPECT_EQ(ApplyRop3(row.rop, row.p, row.s, row.d) & 0xFFFFFF, row.result) << std::hex << row.rop;

  struct Pen {
    TPenMode mode;
    std::uint32_t p, d, result;
  };
  // Results are compared over all 32 bits, so modes that invert fill the upper bytes too: pmNotXor
  // is the inverse of 0xF0 ^ 0x3C = 0xCC, which is 0xFFFFFF33. pmMaskNotPen is the inverted pen
  // and the target: 0x0F & 0x3C = 0x0C.
  const Pen pens[] = {
      {pmCopy, 0xF0, 0x3C, 0xF0},  {pmNop, 0xF0, 0x3C, 0x3C},         {pmXor, 0xF0, 0x3C, 0xCC},
      {pmNotXor, 0xF0, 0x3C, 0xFFFFFF33}, {pmMerge, 0xF0, 0x3C, 0xFC}, {pmMask, 0xF0, 0x3C, 0x30},
      {pmNot, 0xF0, 0x3C, 0xFFFFFFC3}, {pmBlack, 0xF0, 0x3C, 0},       {pmWhite, 0xF0, 0x3C, 0xFFFFFFFF},
      {pmMergePenNot, 0xF0, 0x3C, 0xFFFFFFF3}, {pmMaskNotPen, 0xF0, 0x3C, 0x0C},
  };
  for (const auto& pen : pens) EXPECT_EQ(ApplyPenMode(pen.mode, pen.p, pen.d), pen.result) << pen.mode;
}

TEST(RasterCanvas, AMaskedBlitPaintsTheBrushWhereTheMaskIsSet) {
  // The embossed disabled picture: a mask of the marked pixels, the image
  // filled with the button face, the mask drawn in the highlight colour one
  // pixel right and down, then in the shadow colour in place.
  auto marks = Make<TBitmap>();
  Paint(*marks, {"kooo", "okoo", "oook"}, {{'k', clBlack}, {'o', clOlive}});
  auto mask = Make<TBitmap>();
  mask->Assign(marks.get());
  // Black as the background colour makes the black marks the set bits of the mask.
  mask->Canvas()->Brush()->SetColor(clBlack);
  mask->SetMonochrome(true);

  TCanvas* canvas = marks->Canvas();
  canvas->Brush()->SetColor(clBtnFace);
  // The fill wipes the marks out of the image. The mask was assigned from it beforehand and still
  // has them.
  canvas->FillRect({0, 0, 4, 3});
  canvas->Brush()->SetColor(clBtnHighlight);
  // Clear mask bits expand to the text colour and set bits to the background colour. Black and
  // white make them all zeros and all ones, which the operation needs to choose cleanly between
  // target and brush.
  canvas->SetTextColor(clBlack);
  canvas->SetBkColor(clWhite);
  // The blit reaches one column and one row past the image, and that part is cut off: the mark at
  // (3, 2) would land on (4, 3).
  canvas->BitBlt(1, 1, 4, 3, *mask, 0, 0, ROP_DSPDxax);
  canvas->Brush()->SetColor(clBtnShadow);
  EXPECT_EQ(canvas->BkColor(), clBtnShadow);  // a new brush takes the background colour back
  canvas->SetTextColor(clBlack);
  canvas->SetBkColor(clWhite);
  canvas->BitBlt(0, 0, 4, 3, *mask, 0, 0, ROP_DSPDxax);

  // The highlight lands on (1, 1) and (2, 2). The shadow then covers (0, 0), (1, 1) and (3, 2), so
  // the highlight remains visible at (2, 2) alone.
  EXPECT_EQ(Picture(*marks, {{RGB(192, 192, 192), 'f'}, {clWhite, 'w'}, {clGray, 'g'}}),
            (std::vector<std::string>{"gfff", "fgff", "ffwg"}));
}

TEST(RasterCanvas, MonochromeSourcesTakeTheTextAndBackgroundColours) {
  auto mask = Make<TBitmap>();
  Paint(*mask, {"wk", "kw"}, {{'w', clWhite}, {'k', clBlack}});
  mask->SetMonochrome(true);
  auto target = Make<TBitmap>();
  target->SetSize(2, 2);
  TCanvas* canvas = target->Canvas();
  canvas->Font()->SetColor(clRed);
  canvas->Brush()->SetColor(clLime);
  canvas->Draw(0, 0, *mask);
  const std::map<TColor, char> letters{{clRed, 'r'}, {clLime, 'l'}, {clBlue, 'b'}, {clWhite, 'w'}, {clBlack, 'k'}};
  EXPECT_EQ(Picture(*target, letters), (std::vector<std::string>{"lr", "rl"}));
  // This overrides the background colour taken from the brush until a brush colour is set again.
  // The copy covers the top row, so the lower one keeps its lime pixel.
  canvas->SetBkColor(clBlue);
  canvas->CopyRect({0, 0, 2, 1}, *mask, {0, 0, 2, 1});
  EXPECT_EQ(Picture(*target, letters), (std::vector<std::string>{"br", "rl"}));

  // SRCAND and SRCPAINT: the classic transparent draw through a mask.
  auto picture = Make<TBitmap>();
  Paint(*picture, {"rk", "kr"}, {{'r', clRed}, {'k', clBlack}});
  auto inverse = Make<TBitmap>();
  // The mask is white where the picture is to be see-through and black where its red pixels go.
  Paint(*inverse, {"kw", "wk"}, {{'w', clWhite}, {'k', clBlack}});
  inverse->SetMonochrome(true);
  canvas->Brush()->SetColor(clBlue);
  canvas->FillRect({0, 0, 2, 2});
  // Set after the fill, because choosing the blue brush has just made the background colour blue.
  canvas->SetTextColor(clBlack);
  canvas->SetBkColor(clWhite);
  // The order matters. The AND first blackens the places for the picture and keeps blue elsewhere,
  // then the OR puts red on black. The other way round, the AND would wipe the picture out again.
  canvas->BitBlt(0, 0, 2, 2, *inverse, 0, 0, SRCAND);
  canvas->BitBlt(0, 0, 2, 2, *picture, 0, 0, SRCPAINT);
  EXPECT_EQ(Picture(*target, letters), (std::vector<std::string>{"rb", "br"}));
  // Red XOR red is black, and the black pixels of the picture leave the blue ones alone.
  canvas->BitBlt(0, 0, 2, 2, *picture, 0, 0, SRCINVERT);
  EXPECT_EQ(Picture(*target, letters), (std::vector<std::string>{"kb", "bk"}));
}

TEST(RasterCanvas, TransparentDrawAndBrushCopy) {
  auto glyph = Make<TBitmap>();
  Paint(*glyph, {"obo", "bbb", "obo"}, {{'o', clOlive}, {'b', clBlue}});
  const std::map<TColor, char> letters{{clOlive, 'o'}, {clBlue, 'b'}, {clWhite, '.'}, {RGB(192, 192, 192), 'f'}};
  auto target = Make<TBitmap>();
  target->SetSize(4, 4);
  target->Canvas()->Draw(1, 1, *glyph);
  EXPECT_EQ(Picture(*target, letters), (std::vector<std::string>{"....", ".obo", ".bbb", ".obo"}));

  glyph->SetTransparent(true);
  // The brush is still the default white one, so this clears the target before the next draw.
  target->Canvas()->FillRect({0, 0, 4, 4});
  // Drawing at -1 cuts off the first column of the glyph. Olive, its bottom-left colour, is
  // skipped and leaves the white target showing.
  target->Canvas()->Draw(-1, 0, *glyph);
  EXPECT_EQ(Picture(*target, letters), (std::vector<std::string>{"b...", "bb..", "b...", "...."}));

  target->Canvas()->Brush()->SetColor(clBtnFace);
  // The transparent colour is not skipped here but replaced by the brush colour, so the olive
  // corners come out as button face.
  target->Canvas()->BrushCopy({0, 0, 3, 3}, *glyph, {0, 0, 3, 3}, glyph->TransparentColor());
  EXPECT_EQ(Picture(*target, letters), (std::vector<std::string>{"fbf.", "bbb.", "fbf.", "...."}));
  // Stretched to twice the size.
  target->Canvas()->CopyRect({0, 0, 4, 4}, *glyph, {1, 0, 3, 2});
  // The source is the 2 by 2 block "bo", "bb", with every pixel doubled both ways. The olive pixel
  // is copied although the glyph is marked transparent.
  EXPECT_EQ(Picture(*target, letters), (std::vector<std::string>{"bboo", "bboo", "bbbb", "bbbb"}));
}

TEST(RasterCanvas, RectanglesLinesAndFocusFrames) {
  auto target = Make<TBitmap>();
  target->SetSize(6, 5);
  TCanvas* canvas = target->Canvas();
  const std::map<TColor, char> letters{{clWhite, '.'}, {clBlack, 'k'}, {clRed, 'r'}, {clBlue, 'b'}};

  canvas->Brush()->SetColor(clRed);
  // Right and bottom are exclusive, so the outline runs through column 4 and row 3. The pen draws
  // the outline and the brush fills the inside.
  canvas->Rectangle(0, 0, 5, 4);
  EXPECT_EQ(Picture(*target, letters), (std::vector<std::string>{"kkkkk.", "krrrk.", "krrrk.", "kkkkk.", "......"}));

  canvas->Brush()->SetColor(clBlue);
  // The frame uses the brush, not the pen, and leaves its inside alone. It extends past the image,
  // so just its top and left sides appear.
  canvas->FrameRect({3, 2, 9, 9});
  canvas->Brush()->SetStyle(bsClear);
  // With a clear brush a fill paints nothing, so the picture below differs from the last one by
  // the frame alone.
  canvas->FillRect({0, 0, 6, 5});
  EXPECT_EQ(Picture(*target, letters), (std::vector<std::string>{"kkkkk.", "krrrk.", "krrbbb", "kkkbk.", "...b.."}));

  canvas->Pen()->SetColor(clRed);
  canvas->MoveTo(0, 4);
  canvas->LineTo(3, 4);
  // A line starts where the pen stands and leaves it at the given end, so this one goes up from
  // (3, 4) and replaces the blue frame pixels in column 3.
  canvas->LineTo(3, 1);
  EXPECT_EQ(canvas->PenPos(), (TPoint{3, 1}));
  EXPECT_EQ(Picture(*target, letters), (std::vector<std::string>{"kkkkk.", "krrrk.", "krrrbb", "kkkrk.", "rrrr.."}));

  const auto before = Picture(*target, letters);
  // The focus frame inverts every other pixel of the border: (0, 0) turns from black to white, (1,
  // 0) is left black.
  canvas->DrawFocusRect({0, 0, 6, 5});
  EXPECT_NE(Picture(*target, letters), before);
  EXPECT_EQ(canvas->Pixel(0, 0), clWhite);
  EXPECT_EQ(canvas->Pixel(1, 0), clBlack);
  // Drawing the same frame again inverts the same pixels back, which is how a focus frame is
  // removed without repainting.
  canvas->DrawFocusRect({0, 0, 6, 5});
  EXPECT_EQ(Picture(*target, letters), before);
}

TEST(RasterCanvas, TextShowsAsCellBlocks) {
  test::PlatformFixture fixture;
  auto target = Make<TBitmap>();
  target->SetSize(14, 5);
  TCanvas* canvas = target->Canvas();
  canvas->Font()->SetHeight(-4);  // cells 2 wide, 4 high
  canvas->Font()->SetColor(clBlack);
  canvas->Brush()->SetColor(clRed);
  const std::map<TColor, char> letters{{clWhite, '.'}, {clBlack, 'k'}, {clRed, 'r'}};

  // A character shows as ink in the left column of its cell, and a blank has none. The rest of the
  // cells takes the red brush, and the pen ends at 3 * 2 = 6.
  canvas->TextOut(0, 0, "a b");
  EXPECT_EQ(canvas->PenPos(), (TPoint{6, 0}));
  canvas->Brush()->SetStyle(bsClear);
  TRect rect{6, 0, 14, 5};
  // Two cells are 4 wide, so the text starts at 14 - 4 = 10 and, bottom-aligned, at 5 - 4 = 1. The
  // clear brush leaves the white behind it. The underline of "x" fills the bottom row of its cell,
  // hence "kkk." there.
  canvas->DrawText("&xy", rect, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
  EXPECT_EQ(Picture(*target, letters), (std::vector<std::string>{"krrrkr........",
                                                                  "krrrkr....k.k.",
                                                                  "krrrkr....k.k.",
                                                                  "krrrkr....k.k.",
                                                                  "..........kkk."}));
}

} // namespace
} // namespace kq
