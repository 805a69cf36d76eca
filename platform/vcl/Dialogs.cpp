/*
 * Builds message dialogs in code and shows them modally. CreateMessageDialog measures the text and
 * button captions off screen, sizes a form from the font and fills it with a text, an icon for the
 * non-custom kinds and a centred row of buttons. MessageDlg and MessageBox call it, run the form
 * and free it after the modal loop. A button's click hands its stored result to the parent form,
 * which is how the answer gets back to the caller. Icons are computed pixel by pixel into a
 * bitmap, so no image resources are loaded.
 */
#include "platform/vcl/Dialogs.h"

#include <algorithm>
#include <cmath>

namespace kq {

KQ_IMPLEMENT_ENUM_TYPE(TMsgDlgType, "mtWarning", "mtError", "mtInformation", "mtConfirmation", "mtCustom")
KQ_IMPLEMENT_ENUM_TYPE(TMsgDlgBtn, "mbYes", "mbNo", "mbOK", "mbCancel", "mbAbort", "mbRetry", "mbIgnore", "mbAll",
                       "mbNoToAll", "mbYesToAll", "mbHelp")
KQ_IMPLEMENT_SET_TYPE(TMsgDlgButtons)

namespace {

struct ButtonInfo {
  const char* name;
  const char* caption;
  TModalResult result;
};

// Indexed directly by TMsgDlgBtn, so the rows must stay in the order of the enum: mbYes is row 0
// and mbHelp row 10. Help carries mrNone, so its click writes mrNone to the form.
constexpr ButtonInfo kButtons[] = {
    {"Yes", "&Yes", mrYes},          {"No", "&No", mrNo},
    {"OK", "OK", mrOk},              {"Cancel", "Cancel", mrCancel},
    {"Abort", "&Abort", mrAbort},    {"Retry", "&Retry", mrRetry},
    {"Ignore", "&Ignore", mrIgnore}, {"All", "&All", mrAll},
    {"NoToAll", "N&o to All", mrNoToAll}, {"YesToAll", "Yes to &All", mrYesToAll},
    {"Help", "&Help", mrNone},
};

// Returns nullptr for mtCustom, which CreateMessageDialog takes as the sign to use the application
// title.
const char* TypeCaption(TMsgDlgType t) {
  switch (t) {
    case mtWarning: return "Warning";
    case mtError: return "Error";
    case mtInformation: return "Information";
    case mtConfirmation: return "Confirm";
    case mtCustom: break;
  }
  return nullptr;
}

// The colour no icon pixel has: where it stands the dialog shows through.
constexpr TColor kIconKey = RGB(255, 0, 255);
constexpr int kIconSize = 32;

// The marks inside the icons, '#' the ink.
constexpr const char* kExclamation[] = {
    ".##.", "####", "####", "####", "####", "####", ".##.", ".##.",
    ".##.", ".##.", "....", "....", ".##.", "####", ".##.",
};
constexpr const char* kLetterI[] = {
    "...##...", "..####..", "..####..", "...##...", "........", "........", ".#####..", "..####..",
    "..####..", "..####..", "..####..", "..####..", "..####..", "..####..", ".######.", ".######.",
};
constexpr const char* kQuestion[] = {
    "...#####...", "..#######..", ".###...###.", ".###...###.", ".......###.",
    "......###..", ".....###...", "....###....", "....###....", "....###....",
    "...........", "...........", "....###....", "....###....", "....###....",
};

// Writes only the '#' cells and leaves the pixels under the others as they are. Each row ends at
// its terminating zero, so no width is passed. The first row of the exclamation mark, ".##." at
// (13, 11), inks (14, 11) and (15, 11).
template <size_t N>
void Stamp(TBitmap& p, const char* const (&rows)[N], int left, int top, TColor ink) {
  for (size_t r = 0; r < N; ++r)
    for (int c = 0; rows[r][c]; ++c)
      if (rows[r][c] == '#') p.SetPixelColor(left + c, top + static_cast<int>(r), ink);
}

// Shape tests on pixel centres; the shapes stand at (0, 0), their shadow
// two pixels down and right.
bool InDisc(int x, int y, double r) {
  // The half pixel moves the test to the pixel's centre, against a disc centred on (15, 15). With
  // r = 14, row 15 covers x = 1 to 28; the shadow then reaches x = 30 and still fits the 32
  // pixels.
  const double dx = x + 0.5 - 15, dy = y + 0.5 - 15;
  return dx * dx + dy * dy <= r * r;
}

bool InTriangle(int x, int y, double inset) {
  // The apex is at y = 1 and the base at y = 29, with the half width growing to 14.5. A larger
  // inset lowers the apex, raises the base and narrows the sides. In row 14, inset 0 gives x = 8
  // to 21 and inset 1 gives 9 to 20, which leaves an edge one pixel wide on each side.
  const double cy = y + 0.5;
  if (cy < 1 + inset * 2 || cy > 29 - inset) return false;
  const double half = (cy - 1) / 28 * 14.5 - inset * 1.2;
  return std::abs(x + 0.5 - 15) <= half;
}

} // namespace

void MakeDialogIcon(TBitmap& Picture, TMsgDlgType DlgType) {
  if (DlgType == mtCustom) {
    // The empty size is what TDialogIcon::Paint checks before drawing.
    Picture.SetSize(0, 0);
    return;
  }
  Picture.SetSize(kIconSize, kIconSize);
  const bool triangle = DlgType == mtWarning;
  auto inside = [&](int x, int y, double inset) {
    return triangle ? InTriangle(x, y, inset) : InDisc(x, y, 14 - inset);
  };
  const TColor edge = DlgType == mtError ? clMaroon : clBlack;
  const TColor fill = DlgType == mtError ? clRed : DlgType == mtWarning ? clYellow : clWhite;
  for (int y = 0; y < kIconSize; ++y)
    for (int x = 0; x < kIconSize; ++x) {
      TColor c = kIconKey;
      // The order matters: a pixel inside at inset 1 is also inside at inset 0, so testing the
      // fill first leaves just the rim for the edge colour. The shadow is the same shape tested
      // two pixels back, and it comes last so that the shape covers it.
      if (inside(x, y, 1))
        c = fill;
      else if (inside(x, y, 0))
        c = edge;
      else if (inside(x - 2, y - 2, 0))
        c = clGray;
      Picture.SetPixelColor(x, y, c);
    }
  switch (DlgType) {
    case mtError:
      // A white cross: the two diagonals, three pixels thick.
      for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x) {
          const double dx = x + 0.5 - 15, dy = y + 0.5 - 15;
          // dx - dy equals the whole number x - y, so 2.4 admits differences up to 2: five pixels
          // along a row, about three and a half across the stroke. The 6.6 limit keeps the cross
          // within columns and rows 8 to 21.
          const bool onDiagonal = std::abs(dx - dy) <= 2.4 || std::abs(dx + dy) <= 2.4;
          if (onDiagonal && std::abs(dx) <= 6.6 && std::abs(dy) <= 6.6) Picture.SetPixelColor(x, y, clWhite);
        }
      break;
    case mtWarning: Stamp(Picture, kExclamation, 13, 11, clBlack); break;
    case mtInformation: Stamp(Picture, kLetterI, 11, 7, clBlue); break;
    case mtConfirmation: Stamp(Picture, kQuestion, 10, 8, clBlue); break;
    case mtCustom: break;
  }
  Picture.SetTransparentColor(kIconKey);
  Picture.SetTransparent(true);
}

// These three index the table without a range check, so b must be one of the enum's values.
const char* MsgDlgButtonName(TMsgDlgBtn b) { return kButtons[b].name; }
const char* MsgDlgButtonCaption(TMsgDlgBtn b) { return kButtons[b].caption; }
TModalResult MsgDlgButtonResult(TMsgDlgBtn b) { return kButtons[b].result; }

// ---- TDialogButton --------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TDialogButton, [](TClassBuilder<TDialogButton>& c) {
  c.Property("Cancel", &TDialogButton::Cancel, &TDialogButton::SetCancel);
  PublishStandard(c, {"Caption"});
  c.Property("Default", &TDialogButton::Default, &TDialogButton::SetDefault);
  PublishStandard(c, {"Enabled", "Font"});
  c.Property("ModalResult", &TDialogButton::ModalResult, &TDialogButton::SetModalResult, TypeInfoModalResult());
  PublishStandard(c, {"ParentFont", "TabOrder", "TabStop", "Visible", "OnClick", "OnEnter", "OnExit"});
})

TDialogButton::TDialogButton(TComponent* AOwner) : TCustomControl(AOwner) {
  SetTabStop(true);
  SetBounds(0, 0, 75, 25);
  SetControlStyle(TControlStyle{csCaptureMouse, csClickEvents, csSetCaption});
}

TDialogButton::~TDialogButton() = default;

void TDialogButton::SetDefault(bool v) {
  default_ = v;
  // With no parent form the flag alone decides, so set the parent first, as CreateMessageDialog
  // does. A dialog button that is already the form's active control keeps this one from being
  // shown as active; later focus changes are settled in WndProc.
  TCustomForm* form = GetParentForm(this);
  active_ = v && !(form && dynamic_cast<TDialogButton*>(form->ActiveControl()));
}

void TDialogButton::Click() {
  // The result is stored before the inherited Click, so code run from there finds it on the form
  // and can still replace it.
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(modalResult_);
  TCustomControl::Click();
}

void TDialogButton::KeyUp(Word& Key, TShiftState Shift) {
  // Key is passed by reference, so the inherited handler may change it before the test for the
  // space bar.
  TCustomControl::KeyUp(Key, Shift);
  if (Key == VK_SPACE) Click();
}

void TDialogButton::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_FOCUSCHANGED: {
      // The cast gives nullptr when the focus goes to something other than a dialog button, and
      // then the default button becomes active again. With OK as default, moving the focus to
      // Cancel makes Cancel active and OK inactive, so Enter presses Cancel.
      auto* focused = dynamic_cast<TDialogButton*>(Message.Object);
      bool active = focused ? focused == this : default_;
      if (active != active_) {
        active_ = active;
        Invalidate();
      }
      return;
    }
    case CM_DIALOGKEY: {
      TShiftState shift = KeyDataToShiftState(Message.LParam);
      bool enter = Message.WParam == VK_RETURN && active_;
      bool esc = Message.WParam == VK_ESCAPE && cancel_;
      // Enter follows active_, not default_, so the focused button wins over the default one. A
      // key held with a modifier is ignored, and Result stays untouched unless the button takes
      // the key.
      if ((enter || esc) && shift.Empty() && CanFocus()) {
        Click();
        Message.Result = 1;
      }
      return;
    }
    case CM_DIALOGCHAR:
      if (IsAccel(static_cast<char>(Message.WParam), Caption()) && CanFocus()) {
        Click();
        Message.Result = 1;
      }
      return;
    default: break;
  }
  TCustomControl::WndProc(Message);
}

void TDialogButton::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(r);
  c->Brush()->SetColor(active_ ? clWindowFrame : clBtnShadow);
  c->FrameRect(r);
  // The clear brush keeps the caption from painting its own background over the face; FillRect and
  // FrameRect need the solid brush, so they come first.
  c->Brush()->SetStyle(bsClear);
  c->DrawText(Caption(), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (Focused()) c->DrawFocusRect(InflateRect(r, -4, -4));
}

// ---- TDialogText ------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TDialogText, [](TClassBuilder<TDialogText>& c) {
  PublishStandard(c, {"Caption", "Font", "ParentFont", "Visible"});
})

TDialogText::TDialogText(TComponent* AOwner) : TGraphicControl(AOwner) {}
TDialogText::~TDialogText() = default;

void TDialogText::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetStyle(bsClear);
  // DT_NOPREFIX shows an ampersand in the message as it is. CreateMessageDialog measures with the
  // same flag; if the two differed, the text could miss its bounds.
  c->DrawText(Caption(), r, DT_LEFT | DT_NOPREFIX);
}

// ---- TDialogIcon ------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TDialogIcon, [](TClassBuilder<TDialogIcon>& c) { PublishStandard(c, {"Visible"}); })

TDialogIcon::TDialogIcon(TComponent* AOwner) : TGraphicControl(AOwner), picture_(Create<TBitmap>()) {
  SetBounds(0, 0, kIconSize, kIconSize);
}

TDialogIcon::~TDialogIcon() = default;

void TDialogIcon::SetDlgType(TMsgDlgType v) {
  dlgType_ = v;
  // The bitmap is redrawn on each call, even for an unchanged kind. Until the first call the
  // picture is as constructed.
  MakeDialogIcon(*picture_, v);
  Invalidate();
}

void TDialogIcon::Paint() {
  if (!picture_->Empty()) Canvas()->Draw(0, 0, *picture_);
}

// ---- TMessageForm -------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TMessageForm)

TMessageForm::TMessageForm(TComponent* AOwner) : TForm(AOwner, 0) {}
TMessageForm::~TMessageForm() = default;

// message_ is set only by CreateMessageDialog, so a form constructed directly answers with an
// empty string.
AnsiString TMessageForm::Message() const { return message_ ? message_->Caption() : AnsiString(); }

TMessageForm* CreateMessageDialog(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) {
  // TOwned frees the half-built form if a later step throws. The controls created below name the
  // form as their owner and go with it.
  TOwned<TMessageForm> form(Create<TMessageForm>(Application()));
  form->dlgType_ = DlgType;
  form->SetBorderStyle(bsDialog);
  form->SetPosition(poScreenCenter);
  const char* caption = TypeCaption(DlgType);
  form->SetCaption(caption ? AnsiString(caption) : Application()->Title());

  // Dialog units from the font's average character: the layout numbers
  // follow the text metrics.
  TRecordingCanvas measure;
  measure.SetFont(form->Font());
  // The sample has 52 letters, so dividing its width by 52 gives the average. If it measures 312
  // by 13, duX is 6 and duY 13: horizontal margin 12, vertical margin 13, button 75 by 23, gap
  // between buttons 6. The minimum of 1 keeps the layout from collapsing to zero.
  TSize avg = measure.TextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  int duX = std::max(1, avg.cx / 52);
  int duY = std::max(1, avg.cy);
  int horzMargin = MulDiv(8, duX, 4);
  int vertMargin = MulDiv(8, duY, 8);
  int horzSpacing = MulDiv(10, duX, 4);
  int vertSpacing = MulDiv(10, duY, 8);
  int buttonWidth = MulDiv(50, duX, 4);
  int buttonHeight = MulDiv(14, duY, 8);
  int buttonSpacing = MulDiv(4, duX, 4);

  std::vector<TMsgDlgBtn> shown;
  // Walking the enum fixes the order from left to right, whatever order the caller built the set
  // in: {mbCancel, mbYes} shows Yes, then Cancel.
  for (int b = mbYes; b <= mbHelp; ++b)
    if (Buttons.Contains(static_cast<TMsgDlgBtn>(b))) shown.push_back(static_cast<TMsgDlgBtn>(b));
  for (TMsgDlgBtn b : shown) {
    // The hotkey mark takes no room on screen, so it is stripped before measuring. The widest
    // caption sets one width for the whole row.
    int w = measure.TextWidth(StripHotkey(MsgDlgButtonCaption(b))) + 8;
    buttonWidth = std::max(buttonWidth, w);
  }

  TRect textRect = Rect(0, 0, Screen()->Width() / 2, 0);
  // DT_CALCRECT draws nothing and writes the text's extent back into textRect, which the sizes and
  // bounds below use.
  measure.DrawText(Msg, textRect, DT_CALCRECT | DT_NOPREFIX);
  int iconTextWidth = textRect.Right;
  int iconTextHeight = textRect.Bottom;
  if (DlgType != mtCustom) {
    iconTextWidth += kIconSize + horzSpacing;
    iconTextHeight = std::max(iconTextHeight, kIconSize);
  }
  int count = static_cast<int>(shown.size());
  // Three buttons of 75 with gaps of 6 take 237. Without the test, an empty set would give a
  // negative width of one gap.
  int groupWidth = count > 0 ? count * buttonWidth + buttonSpacing * (count - 1) : 0;
  form->SetClientWidth(std::max(iconTextWidth, groupWidth) + horzMargin * 2);
  form->SetClientHeight(iconTextHeight + buttonHeight + vertSpacing + vertMargin * 2);

  auto* text = new TDialogText(form.get());
  text->SetName("Message");
  text->SetParent(form.get());
  text->SetCaption(Msg);
  // The difference is the room taken by the icon and its spacing, and zero for mtCustom, so the
  // text then starts at the margin.
  text->SetBounds(iconTextWidth - textRect.Right + horzMargin, vertMargin, textRect.Right, textRect.Bottom);
  form->message_ = text;
  if (DlgType != mtCustom) {
    auto* icon = new TDialogIcon(form.get());
    icon->SetName("Image");
    icon->SetParent(form.get());
    icon->SetDlgType(DlgType);
    icon->SetBounds(horzMargin, vertMargin, kIconSize, kIconSize);
    form->icon_ = icon;
  }

  // The last choice need not be in the set; the loop below then finds no match. With
  // mbAbortRetryIgnore, Retry is the default and no button becomes the cancel button, so Esc
  // presses none.
  TMsgDlgBtn defaultButton = Buttons.Contains(mbOK) ? mbOK : Buttons.Contains(mbYes) ? mbYes : mbRetry;
  TMsgDlgBtn cancelButton = Buttons.Contains(mbCancel) ? mbCancel : Buttons.Contains(mbNo) ? mbNo : mbOK;
  int x = (form->ClientWidth() - groupWidth) / 2;
  for (TMsgDlgBtn b : shown) {
    auto* button = new TDialogButton(form.get());
    button->SetName(MsgDlgButtonName(b));
    button->SetParent(form.get());
    button->SetCaption(MsgDlgButtonCaption(b));
    button->SetModalResult(MsgDlgButtonResult(b));
    if (b == defaultButton) button->SetDefault(true);
    if (b == cancelButton) button->SetCancel(true);
    button->SetBounds(x, iconTextHeight + vertMargin + vertSpacing, buttonWidth, buttonHeight);
    x += buttonWidth + buttonSpacing;
  }
  return form.release();
}

int MessageDlg(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int) {
  // The form lives until the return value has been taken from ShowModal, then TOwned frees it.
  TOwned<TMessageForm> form(CreateMessageDialog(Msg, DlgType, Buttons));
  return form->ShowModal();
}

void ShowMessage(const AnsiString& Msg) { MessageDlg(Msg, mtCustom, TMsgDlgButtons{mbOK}); }

int MessageBox(const AnsiString& Text, const AnsiString& Caption, unsigned Flags) {
  TMsgDlgButtons buttons;
  // The low four bits choose the buttons and the next four the icon; higher bits have no effect.
  // 0x23 gives Yes, No and Cancel with the question mark. An unlisted button value falls back to
  // OK, an unlisted icon value to none.
  switch (Flags & 0x0F) {
    case MB_OKCANCEL: buttons = mbOKCancel; break;
    case MB_ABORTRETRYIGNORE: buttons = mbAbortRetryIgnore; break;
    case MB_YESNOCANCEL: buttons = mbYesNoCancel; break;
    case MB_YESNO: buttons = TMsgDlgButtons{mbYes, mbNo}; break;
    case MB_RETRYCANCEL: buttons = TMsgDlgButtons{mbRetry, mbCancel}; break;
    default: buttons = TMsgDlgButtons{mbOK}; break;
  }
  TMsgDlgType type = mtCustom;
  switch (Flags & 0xF0) {
    case MB_ICONHAND: type = mtError; break;
    case MB_ICONQUESTION: type = mtConfirmation; break;
    case MB_ICONEXCLAMATION: type = mtWarning; break;
    case MB_ICONASTERISK: type = mtInformation; break;
    default: break;
  }
  TOwned<TMessageForm> form(CreateMessageDialog(Text, type, buttons));
  // Replaces the caption that CreateMessageDialog derived from the kind.
  form->SetCaption(Caption);
  return form->ShowModal();
}

} // namespace kq
