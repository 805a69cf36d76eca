// Painting: the painter canvas keeps the platform's pixel rules, the
// window paints the control tree in z-order clipped per control, the
// model's invalidation repaints, and GB and Big5 texts show.
#include <QFontMetrics>
#include <QTest>

#include "QtTestSupport.h"
#include "SampleForm.h"
#include "platform/base/CodePage.h"
#include "platform/qt/QtCanvas.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/UserDriver.h"

namespace kq::qttest {

// A windowed control that paints far beyond its bounds: what shows of it
// is what the view's clip lets through.
class TSpill : public TCustomControl {
  KQ_CLASS(TSpill, TCustomControl)
public:
  using TCustomControl::TCustomControl;
  TColor ink = clRed;

protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(ink);
    Canvas()->FillRect(Rect(-500, -500, 500, 500));
  }
};

class TSpillLabel : public TGraphicControl {
  KQ_CLASS(TSpillLabel, TGraphicControl)
public:
  using TGraphicControl::TGraphicControl;

protected:
  void Paint() override {
    Canvas()->Brush()->SetColor(clLime);
    Canvas()->FillRect(Rect(-500, -500, 500, 500));
  }
};

KQ_IMPLEMENT_CLASS(TSpill)
KQ_IMPLEMENT_CLASS(TSpillLabel)

namespace {

using PaintTest = ViewTest;

bool Same(QRgb a, TColor b) { return qt::FromQRgb(a) == ColorToRGB(b); }

// Pixels of the part of image that differ from colour.
int InkIn(const QImage& image, const QRect& r, TColor background) {
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (!Same(image.pixel(x, y), background)) ++n;
  return n;
}

QRect RectOf(const TControl* c) {
  const QPoint o = At(c, 0, 0);
  return QRect(o, QSize(c->Width(), c->Height()));
}

// The same drawing on the painter canvas and on the raster canvas: every
// pixel agrees (text aside, which the raster canvas shows as blocks).
TEST_F(PaintTest, ThePainterCanvasKeepsTheRasterCanvasPixels) {
  const int w = 48, h = 40;
  TBitmap raster;
  raster.SetSize(w, h);
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  qt::TQtCanvas qtCanvas(painter, image, QPoint(0, 0), image.rect());

  TBitmap glyph;
  glyph.SetSize(6, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) glyph.SetPixelColor(x, y, (x + y) % 3 == 0 ? clFuchsia : RGB(10 * x, 20 * y, 90));
  glyph.SetTransparent(true);
  glyph.SetTransparentColor(clFuchsia);
  TBitmap mono;
  mono.SetSize(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) mono.SetPixelColor(x, y, x > y ? clWhite : clBlack);
  mono.SetMonochrome(true);

  auto draw = [&](TCanvas& c) {
    c.Brush()->SetColor(clBtnFace);
    c.FillRect(Rect(2, 2, 30, 20));
    c.Brush()->SetColor(clNavy);
    c.FrameRect(Rect(4, 4, 26, 18));
    c.Pen()->SetColor(clMaroon);
    c.Pen()->SetWidth(2);
    c.Brush()->SetColor(clYellow);
    c.Rectangle(Rect(20, 10, 44, 30));
    c.Pen()->SetWidth(1);
    c.Pen()->SetMode(pmXor);
    c.Pen()->SetColor(clWhite);
    c.MoveTo(0, 39);
    c.LineTo(47, 0);
    c.Pen()->SetMode(pmCopy);
    c.Pen()->SetWidth(3);
    c.Pen()->SetColor(clGreen);
    c.MoveTo(3, 30);
    c.LineTo(15, 36);
    c.DrawFocusRect(Rect(6, 22, 18, 34));
    c.SetPixel(46, 38, clTeal);
    c.Draw(30, 30, glyph);
    c.Brush()->SetColor(clAqua);
    c.BrushCopy(Rect(1, 1, 13, 11), glyph, Rect(0, 0, 6, 5), RGB(0, 20, 90));
    c.CopyRect(Rect(34, 2, 46, 8), glyph, Rect(0, 0, 6, 5));
    c.SetTextColor(clRed);
    c.SetBkColor(clBlue);
    c.BitBlt(36, 20, 8, 8, mono, 0, 0, SRCCOPY);
    c.BitBlt(2, 24, 8, 8, mono, 0, 0, SRCINVERT);
  };
  draw(*raster.Canvas());
  draw(qtCanvas);
  int differ = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (qt::FromQRgb(image.pixel(x, y)) != raster.PixelColor(x, y)) ++differ;
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(qtCanvas.Pixel(46, 38), clTeal);
  EXPECT_EQ(qtCanvas.Pixel(w, 0), CLR_INVALID);
}

TEST_F(PaintTest, EachControlPaintsInsideItsBoundsInZOrder) {
  TOwned<TForm> form(Create<TForm>(nullptr, 0));
  form->SetBorderStyle(bsSingle);
  form->SetClientWidth(200);
  form->SetClientHeight(120);
  auto* back = new TSpill(form.get());
  back->SetParent(form.get());
  back->SetBounds(20, 20, 60, 40);
  auto* front = new TSpill(form.get());
  front->ink = clBlue;
  front->SetParent(form.get());
  front->SetBounds(50, 40, 60, 40);
  // A graphic control stands behind the windowed ones, whatever its order.
  auto* under = new TSpillLabel(form.get());
  under->SetParent(form.get());
  under->SetBounds(100, 10, 40, 40);
  form->Show();
  Pump();
  const QImage shot = Grab(Window(form.get()));
  ASSERT_EQ(shot.size(), QSize(200, 120));
  EXPECT_TRUE(Same(shot.pixel(5, 5), clBtnFace));      // outside every control
  EXPECT_TRUE(Same(shot.pixel(25, 25), clRed));        // back only
  EXPECT_TRUE(Same(shot.pixel(60, 50), clBlue));       // overlap: the front one
  EXPECT_TRUE(Same(shot.pixel(79, 59), clBlue));
  EXPECT_TRUE(Same(shot.pixel(25, 70), clBtnFace));    // below back: not spilled
  EXPECT_TRUE(Same(shot.pixel(105, 45), clBlue));      // the label is behind front
  EXPECT_TRUE(Same(shot.pixel(130, 20), clLime));
  EXPECT_TRUE(Same(shot.pixel(145, 20), clBtnFace));
}

class PaintCounter : public QObject {
public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

TEST_F(PaintTest, InvalidationBecomesARepaint) {
  TOwned<TSampleForm> form(Create<TSampleForm>(nullptr));
  form->Show();
  Pump();
  QWidget* w = Window(form.get());
  ASSERT_NE(w, nullptr);
  PaintCounter counter;
  w->installEventFilter(&counter);
  Pump();
  EXPECT_EQ(counter.paints, 0);  // nothing changed, nothing painted

  const QRect label = RectOf(form->lblName);
  const int before = InkIn(Grab(w), label, clBtnFace);
  form->lblName->SetCaption("");
  Pump();
  EXPECT_GE(counter.paints, 1);
  EXPECT_LT(InkIn(Grab(w), label, clBtnFace), before);

  counter.paints = 0;
  QTest::keyClicks(w, "q");
  Pump();
  EXPECT_GE(counter.paints, 1);
  w->removeEventFilter(&counter);
}

// What the window shows of the focus is drawn by the model: a focus move
// by the keyboard must repaint, and the frame stands on the new button.
TEST_F(PaintTest, TheFocusFrameFollowsTheFocus) {
  TOwned<TSampleForm> form(Create<TSampleForm>(nullptr));
  form->Show();
  TUserDriver::Focus(form->btnOk);
  Pump();
  QWidget* w = Window(form.get());
  ASSERT_NE(w, nullptr);
  PaintCounter counter;
  w->installEventFilter(&counter);
  QTest::keyClick(w, Qt::Key_Tab);
  Pump();
  w->removeEventFilter(&counter);
  EXPECT_EQ(form->FocusedControl(), form->btnCancel);
  EXPECT_GE(counter.paints, 1);
  // The dotted frame 4 pixels inside the button: dark dots on the face.
  const QImage shot = Grab(w);
  auto dots = [&](TControl* b) {
    const QRect r = RectOf(b).adjusted(4, 4, -5, -5);
    int n = 0;
    for (int x = r.left() + 2; x < r.right() - 2; ++x)
      if (!Same(shot.pixel(x, r.top()), clBtnFace)) ++n;
    return n;
  };
  EXPECT_GT(dots(form->btnCancel), 10);
  EXPECT_EQ(dots(form->btnOk), 0);
}

TEST_F(PaintTest, MessageDialogsShowTheIconOfTheirKind) {
  for (auto [type, ground] : {std::pair{mtError, clRed}, {mtWarning, clYellow}, {mtInformation, clWhite}}) {
    SCOPED_TRACE(ground);
    TOwned<TMessageForm> dialog(CreateMessageDialog("Text", type, TMsgDlgButtons{mbOK}));
    dialog->Show();
    Pump();
    QWidget* w = Window(dialog.get());
    ASSERT_NE(w, nullptr);
    const QImage shot = Grab(w);
    const QRect icon = RectOf(dialog->Icon());
    int n = 0;
    for (int y = icon.top(); y <= icon.bottom(); ++y)
      for (int x = icon.left(); x <= icon.right(); ++x)
        if (Same(shot.pixel(x, y), ground)) ++n;
    EXPECT_GT(n, 250);
    EXPECT_TRUE(Same(shot.pixel(icon.left(), icon.top()), clBtnFace));
  }
}

struct CaptionCase {
  const char* name;
  TFontCharset charset;
  unsigned codePage;
  const char* title;
  const char* label;
};

class CjkCaptionTest : public ViewTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(CjkCaptionTest, CaptionsOfTheFontsCharsetShow) {
  const CaptionCase c = GetParam();
  // The process code page is neither: the font's character set decides.
  platform.setCodePage(1252);
  TOwned<TSampleForm> form(Create<TSampleForm>(nullptr));
  form->Font()->SetName(Utf8ToBytes(c.codePage, c.codePage == 936 ? "宋体" : "細明體"));
  form->Font()->SetCharset(c.charset);
  form->Font()->SetHeight(-14);
  form->SetCaption(Utf8ToBytes(c.codePage, c.title));
  form->lblName->SetAutoSize(true);
  form->lblName->SetCaption(Utf8ToBytes(c.codePage, c.label));
  form->lblName->Font()->SetColor(clRed);
  form->Show();
  Pump();
  QWidget* w = Window(form.get());
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.title));

  // Every character has a glyph (the CJK fallback font).
  const QFontMetrics fm(qt::ToQFont(*form->lblName->Font()));
  for (QChar ch : QString::fromUtf8(c.label)) EXPECT_TRUE(fm.inFont(ch)) << static_cast<unsigned>(ch.unicode());
  // The label is as wide as the real font makes the text.
  EXPECT_EQ(form->lblName->Width(), fm.horizontalAdvance(QString::fromUtf8(c.label)));

  const QImage shot = Grab(w);
  shot.save(QString::fromStdString(ShotPath(std::string("caption-") + c.name + ".png").string()));
  const QRect text = RectOf(form->lblName);
  EXPECT_GT(InkIn(shot, text, clBtnFace), 40);
  int red = 0;
  for (int y = text.top(); y <= text.bottom(); ++y)
    for (int x = text.left(); x <= text.right(); ++x) {
      const QRgb p = shot.pixel(x, y);
      if (qRed(p) > 200 && qGreen(p) < 90 && qBlue(p) < 90) ++red;
    }
  EXPECT_GT(red, 10);
}

INSTANTIATE_TEST_SUITE_P(Charsets, CjkCaptionTest,
                         ::testing::Values(CaptionCase{"gb", GB2312_CHARSET, 936, "报表选项", "打印报表"},
                                           CaptionCase{"big5", CHINESEBIG5_CHARSET, 950, "報表選項", "列印報表"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(PaintTest, ADroppedDownListIsAPopupTheUserPicksFrom) {
  TOwned<TSampleForm> form(Create<TSampleForm>(nullptr));
  form->Show();
  Pump();
  QWidget* w = Window(form.get());
  TComboBox* combo = form->cbKind;
  const TRect button = combo->ButtonRect();
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, At(combo, button.Left + 4, button.Top + 4));
  Pump();
  ASSERT_TRUE(combo->DroppedDown());
  QWidget* list = View().DropDownOf(combo);
  ASSERT_NE(list, nullptr);
  const TRect r = combo->DropDownRect();
  EXPECT_EQ(list->size(), QSize(r.Width(), r.Height()));
  EXPECT_EQ(list->pos(), w->mapToGlobal(At(combo, 0, 0) + QPoint(0, combo->Height())));
  // The current item shows marked in the list.
  const QImage shown = Grab(list);
  EXPECT_TRUE(Same(shown.pixel(r.Width() - 4, 1 + combo->ItemHeight() / 2), clHighlight));
  EXPECT_TRUE(Same(shown.pixel(r.Width() - 4, 1 + combo->ItemHeight() * 3 / 2), clWindow));

  const int third = 1 + 2 * combo->ItemHeight() + combo->ItemHeight() / 2;
  QTest::mouseClick(list, Qt::LeftButton, Qt::NoModifier, QPoint(10, third));
  Pump();
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(combo->ItemIndex(), 2);
  EXPECT_EQ(View().DropDownOf(combo), nullptr);
  EXPECT_EQ(form->log.back(), "cbKind.Change Monthly");

  // F4 drops it again; Esc (the list has the keyboard) closes it.
  QTest::keyClick(w, Qt::Key_F4);
  Pump();
  list = View().DropDownOf(combo);
  ASSERT_NE(list, nullptr);
  QTest::keyClick(list, Qt::Key_Escape);
  Pump();
  EXPECT_FALSE(combo->DroppedDown());
  EXPECT_EQ(View().DropDownOf(combo), nullptr);
  EXPECT_EQ(combo->ItemIndex(), 2);
}

} // namespace
} // namespace kq::qttest
