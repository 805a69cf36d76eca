// TfrmBaseGene: the form description, creation, the start operation, the
// connection, showing, keys, page changes, run parameters and destruction.
#include "framework/BaseGene.h"

#include <algorithm>

#include "platform/base/CodePage.h"
#include "platform/base/DateTime.h"
#include "platform/base/FileSystem.h"
#include "platform/com/Automation.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"
#include "runtime/LibStrs.h"
#include "runtime/ini/CorvaneINI.h"
#include "runtime/props/LibRTTI.h"

namespace kqr {

namespace {

// The form file. Captions are the built-in texts; a language package
// replaces them when the form is shown.
constexpr const char* kFormText = R"(
inherited frmBaseGene: TfrmBaseGene
  Left = 240
  Top = 160
  Width = 509
  Height = 355
  BorderIcons = [biMaximize]
  Caption = 'frmBaseGene'
  KeyPreview = True
  Position = poScreenCenter
  ActiveControl = pgOption
  OnClose = FormClose
  OnCreate = FormCreate
  OnDestroy = FormDestroy
  OnKeyDown = FormKeyDown
  OnKeyPress = FormKeyPress
  OnResize = FormResize
  OnShow = FormShow
  object pnlCondition: TPanel
    Left = 0
    Top = 0
    Width = 151
    Height = 284
    Align = alLeft
    BevelOuter = bvNone
    TabOrder = 0
    object lblCondition: TLabel
      Left = 0
      Top = 0
      Width = 151
      Height = 13
      Align = alTop
      Caption = ' 条件方案'
    end
    object ToolBar1: TToolBar
      Left = 0
      Top = 13
      Width = 151
      Height = 26
      ButtonHeight = 24
      ButtonWidth = 25
      Flat = True
      Images = ImageList1
      TabOrder = 0
      object btnInsert: TToolButton
        Left = 0
        Top = 0
        Caption = '保存(&S)'
        Hint = '保存'
        ImageIndex = 1
        OnClick = btnInsertClick
      end
      object btnOpen: TToolButton
        Left = 25
        Top = 0
        Caption = '开启(&O)'
        Hint = '开启'
        ImageIndex = 2
        OnClick = btnOpenClick
      end
      object btnDelete: TToolButton
        Left = 50
        Top = 0
        Caption = '删除(&D)'
        Hint = '删除'
        ImageIndex = 3
        OnClick = btnDeleteClick
      end
      object ToolButton1: TToolButton
        Left = 75
        Top = 0
        Caption = 'ViewIcon'
        DropdownMenu = mnList
        Hint = '查看方式'
        ImageIndex = 4
        Style = tbsDropDown
        OnClick = ToolButton1Click
      end
    end
    object lstCondition: TListView
      Left = 0
      Top = 39
      Width = 151
      Height = 245
      Align = alClient
      ColumnClick = False
      LargeImages = ImageList2
      PopupMenu = muOperation
      ReadOnly = False
      SmallImages = ImageList1
      SortType = stText
      TabOrder = 1
      OnDblClick = btnOpenClick
      OnEdited = lstConditionEdited
      OnKeyDown = lstConditionKeyDown
    end
  end
  object Splitter1: TSplitter
    Left = 151
    Top = 0
    Width = 3
    Height = 284
  end
  object pgOption: TExtPageControl
    Left = 154
    Top = 0
    Width = 347
    Height = 284
    ActivePage = tsOption1
    Align = alClient
    Hint = '请输入选项条件'
    TabOrder = 1
    OnChange = pgOptionChange
    OnChanging = pgOptionChanging
    object tsOption1: TTabSheet
      Caption = '基本选项'
    end
    object tsOption2: TTabSheet
      Caption = '系统选项'
      ImageIndex = 1
      OnShow = tsOption2Show
      object lblToday: TDBLabel
        Left = 8
        Top = 12
        Width = 52
        Height = 13
        AutoAlign = False
        Caption = '制表日期'
        FocusControl = edPrintDate
      end
      object edPrintDate: TMaskEdit
        Left = 60
        Top = 8
        Width = 85
        Height = 21
        Hint = '[F2]日期快手'
        TabOrder = 0
      end
      object btnPrintDate: TF2Button
        Left = 147
        Top = 8
        Width = 21
        Height = 21
        Hint = '日期快手'
        AutoAlign = True
        F2Control = edPrintDate
        GlyphIndex = 9
      end
    end
  end
  object Panel1: TPanel
    Left = 0
    Top = 284
    Width = 501
    Height = 37
    Align = alBottom
    BevelOuter = bvNone
    TabOrder = 2
    object btnOk: TBitBtn
      Left = 330
      Top = 6
      Width = 75
      Height = 25
      Caption = '确定'
      TabOrder = 0
      OnClick = btnOkClick
)"
#if KQ_GEN >= 9
                                  R"(      NumGlyphs = 1
    end
    object btnCancel: TBitBtn
      Left = 414
      Top = 6
      Width = 75
      Height = 25
      Caption = '取消'
      Cancel = True
      ModalResult = 2
      TabOrder = 1
      OnClick = btnCancelClick
      NumGlyphs = 1
    end
)"
#else
                                  R"(      NumGlyphs = 2
    end
    object btnCancel: TBitBtn
      Left = 414
      Top = 6
      Width = 75
      Height = 25
      Caption = '取消'
      Kind = bkCancel
      TabOrder = 1
      OnClick = btnCancelClick
    end
)"
#endif
                                  R"(  end
  object muOperation: TPopupMenu
    object N2: TMenuItem
      Caption = '开启(&O)'
      OnClick = btnOpenClick
    end
    object N3: TMenuItem
      Caption = '删除(&D)'
      OnClick = btnDeleteClick
    end
  end
  object mnList: TPopupMenu
    object N7: TMenuItem
      Caption = '大型图标(&G)'
      Checked = True
      GroupIndex = 1
      RadioItem = True
      OnClick = ViewIconExecute
    end
    object N8: TMenuItem
      Caption = '小型图标(&M)'
      GroupIndex = 1
      RadioItem = True
      OnClick = ViewSmallIconExecute
    end
    object N9: TMenuItem
      Caption = '清单(&L)'
      GroupIndex = 1
      RadioItem = True
      OnClick = ViewListExecute
    end
    object N10: TMenuItem
      Caption = '详细信息(&D)'
      GroupIndex = 1
      RadioItem = True
      OnClick = ViewReportExecute
    end
  end
  object ImageList1: TImageList
    Height = 18
    Width = 18
  end
  object ImageList2: TImageList
    Height = 24
    Width = 24
  end
  object ObjBroker: TSimpleObjectBroker
  end
  object MainMidas: TSocketConnection
    ObjectBroker = ObjBroker
    SupportCallbacks = False
  end
  object ClientDataSet1: TwwClientDataSet
    IndexFieldNames = 'NCONDITION;CREATOR;PROGRAMME'
    ProviderName = 'pvdConSave'
    RemoteServer = MainMidas
  end
end
)";

// The edition label shown after the program name for the public edition.
constexpr const char* kPublicVerDefault = "[公用版]";
// The stand-alone test mode's start: the test user and company.
constexpr const char* kTestUser = "796";
// SetModuleFileName passes this twice, as the company and as the database name.
constexpr const char* kTestCompany = "DEMO01";

} // namespace

// Draws a tick (ok) or a cross as a strip of 16 x 16 images side by side, so two images make a
// bitmap 32 wide. The caller owns the result and must set the button's glyph count to the same
// number of images.
kq::TOwned<kq::TBitmap> ButtonPicture(bool ok, int images) {
  constexpr int n = 16;
  const kq::TColor olive = kq::RGB(128, 128, 0);
  kq::TOwned<kq::TBitmap> bmp(kq::Create<kq::TBitmap>());
  bmp->SetSize(n * images, n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n * images; ++x) bmp->SetPixelColor(x, y, olive);
  for (int image = 0; image < images; ++image) {
    // Image 0 is green for the tick and red for the cross; a further image repeats the shape in
    // grey.
    const kq::TColor ink = image == 0 ? (ok ? kq::RGB(0, 128, 0) : kq::RGB(192, 0, 0)) : kq::RGB(128, 128, 128);
    auto put = [&](int x, int y) {
      // Strokes are two pixels wide. The largest x used is 14, so the second pixel falls on 15 and
      // never runs into the next image.
      for (int d = 0; d < 2; ++d) bmp->SetPixelColor(image * n + x + d, y, ink);
    };
    if (ok) {
      // The tick's short stroke goes down from (3,8) to (6,11), its long one up from (7,11) to
      // (14,4).
      for (int i = 0; i < 4; ++i) put(3 + i, 8 + i);
      for (int i = 0; i < 8; ++i) put(7 + i, 11 - i);
    } else {
      // Both diagonals are drawn in one pass, row by row from 3 to 12.
      for (int i = 0; i < 10; ++i) {
        put(3 + i, 3 + i);
        put(12 - i, 3 + i);
      }
    }
  }
  return bmp;
}

namespace {

// The pictures of the scheme panel's image lists, size x size: 0 a scheme,
// 1 save, 2 open, 3 delete, 4 views.
kq::TOwned<kq::TBitmap> ListPicture(int index, int size) {
  // The background must stay the colour that Loaded hands to AddMasked, or the area around the
  // drawing would not be masked out.
  const kq::TColor olive = kq::RGB(128, 128, 0);
  kq::TOwned<kq::TBitmap> bmp(kq::Create<kq::TBitmap>());
  bmp->SetSize(size, size);
  // The drawing sits in the square from m to e: 3 to 14 for size 18, 4 to 19 for size 24.
  const int m = size / 6, e = size - 1 - m;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // The one-pixel outline of that square; the next flag covers what lies strictly within it.
      const bool frame = x >= m && x <= e && y >= m && y <= e && (x == m || x == e || y == m || y == e);
      const bool inside = x > m && x < e && y > m && y < e;
      kq::TColor c = olive;
      switch (index) {
        // Each third row counted from the frame is a line: for size 18 these are rows 6, 9 and 12.
        case 0:  // a sheet with lines
          if (frame) c = kq::clBlack;
          else if (inside) c = (y - m) % 3 == 0 && x > m + 1 && x < e - 1 ? kq::clNavy : kq::clWhite;
          break;
        // The upper third holds a white label: rows 4 and 5 for size 18.
        case 1:  // a disk
          if (frame) c = kq::clBlack;
          else if (inside) c = y < m + (e - m) / 3 && x > m + 2 && x < e - 2 ? kq::clWhite : kq::clNavy;
          break;
        // The body's outline starts below row m + 2; on that row just the left half is drawn, as
        // the tab.
        case 2:  // a folder
          if (frame && y > m + 2) c = kq::clBlack;
          else if (inside && y > m + 2) c = kq::clYellow;
          else if (y == m + 2 && x >= m && x < m + (e - m) / 2) c = kq::clBlack;
          break;
        case 3:  // a cross
          // Each diagonal is two pixels thick: x - y of 0 or 1, and x + y of size - 1 or size.
          if (x >= m && x <= e && (x - y == 0 || x - y == 1 || x + y == size - 1 || x + y == size)) c = kq::clRed;
          break;
        default:  // four small views
          // Black lines at multiples of half the square part the teal fields. For size 18 the half
          // is 5, so offsets 5 and 10 are black and four fields of 4 x 4 remain.
          if (inside && ((x - m) % ((e - m) / 2) != 0) && ((y - m) % ((e - m) / 2) != 0)) c = kq::clTeal;
          else if (frame || inside) c = kq::clBlack;
          break;
      }
      bmp->SetPixelColor(x, y, c);
    }
  return bmp;
}

// True while the caret is on the memo's first or second line, as CaretPos counts from 0. Another
// kind of control, or none, gives false. FormKeyPress uses it to leave Enter to the memo there.
bool IsMemoLineBelowThree(kq::TWinControl* c) {
  auto* memo = dynamic_cast<kq::TCustomMemo*>(c);
  return memo && memo->CaretPos().Y + 1 <= 2;
}

} // namespace

// Ties the names used in the form text to members: the field names are its objects, the method
// names its handlers, such as btnOpenClick for a button and a menu item. A name changed in one
// place must be changed in the other.
KQ_IMPLEMENT_CLASS(TfrmBaseGene, [](kq::TClassBuilder<TfrmBaseGene>& c) {
  c.Field("pgOption", &TfrmBaseGene::pgOption);
  c.Field("tsOption1", &TfrmBaseGene::tsOption1);
  c.Field("tsOption2", &TfrmBaseGene::tsOption2);
  c.Field("lblToday", &TfrmBaseGene::lblToday);
  c.Field("btnPrintDate", &TfrmBaseGene::btnPrintDate);
  c.Field("edPrintDate", &TfrmBaseGene::edPrintDate);
  c.Field("Panel1", &TfrmBaseGene::Panel1);
  c.Field("btnOk", &TfrmBaseGene::btnOk);
  c.Field("btnCancel", &TfrmBaseGene::btnCancel);
  c.Field("pnlCondition", &TfrmBaseGene::pnlCondition);
  c.Field("lblCondition", &TfrmBaseGene::lblCondition);
  c.Field("ToolBar1", &TfrmBaseGene::ToolBar1);
  c.Field("btnInsert", &TfrmBaseGene::btnInsert);
  c.Field("btnOpen", &TfrmBaseGene::btnOpen);
  c.Field("btnDelete", &TfrmBaseGene::btnDelete);
  c.Field("ToolButton1", &TfrmBaseGene::ToolButton1);
  c.Field("lstCondition", &TfrmBaseGene::lstCondition);
  c.Field("muOperation", &TfrmBaseGene::muOperation);
  c.Field("N2", &TfrmBaseGene::N2);
  c.Field("N3", &TfrmBaseGene::N3);
  c.Field("mnList", &TfrmBaseGene::mnList);
  c.Field("N7", &TfrmBaseGene::N7);
  c.Field("N8", &TfrmBaseGene::N8);
  c.Field("N9", &TfrmBaseGene::N9);
  c.Field("N10", &TfrmBaseGene::N10);
  c.Field("Splitter1", &TfrmBaseGene::Splitter1);
  c.Field("ImageList1", &TfrmBaseGene::ImageList1);
  c.Field("ImageList2", &TfrmBaseGene::ImageList2);
  c.Field("MainMidas", &TfrmBaseGene::MainMidas);
  c.Field("ObjBroker", &TfrmBaseGene::ObjBroker);
  c.Field("ClientDataSet1", &TfrmBaseGene::ClientDataSet1);
  c.Property("OnDateFieldEnter", &TfrmBaseGene::OnDateFieldEnter);
  c.Property("OnDateFieldExit", &TfrmBaseGene::OnDateFieldExit);
  c.Property("OnRequiredExit", &TfrmBaseGene::OnRequiredExit);
  c.Property("WantLog", &TfrmBaseGene::WantLog, &TfrmBaseGene::SetWantLog);
  c.Method<&TfrmBaseGene::FormClose>("FormClose");
  c.Method<&TfrmBaseGene::FormCreate>("FormCreate");
  c.Method<&TfrmBaseGene::FormDestroy>("FormDestroy");
  c.Method<&TfrmBaseGene::FormKeyDown>("FormKeyDown");
  c.Method<&TfrmBaseGene::FormKeyPress>("FormKeyPress");
  c.Method<&TfrmBaseGene::FormResize>("FormResize");
  c.Method<&TfrmBaseGene::FormShow>("FormShow");
  c.Method<&TfrmBaseGene::pgOptionChange>("pgOptionChange");
  c.Method<&TfrmBaseGene::pgOptionChanging>("pgOptionChanging");
  c.Method<&TfrmBaseGene::tsOption2Show>("tsOption2Show");
  c.Method<&TfrmBaseGene::btnOkClick>("btnOkClick");
  c.Method<&TfrmBaseGene::btnCancelClick>("btnCancelClick");
  c.Method<&TfrmBaseGene::CheckDateFieldEnter>("CheckDateFieldEnter");
  c.Method<&TfrmBaseGene::CheckDateFieldExit>("CheckDateFieldExit");
  c.Method<&TfrmBaseGene::RequiredButtonClick>("RequiredButtonClick");
  c.Method<&TfrmBaseGene::btnInsertClick>("btnInsertClick");
  c.Method<&TfrmBaseGene::btnOpenClick>("btnOpenClick");
  c.Method<&TfrmBaseGene::btnDeleteClick>("btnDeleteClick");
  c.Method<&TfrmBaseGene::lstConditionEdited>("lstConditionEdited");
  c.Method<&TfrmBaseGene::lstConditionKeyDown>("lstConditionKeyDown");
  c.Method<&TfrmBaseGene::ToolButton1Click>("ToolButton1Click");
  c.Method<&TfrmBaseGene::ViewIconExecute>("ViewIconExecute");
  c.Method<&TfrmBaseGene::ViewSmallIconExecute>("ViewSmallIconExecute");
  c.Method<&TfrmBaseGene::ViewListExecute>("ViewListExecute");
  c.Method<&TfrmBaseGene::ViewReportExecute>("ViewReportExecute");
  // The form text is parsed here, as the resource from which the form's components are built.
  c.Resource(kq::TFormResource::Parse(kFormText));
})

TfrmBaseGene::TfrmBaseGene(kq::TComponent* AOwner)
    : TKQForm(AOwner),
      FSysInfoList(kq::Create<kq::TStringList>()),
      FSavedColors(kq::Create<kq::TStringList>()) {
  FVersionLabel = "870401-0.00.00";
}

TfrmBaseGene::~TfrmBaseGene() = default;

void TfrmBaseGene::AfterConstruction() {
  TKQForm::AfterConstruction();
  FlattenF2Buttons();
}

// Goes through the components the form owns instead of naming btnPrintDate, so F2 buttons added by
// a derived form become flat too.
void TfrmBaseGene::FlattenF2Buttons() {
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* b = dynamic_cast<TF2Button*>(Components(i))) b->SetFlat(true);
}

void TfrmBaseGene::Loaded() {
  TKQForm::Loaded();
  // The pictures the form file carries with the two buttons: one image
  // each here; the older form file has both images of OK and the standard
  // cancel picture.
  const int images = kIsCurrentGeneration ? 1 : 2;
  // Only an empty glyph is filled, so a picture that came with the form is kept.
  if (btnOk && btnOk->Glyph()->Empty()) {
    btnOk->SetGlyph(ButtonPicture(true, images).get());
    btnOk->SetNumGlyphs(images);
  }
  if (btnCancel && btnCancel->Glyph()->Empty()) {
    btnCancel->SetGlyph(ButtonPicture(false, images).get());
    btnCancel->SetNumGlyphs(images);
  }
  // The order in which the five pictures are added is their index: the tool buttons ask for 1 to 4
  // by ImageIndex. A list that already holds pictures is left alone, and the size follows the
  // list, 18 or 24.
  for (kq::TImageList* list : {ImageList1, ImageList2})
    if (list && list->Count() == 0)
      for (int i = 0; i < 5; ++i) list->AddMasked(ListPicture(i, list->Width()).get(), kq::RGB(128, 128, 0));
}

void TfrmBaseGene::CreateParams(kq::TCreateParams& Params) {
  // The inherited call fills in the parameters, so the parent has to be replaced after it.
  TKQForm::CreateParams(Params);
  // With the desktop as parent the window is not tied to a window of the application.
  Params.WndParent = kq::GetDesktopWindow();
}

// ---- creation and destruction ----------------------------------------------------

void TfrmBaseGene::FormCreate(kq::TObject* Sender) {
  TKQForm::FormCreate(Sender);
  // Code page 950 is Traditional Chinese. There the locale's separator is used for date texts, cut
  // to its first character, with '/' when the locale gives none.
  if (GetSysCodePage() == "950") {
    const AnsiString sep = kq::LocaleDateSeparator();
    kq::processFormatSettings().SetDateSeparator(sep.empty() ? '/' : sep[0]);
  }
  // In milliseconds, so a hint stays for up to 500 seconds.
  kq::Application()->SetHintHidePause(500000);
  FVersionLabel = "870401-0.00.00";
  // An empty company also marks the form as not yet started: Initialize refuses to run once it is
  // set.
  FCompanyID.clear();
  FProgramCode.clear();
  FProgramName.clear();
  FRequiredFields.clear();
  FDateFields.clear();
  FYearMonthFields.clear();
  // The form's own checks are the default handlers of the three published events. They are
  // assigned before Initialize runs, so they are in place for the start.
  OnDateFieldEnter = kq::TNotifyEvent::Of<&TfrmBaseGene::CheckDateFieldEnter>(this);
  OnDateFieldExit = kq::TNotifyEvent::Of<&TfrmBaseGene::CheckDateFieldExit>(this);
  OnRequiredExit = kq::TNotifyEvent::Of<&TfrmBaseGene::RequiredButtonClick>(this);
  FCheckFailed = false;
  FSysPageArranged = false;
  FPageChanging = false;
  // No control has had the focus yet, so the form stands in until CM_FOCUSCHANGED records one.
  FLastFocused = this;
  FInteractive = true;
#if KQ_GEN >= 9
  HookDataSetFields();
#endif
  // Lives from here to FormDestroy, unlike the two lists made in the constructor.
  FDateEnvList.reset(kq::Create<kq::TStringList>());
  // Clears the input method name on the components that have such a property, so none of them asks
  // for a particular one.
  for (int i = 0; i < ComponentCount(); ++i) SetStrPropIfExists(Components(i), "ImeName", "");
}

// Releases what Initialize and the start built up. The objects obtained through the host object go
// before it, and a socket is closed while the server object is still held.
void TfrmBaseGene::FormDestroy(kq::TObject*) {
  FSysInfoList->Clear();
  FPageEndControls.clear();
  FSavedColors->Clear();
  FSavedDateHandlers.clear();
  FSavedButtonHandlers.clear();
  FF2Window = Variant();
  FValidator = Variant();
  FCounter = Variant();
  // A server object made in-process goes with FAppServer; only a socket is
  // closed.
  if (!FLocalServer && MainMidas) {
    // A failure to disconnect is swallowed so that the remaining references are still released.
    try {
      MainMidas->SetConnected(false);
    } catch (const kq::Exception&) {
    }
  }
  FAppServer = Variant();
  FHostObj = Variant();
  FDateEnvList.reset();
}

// Closing destroys the form instead of hiding it, so the controller must not use it afterwards.
void TfrmBaseGene::FormClose(kq::TObject*, kq::TCloseAction& Action) { Action = kq::caFree; }

// Does nothing at this level, whether it is pressed by hand or by ApplyHostParams.
void TfrmBaseGene::btnOkClick(kq::TObject*) {}

void TfrmBaseGene::btnCancelClick(kq::TObject*) { Close(); }

// ---- the controller's side ------------------------------------------------------

bool TfrmBaseGene::IsDllModule() const {
  // The extension alone decides, in either case of letters. A path without one, the empty path
  // included, counts as the stand-alone mode.
  const AnsiString ext = kq::ExtractFileExt(FModuleFileName);
  return kq::SameText(ext, ".so") || kq::SameText(ext, ".dll");
}

void TfrmBaseGene::SetModuleFileName(const AnsiString& Path) {
  // Must be stored first: IsDllModule below and GetModuleCode during the start both read it.
  FModuleFileName = Path;
  // A library waits for its host to call Initialize with the real start array.
  if (IsDllModule()) return;
  // The stand-alone test mode: the form starts itself as a host would,
  // with a complete start array, so it stays open.
  Variant start = kq::VarArrayCreate({0, 4});
  start.PutElement({0}, Variant(AnsiString(kTestUser)));
  start.PutElement({1}, Variant(AnsiString(kTestCompany)));
  start.PutElement({2}, Variant(AnsiString(kTestCompany)));
  // No host window, so RepaintHostWindow has nothing to do.
  start.PutElement({3}, Variant(0));
  // The fifth element must be present even though it is empty: an array that ends sooner makes
  // Initialize post a close.
  start.PutElement({4}, Variant(AnsiString()));
  Initialize(start);
}

// Takes the program code from the file name by dropping the extension and one more character for a
// library, two otherwise, but keeping at least six. "QOPR52R.dll" gives 11 - 4 - 1 = 6, "QOPR52";
// "QOPR52.dll" gives 5, which is raised to 6, again "QOPR52".
AnsiString TfrmBaseGene::GetModuleCode() const {
  const AnsiString file = kq::ExtractFileName(FModuleFileName);
  const AnsiString ext = kq::ExtractFileExt(FModuleFileName);
  // Signed arithmetic, since a very short name would take an unsigned length below zero.
  const long long l =
      static_cast<long long>(file.size()) - static_cast<long long>(ext.size()) - (IsDllModule() ? 1 : 2);
  return file.substr(0, static_cast<size_t>(std::max<long long>(l, 6)));
}

// Derives the server object's name from the code: "qopr52" becomes "QOPR52" and "QOPR52S.Class1".
// The caption is loaded last, after both are set.
void TfrmBaseGene::SetProgramCode(const AnsiString& Code) {
  FProgramCode = kq::UpperCase(Code);
  FServerObjectName = FProgramCode + "S.Class1";
  SetFormCaption(LoadProgramInfo());
}

// The frame's own count is added until the total exceeds it. With FFrameOptionCount and
// FOptionCount both 1, n = 3 gives 4; from then on n is taken as it stands.
void TfrmBaseGene::SetOptionCount(int n) {
  if (FFrameOptionCount < FOptionCount)
    FOptionCount = n;
  else
    FOptionCount = n + FFrameOptionCount;
}

void TfrmBaseGene::SetHostParams(const Variant& StartArray) {
  // The values are taken in order, so a start array that fails part way leaves the earlier ones
  // set and the later ones as they were. Storing the company is also what blocks a second
  // Initialize.
  try {
    FUserID = kq::VarToStr(StartArray[0]);
    FCompanyID = kq::VarToStr(StartArray[1]);
    FDBName = kq::VarToStr(StartArray[2]);
  } catch (const kq::Exception&) {
  }
}

// The close is posted, not called, so the start that reported the message can return before the
// form is destroyed.
void TfrmBaseGene::StartMessage(const AnsiString& Code) {
  ReportMsgCode(Code);
  kq::PostMessage(Handle(), kq::WM_CLOSE);
}

// Starts the form for a host: resets the state, reads the start array, builds the environment,
// checks that form and program match, then connects. False means already started, no connection or
// an exception. True does not promise a connected form: a mismatch of form and program also gives
// true, with a close already posted.
bool TfrmBaseGene::Initialize(const Variant& StartArray) {
  if (!FCompanyID.empty()) return false;
  try {
    FSysInfoList->Clear();
    FPageEndControls.clear();
    FSavedColors->Clear();
    FSavedDateHandlers.clear();
    FSavedButtonHandlers.clear();
    FF2Window = Variant();
    FValidator = Variant();
    FCounter = Variant();
    // Set before InitEnvironment, because SetOptionCount adds it there.
    FFrameOptionCount = 1;
    AddErrorText("");
    edPrintDate->SetText("");
    FRunParams = kq::Null();
    FUseCompCheck = true;
    FParamsApplied = false;

    const int high = kq::VarArrayHighBound(StartArray, 1);
    // The host's window handle, or 0 when the array ends before it.
    FHostWnd = high >= 3 ? static_cast<kq::HWND>(StartArray[3].AsInt64()) : 0;
    if (high >= 4)
      FStartExtra = StartArray[4];
    else
      StartMessage("E;000038");
    SetVisible(false);
    // The user, company and database are stored before InitEnvironment, so they are available
    // while the host objects and program data are set up.
    SetHostParams(StartArray);
    InitEnvironment();

    // The form belongs to its program: "frmQopr52" to the code "QOPR52".
    const AnsiString formPart = Name().size() > 3 ? Name().substr(3, 3) : AnsiString();
    // Compares the three letters after "frm" without regard to case: "Qop" of "frmQopr52" against
    // "QOP" of "QOPR52". A name of three characters or fewer gives an empty part.
    if (!kq::SameText(formPart, FProgramCode.substr(0, 3))) {
      StartMessage("E;000036");
      // The close is already posted, so no connection is tried.
      return true;
    }
    // The connection is closed before its address and port are changed.
    MainMidas->SetConnected(false);
    bool connected = ConfigureConnection(MainMidas);
    if (connected) {
      // Runs between configuring and connecting, as the place to fill in the server's name; a name
      // still empty afterwards counts as no connection.
      SetServerName(MainMidas);
      connected = !MainMidas->ServerName().empty() && ConnectAppServer();
    }
    if (!connected) {
      StartMessage("E;000006");
      return false;
    }
    return true;
  } catch (const kq::Exception& e) {
    AddErrorText(e.Message());
    return false;
  }
}

// The order matters: the host object must exist before it is asked for its version and product,
// and InitProgramInfo sets the flags that CreateF2Window reads. A failing VersionType is not
// caught here and ends the start in Initialize.
void TfrmBaseGene::InitEnvironment() {
  SaveControlColors(this);
  CreateHostObjects();
  FVersionType = kq::CallMethod(FHostObj, "VersionType").AsInteger();
  try {
    FProductID = kq::CallMethod(FHostObj, "ProductID").AsInteger();
  } catch (const kq::Exception&) {
    // The fallback differs from 5, the product for which FormShow adds the edition label.
    FProductID = 3;
  }
  InitProgramInfo();
  CreateF2Window();
}

void TfrmBaseGene::CreateHostObjects() {
  // Only the stand-alone mode makes the host object itself; in a library FHostObj must have been
  // supplied before the start. As with the objects fetched below, a failure leaves the variant
  // empty and the start goes on.
  if (!IsDllModule()) {
    try {
      FHostObj = Variant(kq::CreateOleObject("TarvikWorkCenter.Manager"));
    } catch (const kq::Exception&) {
      FHostObj = Variant();
    }
  }
  try {
    FCounter = kq::CallMethod(FHostObj, "Com_Counter");
  } catch (const kq::Exception&) {
    FCounter = Variant();
  }
  // Settings that cannot be read leave them empty; the counter stays.
  try {
    GetSysInfo("");
  } catch (const kq::Exception& e) {
    AddErrorText(e.Message());
  }
  // FormShow puts this in brackets after the program's name.
  FCaptionSuffix = GetSysInfo("KQR002");
  GetDateFormatCode();
  GetDateSeparator();
  try {
    FValidator = kq::CallMethod(FHostObj, "Com_Validator");
  } catch (const kq::Exception&) {
    FValidator = Variant();
  }
}

void TfrmBaseGene::CreateF2Window() {
  // Bit 4 has the value 16. InitProgramInfo leaves the flags at 0, so unless they are set after
  // that no F2 window is fetched.
  if ((FHostObjectFlags & (1u << 4)) == 0) return;
  try {
    FF2Window = kq::CallMethod(FHostObj, "Com_F2Window");
  } catch (const kq::Exception&) {
    FF2Window = Variant();
  }
}

void TfrmBaseGene::InitProgramInfo() {
  FProgramKind = "R";
  FEnvCount = 9;
  FHostObjectFlags = 0;
  SetDateFields("edPrintDate");
  // Needs the module's file name, from which the code is cut, so SetModuleFileName has to come
  // before the start.
  SetProgramCode(GetModuleCode());
  // No option pages beyond the frame's own.
  SetOptionCount(0);
}

// ---- the connection ---------------------------------------------------------------

bool TfrmBaseGene::ConfigureConnection(TSocketConnection* Connection) {
  try {
    Connection->SetConnected(false);
    AnsiString outcome;
    {
      // The settings object lives only in this block. Its error code is copied out, so the message
      // is reported after the object is gone.
      TCorvaneIniC ini;
      outcome = ini.ErrorCode;
      if (outcome.empty() && ini.ServerList.IsArray()) {
        // The list is indexed by field, then server: {0, 0} is the first server's address and {1,
        // 0} its port. Further servers are not tried.
        Connection->SetAddress(kq::VarToStr(ini.ServerList.GetElement({0, 0})));
        // Detaches the broker named in the form text, which leaves the address and port set here
        // in force.
        Connection->SetObjectBroker(nullptr);
        Connection->SetPort(ini.ServerList.GetElement({1, 0}).AsInteger());
        Connection->SetTokenFile(ini.TokenFile);
      }
    }
    if (!outcome.empty()) {
      ReportMsgCode(outcome);
      return false;
    }
    return true;
  } catch (const kq::Exception& e) {
    AddErrorText(e.Message());
    return false;
  }
}

// Gives no name at this level.
void TfrmBaseGene::SetServerName(TSocketConnection*) {}

bool TfrmBaseGene::ConnectAppServer() {
  try {
    // The old server object is let go before its connection is closed, so a failed attempt leaves
    // none behind.
    FAppServer = Variant();
    if (MainMidas->Connected()) MainMidas->SetConnected(false);
    const AnsiString server = MainMidas->ServerName();
    // Remembered because FormDestroy closes the connection only when the server is not a local
    // one.
    FLocalServer = MainMidas->Address() == "127.0.0.1";
    if (FLocalServer) {
      // For the loopback address the server object is created directly and handed to the
      // connection, without opening a socket.
      Variant local(kq::CreateOleObject(server));
      MainMidas->HandServer(local);
      FAppServer = local;
    } else {
      MainMidas->SetConnected(true);
      if (MainMidas->Connected()) FAppServer = MainMidas->GetServer();
    }
    // A connection that gave no server object is no connection.
    return FAppServer.IsDispatch();
  } catch (const kq::Exception& e) {
    AddErrorText(e.Message());
    return false;
  }
}

// ---- run parameters -----------------------------------------------------------------

void TfrmBaseGene::ApplyHostParams(const Variant& Params) {
  // The second element has the form [mode, [check, values]], where the inner array may be left
  // out. With no array here the form just stays as it is.
  const Variant R = Params[1];
  FRunParams = R;
  if (!R.IsArray()) return;
  const int mode = R[0].AsInteger();
  // Modes 0 and 1 keep the form interactive.
  FInteractive = mode == 0 || mode == 1;
  FParamsApplied = false;
  bool ok = false;
  // [mode] alone carries no values.
  if (kq::VarArrayHighBound(R, 1) >= 1 && R[1].IsArray()) {
    const Variant check = R[1];
    FUseCompCheck = check[0].AsBoolean();
    const Variant values = check[1];
    // With the check flag set, the values only have their component names tested; without it they
    // go to ApplyHostValues, whose base version refuses them.
    if (values.IsArray()) ok = FUseCompCheck ? CheckComponentList(values) : ApplyHostValues(values);
    // Mode 0 never counts as applied, so the OK button is not pressed for it.
    FParamsApplied = ok && mode != 0;
  }
  // The parameters can arrive before the form was ever shown, so the conversion that FormShow
  // would do is made up for here.
  if (!FConverted) {
    ConvertForm();
    if (GetSysCodePage() == "950") SetFormCaption(KqConverter->GBToBig5(FCaptionName));
  }
  // With accepted values, mode 3 or higher runs directly, modes 1 and 2 press OK, and mode 0
  // leaves the form waiting. When the values are refused nothing is run.
  if (mode > 2 && ok)
    RunDirect(mode);
  else if (FParamsApplied)
    btnOk->Click();
}

// Checks that the named components exist and are of a kind that can take a value; it assigns
// nothing. The first name that fails ends the check with one warning.
bool TfrmBaseGene::CheckComponentList(const Variant& Values) {
  if (!Values.IsArray()) return false;
  const Variant names = Values[0];
  const Variant values = Values[1];
  // An empty list of names fails as well: its high bound lies below its low bound.
  bool ok = names.IsArray() && kq::VarArrayHighBound(names, 1) >= kq::VarArrayLowBound(names, 1);
  if (ok) {
    for (int i = kq::VarArrayLowBound(names, 1); i <= kq::VarArrayHighBound(names, 1); ++i) {
      // Read in step with the names: a missing value raises.
      (void)values[i];
      bool passes = false;
      // Covers the name and the look-up, so a malformed entry fails the check; a missing value
      // above is outside it and raises to the caller.
      try {
        const AnsiString name = kq::VarToStr(names[i][1]);
        kq::TComponent* c = FindComponent(name);
        // The two classes are accepted by type; another component passes if it has one of the four
        // listed properties.
        passes = c && (dynamic_cast<TSelectPanel*>(c) || dynamic_cast<kq::TCustomComboBox*>(c) ||
                       HasProperty(c, "ItemIndex") || HasProperty(c, "Checked") || HasProperty(c, "Text") ||
                       HasProperty(c, "Lines"));
      } catch (const kq::Exception&) {
        passes = false;
      }
      if (!passes) {
        ok = false;
        break;
      }
    }
  }
  if (!ok) ReportMsgCode("W;000014");
  return ok;
}

// ---- showing ------------------------------------------------------------------------------

void TfrmBaseGene::FormShow(kq::TObject* Sender) {
  // Converted before it is translated: a package's texts are already in
  // the interface's code page and are never converted, so every show puts
  // the same texts on the same converted form.
  ConvertForm();
  TKQForm::FormShow(Sender);
  AnsiString name = FCaptionName;
  if (FProductID == 5) name += GetLangMsg("TfrmBaseGene", "sPublicVer", kq::GB(kPublicVerDefault), false);
  // Rebuilt from FCaptionName, not from the present caption, so showing the form again does not
  // append the suffix twice.
  SetCaption(name + "[" + FCaptionSuffix + "]");
  if (pgOption && pgOption->PageCount() > 0) {
    pgOption->SetActivePage(pgOption->Pages(0));
    // Called directly, because in the VCL setting the active page from code does not raise
    // OnChange.
    pgOptionChange(pgOption);
  }
  SetupConditionColumns();
  LoadConditionList();
}

void TfrmBaseGene::FocusInput(kq::TWinControl* Control) {
  if (auto* panel = dynamic_cast<TSelectPanel*>(Control)) {
    // A selection panel passes the focus on to the part in use: the first edit of a range, or the
    // list.
    Control = panel->IsRangeMode() ? static_cast<kq::TWinControl*>(panel->edBegin)
                                   : static_cast<kq::TWinControl*>(panel->ListBox);
  }
  // SetFocus raises in the VCL on a control that is hidden or disabled, hence the test; such a
  // control is passed over silently.
  if (Control && Control->CanFocus()) Control->SetFocus();
}

void TfrmBaseGene::pgOptionChange(kq::TObject*) {
  kq::TTabSheet* page = pgOption->ActivePage();
  if (!page) return;
  // Looks for the page's controls by tab order 0, 1, 2 and so on, and focuses the first enabled
  // one. If order 0 is disabled and 1 enabled, 1 gets it. Labels are not windowed controls and are
  // skipped.
  for (int order = 0;; ++order) {
    kq::TWinControl* found = nullptr;
    for (int i = 0; i < page->ControlCount(); ++i) {
      auto* w = dynamic_cast<kq::TWinControl*>(page->Controls(i));
      if (w && w->TabOrder() == order) {
        found = w;
        break;
      }
    }
    // The first number without a control ends the search, which relies on tab orders without gaps.
    if (!found) return;
    if (found->Enabled()) {
      FocusInput(found);
      return;
    }
  }
}

void TfrmBaseGene::pgOptionChanging(kq::TObject*, bool& AllowChange) {
  // Clears the flag however the method ends, also when an exit handler raises.
  struct Flag {
    bool& flag;
    ~Flag() { flag = false; }
  } changing{FPageChanging};
  FPageChanging = true;
  kq::TWinControl* target = ActiveControl();
  // With the focus in an edit inside a selection panel, the check belongs to the panel, so the
  // target moves up to it. The climb goes on to the form, so the outermost panel wins.
  for (kq::TWinControl* p = target ? target->Parent() : nullptr; p && p != this; p = p->Parent())
    if (dynamic_cast<TSelectPanel*>(p)) target = p;
  // Reset before the exit handler runs, since a handler reports a refused input by setting it; the
  // page then stays.
  FCheckFailed = false;
  if (target) {
    const kq::TNotifyEvent exit(GetMethodPropByName(*target, "OnExit"));
    exit(target);
  }
  AllowChange = !FCheckFailed;
}

void TfrmBaseGene::tsOption2Show(kq::TObject*) {
  // Arranged on the first showing only, so later changes of size or position survive switching
  // pages.
  if (FSysPageArranged) return;
  ArrangeSystemPage();
  FSysPageArranged = true;
}

void TfrmBaseGene::ArrangeSystemPage() {
  // The parent's font is taken before the size is set; the other way round the size would be lost
  // again.
  tsOption2->SetParentFont(true);
  tsOption2->Font()->SetSize(9);
  if (Height() < 110) SetHeight(110);
  if (Width() < 315) SetWidth(315);
  lblToday->SetAutoSize(true);
  lblToday->SetLeft(8);
  lblToday->SetTop(12);
  edPrintDate->SetBounds(60, 8, 85, edPrintDate->Height());
  // Switched off and on so that the setting really changes and the button lines up with the date
  // edit just moved.
  btnPrintDate->SetAutoAlign(false);
  btnPrintDate->SetAutoAlign(true);
}

// ---- keys -----------------------------------------------------------------------------------

void TfrmBaseGene::FormKeyDown(kq::TObject*, kq::Word& Key, kq::TShiftState Shift) {
  // Drops mouse button states from the set, so Ctrl+Alt+V is recognised by exactly these keys and
  // not with Shift held as well.
  const kq::TShiftState mods = Shift * kq::TShiftState{kq::ssShift, kq::ssAlt, kq::ssCtrl};
  const bool ctrl = Shift.Contains(kq::ssCtrl);
  switch (Key) {
    case kq::VK_ESCAPE: Close(); return;
    case kq::VK_F1: ShowHelp(); return;
    case kq::VK_F2: DoF2Key(kq::VK_F2, ActiveControl()); return;
    case 'V':
      if (mods == kq::TShiftState{kq::ssCtrl, kq::ssAlt}) ShowFileProperties();
      return;
    case kq::VK_TAB:
      if (!ctrl) return;
      // Ctrl+Tab goes forward, Ctrl+Shift+Tab back. Clearing Key keeps the focused control from
      // handling it too.
      pgOption->SelectNextPage(!Shift.Contains(kq::ssShift));
      Key = 0;
      return;
    case kq::VK_PRIOR:
    case kq::VK_NEXT:
      if (!ctrl) return;
      // Ctrl+Page Down goes forward, Ctrl+Page Up back.
      pgOption->SelectNextPage(Key == kq::VK_NEXT);
      Key = 0;
      return;
    default: return;
  }
}

// Makes Enter move on: to the next cell in a draw grid, to the next page from a control that ends
// its page, otherwise to the next control. A memo keeps Enter on its first two lines.
void TfrmBaseGene::FormKeyPress(kq::TObject*, char& Key) {
  if (Key != '\r') return;
  kq::TWinControl* active = ActiveControl();
  auto nextPage = [&] {
    Key = 0;
    // On the last page Enter is swallowed and the page stays.
    if (pgOption->ActivePageIndex() < pgOption->PageCount() - 1) pgOption->SelectNextPage(true);
  };
  // Tested before the page end, so Enter in a draw grid always stays within the grid.
  if (auto* grid = dynamic_cast<kq::TDrawGrid*>(active)) {
    Key = 0;
    if (grid->Col() >= grid->ColCount() - 1) {
      // The row is added before it is selected. With 5 rows, 3 columns and 1 fixed column, Enter
      // in the last cell gives 6 rows and moves to column 1 of row 5, counted from 0.
      if (grid->Row() >= grid->RowCount() - 1) grid->SetRowCount(grid->RowCount() + 1);
      grid->SetCol(grid->FixedCols());
      grid->SetRow(grid->Row() + 1);
    } else {
      grid->SetCol(grid->Col() + 1);
    }
    return;
  }
  if (IsPageEndControl(active)) {
    if (dynamic_cast<kq::TCustomMemo*>(active)) {
      // On the memo's first two lines Key is left as it is, so the line break goes in; from the
      // third line on Enter turns the page.
      if (!IsMemoLineBelowThree(active)) nextPage();
    } else if (dynamic_cast<kq::TCustomGrid*>(active)) {
      Key = 0;
      Perform(kq::WM_NEXTDLGCTL, 0, 0);
    } else {
      nextPage();
    }
    return;
  }
  if (IsMemoLineBelowThree(active)) return;
  Key = 0;
  // Zero for both parameters asks for the next control in tab order.
  Perform(kq::WM_NEXTDLGCTL, 0, 0);
}

// ---- messages and the host window ------------------------------------------------------

void TfrmBaseGene::RepaintHostWindow() {
  // Without a host window, or with one that is not a control of this program, nothing is
  // repainted.
  if (FHostWnd == 0) return;
  if (kq::TWinControl* host = kq::FindControl(FHostWnd)) host->Invalidate();
}

void TfrmBaseGene::FormResize(kq::TObject*) { RepaintHostWindow(); }

void TfrmBaseGene::WndProc(kq::TMessage& Message) {
  switch (Message.Msg) {
    case WM_F2KEY:
      // The request names its target in the message; one whose target is not found is dropped. It
      // is handled here and not passed on.
      if (kq::TWinControl* target = LookupRequestTarget(*this, Message)) DoF2Key(kq::VK_F2, target);
      return;
    case kq::WM_MOVE:
      // The move is processed first, so the host is repainted for the form's new position.
      TKQForm::WndProc(Message);
      RepaintHostWindow();
      return;
    case kq::CM_FOCUSCHANGED:
      // Noted before the inherited handling, so code that runs from there already sees the new
      // control.
      FLastFocused = ActiveControl();
      TKQForm::WndProc(Message);
      return;
    default: TKQForm::WndProc(Message);
  }
}

// ---- operations other parts of the framework fill in ----------------------------------------

void TfrmBaseGene::ExtraHook() {}
// Refusing the values makes ApplyHostParams neither run directly nor press OK.
bool TfrmBaseGene::ApplyHostValues(const Variant&) { return false; }
void TfrmBaseGene::ResetPrintMode() {}
// ApplyHostParams calls this for modes above 2 and does not look at the result.
bool TfrmBaseGene::RunDirect(int) { return true; }

} // namespace kqr
