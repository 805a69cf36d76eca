/*
 * Gives the message record, the helpers that pack two 16-bit halves into one parameter, and the
 * numeric constants that control code switches on. A sender packs coordinates or codes with the
 * Make functions, and the handler takes them apart with the matching readers, leaving its answer
 * in Result. The constants fall into separate number spaces, so equal values in different groups
 * do not mean the same thing.
 */
#pragma once
// Window messages, notification codes, window styles and virtual keys as
// the system's code names them. Only the numbers the model handles or the
// system sends are here; the CM_ numbers are the component model's own.
#include <cstdint>

#include "platform/vcl/Rtti.h"

namespace kq {

class TObject;

// A control's window identity: a stable id, 0 for none.
using HWND = std::intptr_t;

// One record travels through a control's WndProc chain by reference, so a change made by one
// handler is seen by the next and by the sender.
struct TMessage {
  unsigned Msg = 0;
  std::intptr_t WParam = 0;
  std::intptr_t LParam = 0;
  std::intptr_t Result = 0;
  // Messages that carry a component (the lookup request, CM_FOCUSCHANGED)
  // carry it typed here instead of as a number.
  TObject* Object = nullptr;
};

// Each half keeps its low 16 bits, and the cast to unsigned keeps a negative lo from spilling into
// the high half: MakeLParam(-1, 5) gives 0x0005FFFF.
constexpr std::intptr_t MakeLParam(int lo, int hi) {
  return static_cast<std::intptr_t>((static_cast<std::uint32_t>(lo) & 0xFFFFu) |
                                    ((static_cast<std::uint32_t>(hi) & 0xFFFFu) << 16));
}
constexpr std::intptr_t MakeWParam(unsigned lo, unsigned hi) {
  return static_cast<std::intptr_t>((lo & 0xFFFFu) | ((hi & 0xFFFFu) << 16));
}
constexpr unsigned LoWord(std::intptr_t v) { return static_cast<unsigned>(v & 0xFFFF); }
// The mask after the shift removes any sign bits, so the result stays within 0 to 65535.
constexpr unsigned HiWord(std::intptr_t v) { return static_cast<unsigned>((v >> 16) & 0xFFFF); }
// The int16_t cast restores the sign, which LoWord would lose: 0xFFFF reads as -1 here and as
// 65535 there. Coordinates left of or above the origin need this. Values outside -32768 to 32767
// do not survive the packing.
constexpr int LParamX(std::intptr_t lp) { return static_cast<std::int16_t>(lp & 0xFFFF); }
constexpr int LParamY(std::intptr_t lp) { return static_cast<std::int16_t>((lp >> 16) & 0xFFFF); }

enum : unsigned {
  WM_NULL = 0x0000,
  WM_CREATE = 0x0001,
  WM_DESTROY = 0x0002,
  WM_MOVE = 0x0003,
  WM_SIZE = 0x0005,
  WM_ACTIVATE = 0x0006,
  WM_SETFOCUS = 0x0007,
  WM_KILLFOCUS = 0x0008,
  WM_ENABLE = 0x000A,
  WM_SETTEXT = 0x000C,
  WM_GETTEXT = 0x000D,
  WM_PAINT = 0x000F,
  WM_CLOSE = 0x0010,
  WM_QUIT = 0x0012,
  WM_SHOWWINDOW = 0x0018,
  WM_NEXTDLGCTL = 0x0028,
  WM_GETDLGCODE = 0x0087,
  WM_KEYDOWN = 0x0100,
  WM_KEYUP = 0x0101,
  WM_CHAR = 0x0102,
  WM_SYSKEYDOWN = 0x0104,
  WM_SYSKEYUP = 0x0105,
  WM_SYSCHAR = 0x0106,
  WM_COMMAND = 0x0111,
  WM_SYSCOMMAND = 0x0112,
  WM_TIMER = 0x0113,
  WM_MOUSEMOVE = 0x0200,
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
  WM_LBUTTONDBLCLK = 0x0203,
  WM_RBUTTONDOWN = 0x0204,
  WM_RBUTTONUP = 0x0205,
  WM_RBUTTONDBLCLK = 0x0206,
  WM_MBUTTONDOWN = 0x0207,
  WM_MBUTTONUP = 0x0208,
  WM_MBUTTONDBLCLK = 0x0209,
  WM_USER = 0x0400,

  BM_GETCHECK = 0x00F0,
  BM_SETCHECK = 0x00F1,
  BM_GETSTATE = 0x00F2,
  BM_SETSTATE = 0x00F3,
  BM_SETSTYLE = 0x00F4,
  BM_CLICK = 0x00F5,

  CM_BASE = 0xB000,
  CM_ACTIVATE = CM_BASE + 0,
  CM_DEACTIVATE = CM_BASE + 1,
  CM_DIALOGKEY = CM_BASE + 5,
  CM_DIALOGCHAR = CM_BASE + 6,
  CM_FOCUSCHANGED = CM_BASE + 7,
  CM_PARENTFONTCHANGED = CM_BASE + 8,
  CM_PARENTCOLORCHANGED = CM_BASE + 9,
  CM_VISIBLECHANGED = CM_BASE + 11,
  CM_ENABLEDCHANGED = CM_BASE + 12,
  CM_COLORCHANGED = CM_BASE + 13,
  CM_FONTCHANGED = CM_BASE + 14,
  CM_CURSORCHANGED = CM_BASE + 15,
  CM_CTL3DCHANGED = CM_BASE + 16,
  CM_PARENTCTL3DCHANGED = CM_BASE + 17,
  CM_TEXTCHANGED = CM_BASE + 18,
  CM_MOUSEENTER = CM_BASE + 19,
  CM_MOUSELEAVE = CM_BASE + 20,
  CM_BUTTONPRESSED = CM_BASE + 24,
  CM_SHOWINGCHANGED = CM_BASE + 25,
  CM_ENTER = CM_BASE + 26,
  CM_EXIT = CM_BASE + 27,
  CM_WANTSPECIALKEY = CM_BASE + 30,
  CM_RELEASE = CM_BASE + 33,
  CM_SHOWHINTCHANGED = CM_BASE + 34,
  CM_PARENTSHOWHINTCHANGED = CM_BASE + 35,
  CM_SYSCOLORCHANGE = CM_BASE + 36,
  CM_TABSTOPCHANGED = CM_BASE + 40,
  CM_CONTROLLISTCHANGE = CM_BASE + 44,
  CM_CHILDKEY = CM_BASE + 46,
  CM_HINTSHOW = CM_BASE + 48,
  CM_RECREATEWND = CM_BASE + 51,
  CM_INVALIDATE = CM_BASE + 52,

  // A CN_ number is the plain message moved up by CN_BASE, so CN_KEYDOWN is 0xBC00 + 0x0100 =
  // 0xBD00. The offset lets a control tell a message sent back to it from the original.
  CN_BASE = 0xBC00,
  CN_COMMAND = CN_BASE + WM_COMMAND,
  CN_KEYDOWN = CN_BASE + WM_KEYDOWN,
  CN_KEYUP = CN_BASE + WM_KEYUP,
  CN_CHAR = CN_BASE + WM_CHAR,
  CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN,
  CN_SYSCHAR = CN_BASE + WM_SYSCHAR,
};

// Button notification codes (the high word of a WM_COMMAND WParam).
enum : unsigned {
  BN_CLICKED = 0,
  BN_DOUBLECLICKED = 5,
};

// Button check states (BM_SETCHECK).
enum : int { BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2 };

// WM_GETDLGCODE answers.
enum : unsigned {
  // These are bits, and one answer may combine several with |.
  DLGC_WANTARROWS = 0x0001,
  DLGC_WANTTAB = 0x0002,
  DLGC_WANTALLKEYS = 0x0004,
  DLGC_WANTCHARS = 0x0080,
};

// Mouse message key flags (WParam).
enum : unsigned {
  MK_LBUTTON = 0x0001,
  MK_RBUTTON = 0x0002,
  MK_SHIFT = 0x0004,
  MK_CONTROL = 0x0008,
  MK_MBUTTON = 0x0010,
};

// Window styles.
enum : std::uint32_t {
  // This is zero, so testing for it with & never succeeds.
  WS_OVERLAPPED = 0x00000000u,
  WS_TABSTOP = 0x00010000u,
  WS_GROUP = 0x00020000u,
  WS_THICKFRAME = 0x00040000u,
  WS_SYSMENU = 0x00080000u,
  WS_BORDER = 0x00800000u,
  WS_DLGFRAME = 0x00400000u,
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together (0x00800000 | 0x00400000). A test for a
  // caption must compare both bits, since a nonzero & result may come from a border alone.
  WS_CAPTION = 0x00C00000u,
  WS_CLIPSIBLINGS = 0x04000000u,
  WS_CLIPCHILDREN = 0x02000000u,
  WS_VISIBLE = 0x10000000u,
  WS_DISABLED = 0x08000000u,
  WS_CHILD = 0x40000000u,
  WS_POPUP = 0x80000000u,
  // The WS_EX_ values belong to the extended style, a separate word from the WS_ styles above.
  WS_EX_CLIENTEDGE = 0x00000200u,
  WS_EX_TOOLWINDOW = 0x00000080u,
  WS_EX_DLGMODALFRAME = 0x00000001u,

  // The button kinds are numbers in the low four bits, not flags: BS_AUTOCHECKBOX (3) equals
  // BS_DEFPUSHBUTTON | BS_CHECKBOX. Mask with 0x0F and compare. BS_LEFTTEXT lies outside those
  // bits and is a real flag.
  BS_PUSHBUTTON = 0x0000u,
  BS_DEFPUSHBUTTON = 0x0001u,
  BS_CHECKBOX = 0x0002u,
  BS_AUTOCHECKBOX = 0x0003u,
  BS_RADIOBUTTON = 0x0004u,
  BS_3STATE = 0x0005u,
  BS_AUTO3STATE = 0x0006u,
  BS_GROUPBOX = 0x0007u,
  BS_AUTORADIOBUTTON = 0x0009u,
  BS_OWNERDRAW = 0x000Bu,
  BS_LEFTTEXT = 0x0020u,

  TCS_OWNERDRAWFIXED = 0x2000u,

  // These are window class styles and are kept apart from the window style; CS_HREDRAW has the
  // same value as BS_CHECKBOX.
  CS_VREDRAW = 0x0001u,
  CS_HREDRAW = 0x0002u,
  CS_DBLCLKS = 0x0008u,
};

// Virtual keys.
enum : Word {
  VK_LBUTTON = 0x01,
  VK_RBUTTON = 0x02,
  VK_CANCEL = 0x03,
  VK_MBUTTON = 0x04,
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_RETURN = 0x0D,
  VK_SHIFT = 0x10,
  VK_CONTROL = 0x11,
  VK_MENU = 0x12,
  VK_PAUSE = 0x13,
  VK_CAPITAL = 0x14,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_PRIOR = 0x21,
  VK_NEXT = 0x22,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_EXECUTE = 0x2B,
  VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
  // The function keys are consecutive, so VK_F1 + 4 is VK_F5.
  VK_F1 = 0x70,
  VK_F2 = 0x71,
  VK_F3 = 0x72,
  VK_F4 = 0x73,
  VK_F5 = 0x74,
  VK_F6 = 0x75,
  VK_F7 = 0x76,
  VK_F8 = 0x77,
  VK_F9 = 0x78,
  VK_F10 = 0x79,
  VK_F11 = 0x7A,
  VK_F12 = 0x7B,
};

} // namespace kq
