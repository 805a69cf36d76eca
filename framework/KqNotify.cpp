/*
 * Turns a notify list into grid rows and back, with user lookups filling rows in between.
 * ShowNotifyDialog creates the form, loads the current text, and on OK takes the FResultXml that
 * BitBtn1Click has built. Grid row b stands for element Rb, and row 0 is the header. The type
 * lines in me01 are shared state: FormCreate drops one of them according to PortalOn, and the pick
 * list, the loading and both lookups work with what is left. The portal settings must therefore be
 * in place before creation, and loading has to follow it.
 */
#include "framework/KqNotify.h"

#include <unordered_map>

#include "framework/BaseGene.h"
#include "framework/PortalUser.h"
#include "platform/base/CodePage.h"
#include "platform/vcl/FormLoader.h"
#include "runtime/dialogs/RuntimeDialogs.h"
#include "runtime/xml/LibXml.h"

namespace kqr {

namespace {

constexpr int kColumns = 8;
// Columns 5, 6 and 7 are the three flags, in the order of the characters in Msg. The loops
// starting at kColMessage rely on the flags being the last columns.
constexpr int kColCode = 0, kColName = 1, kColMobile = 2, kColMail = 3, kColType = 4, kColMessage = 5;
constexpr const char* kPortalError = "Call portal webservice error! ";

// Element i of an array, "" when it is not there: a lookup row may carry
// fewer columns than asked for.
AnsiString ElementText(const Variant& Row, int Index) {
  if (!kq::VarIsArray(Row) || Index < kq::VarArrayLowBound(Row, 1) || Index > kq::VarArrayHighBound(Row, 1))
    return {};
  return kq::VarToStr(Row.GetElement({Index}));
}

// An empty array has its high bound below its low one, for example 0 to -1, and fails here, so a
// caller may read the element at the low bound after this test.
bool IsUsableArray(const Variant& V) {
  return kq::VarIsArray(V) && kq::VarArrayHighBound(V, 1) >= kq::VarArrayLowBound(V, 1);
}

// The value attribute of the record's field of that name, "" without one.
AnsiString FieldValue(const XmlNode& Record, const char* Name) {
  // Name is placed between single quotes in the path as it stands, so it must not contain one; the
  // callers here pass the fixed names Id and Name.
  const XmlNode field = Record.SelectSingleNode(AnsiString("Field[@name='") + Name + "']");
  if (!field || field.NodeType() != XmlNodeType::Element) return {};
  return field.GetAttribute("value");
}

} // namespace


AnsiString DefaultNotifyXml(const AnsiString& UserID) {
  // The text is put together by hand, so the ID has to be escaped: an ampersand or a quote in it
  // would otherwise break the attribute.
  return AnsiString(kNotifyProlog) + "<Root><R1 ID=\"" + kq::XmlEscaped(UserID) +
         "\" Name=\"\" Type=\"5\" Msg=\"YNN\"/></Root>";
}

AnsiString PortalLocale(const AnsiString& SysCodePage) {
  if (SysCodePage == "936") return "zh_CN";
  if (SysCodePage == "950") return "zh_TW";
  return "ch_US";
}

// UserID and CompanyID are escaped for their attributes. Locale goes in as given, so it has to be
// plain text like the values PortalLocale returns.
AnsiString PortalUsersRequest(const AnsiString& UserID, const AnsiString& CompanyID, const AnsiString& Locale) {
  // The peer's own request; it asks for no password.
  return AnsiString("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Request>   <Access>     <Authentication user=\"") +
         kq::XmlEscaped(UserID) + "\" password=\"\"/> " + "    <Connection application=\"ZARVO\" source=\"\"/> " +
         "    <Organization name=\"" + kq::XmlEscaped(CompanyID) + "\"/> " + "    <Locale language=\"" + Locale +
         "\"/> " + "  </Access> " + "  <RequestContent/> " + "</Request>";
}

// The two memos are invisible and serve as text stores for the type lines and the hint. RowCount 2
// gives the header and one empty row to type in.
KQ_IMPLEMENT_CLASS(TfrmNotify, [](kq::TClassBuilder<TfrmNotify>& c) {
  c.Field("grReceive", &TfrmNotify::grReceive);
  c.Field("me01", &TfrmNotify::me01);
  c.Field("me04", &TfrmNotify::me04);
  c.Field("BitBtn1", &TfrmNotify::BitBtn1);
  c.Field("BitBtn2", &TfrmNotify::BitBtn2);
  c.Method<&TfrmNotify::FormCreate>("FormCreate");
  c.Method<&TfrmNotify::FormKeyDown>("FormKeyDown");
  c.Method<&TfrmNotify::BitBtn1Click>("BitBtn1Click");
  c.Method<&TfrmNotify::grReceiveKeyDown>("grReceiveKeyDown");
  c.Method<&TfrmNotify::grReceiveShowHintCell>("grReceiveShowHintCell");
  c.Method<&TfrmNotify::grReceiveEditButtonClick>("grReceiveEditButtonClick");
  c.Resource(kq::TFormResource::Parse(R"(
inherited frmNotify: TfrmNotify
  Width = 539
  Height = 234
  Caption = '被通知人'
  OnCreate = FormCreate
  OnKeyDown = FormKeyDown
  object grReceive: TStringAlignGrid
    Left = 0
    Top = 0
    Width = 531
    Height = 166
    Align = alTop
    ColCount = 8
    DefaultRowHeight = 18
    FixedCols = 0
    RowCount = 2
    Options = [goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goColSizing, goEditing, goAlwaysShowEditor]
    ShowHint = True
    TabOrder = 0
    OnEditButtonClick = grReceiveEditButtonClick
    OnKeyDown = grReceiveKeyDown
    OnShowHintCell = grReceiveShowHintCell
  end
  object me01: TMemo
    Left = 8
    Top = 172
    Width = 40
    Height = 20
    Lines.Strings = ('1.系统用户' '5.Portal用户')
    TabOrder = 3
    Visible = False
  end
  object me04: TMemo
    Left = 56
    Top = 172
    Width = 40
    Height = 20
    Lines.Strings = ('[F2]系统用户开窗')
    TabOrder = 4
    Visible = False
  end
  object BitBtn1: TBitBtn
    Left = 356
    Top = 174
    Width = 75
    Height = 25
    Caption = '确定'
    Default = True
    ModalResult = mrOk
    TabOrder = 1
    OnClick = BitBtn1Click
    NumGlyphs = 1
  end
  object BitBtn2: TBitBtn
    Left = 444
    Top = 174
    Width = 75
    Height = 25
    Cancel = True
    Caption = '取消'
    ModalResult = mrCancel
    TabOrder = 2
    NumGlyphs = 1
  end
end
)"));
})

TfrmNotify::TfrmNotify(kq::TComponent* AOwner) : TKQForm(AOwner) {}

TfrmNotify::TfrmNotify(kq::TComponent* AOwner, const AnsiString& PortalFlag, const AnsiString& PortalUrl)
    : TKQForm(AOwner), FPortalFlag(PortalFlag), FPortalUrl(PortalUrl) {}

TfrmNotify::~TfrmNotify() = default;

void TfrmNotify::Loaded() {
  TKQForm::Loaded();
  // What the form file carries beyond plain properties, once its own
  // description is read.
  if (!grReceive) return;
  static constexpr int widths[kColumns] = {47, 50, 80, 133, 68, 33, 32, 32};
  static constexpr const char* headers[kColumns] = {"收件人", "姓名", "手机号码", "邮箱地址",
                                                    "类型",   "消息", "短信",     "邮件"};
  for (int i = 0; i < kColumns; ++i) {
    grReceive->SetColWidths(i, widths[i]);
    grReceive->SetCells(i, 0, kq::GB(headers[i]));
  }
  // A glyph that is already there is kept. Both buttons declare NumGlyphs = 1, the case in which
  // the base form's FormCreate adds the disabled image.
  for (kq::TBitBtn* b : {BitBtn1, BitBtn2})
    if (b->Glyph()->Empty()) b->SetGlyph(ButtonPicture(b == BitBtn1, 1).get());
}

// A flag of "Y" with an empty address counts as off, so the type list and the lookup both fall
// back to system users.
bool TfrmNotify::PortalOn() const { return FPortalFlag == "Y" && !FPortalUrl.empty(); }

void TfrmNotify::FormCreate(kq::TObject* Sender) {
  TKQForm::FormCreate(Sender);
  kq::TStrings* types = me01->Lines();
  // The line dropped is that of the kind not on offer: with the portal on, the system line goes
  // and the portal line stays. This has to come before ConvertForm, because converted lines might
  // no longer equal the constants searched for.
  const int dropped = types->IndexOf(kq::GB(PortalOn() ? kSystemUserType : kPortalUserType));
  if (dropped >= 0) types->Delete(dropped);

  grReceive->ColEditor(kColCode)->SetStyle(kq::ceEditButton);
  kq::TCellEditor* type = grReceive->ColEditor(kColType);
  type->SetStyle(kq::cePickList);
  type->SetItems(types);
  for (int i = kColMessage; i < kColumns; ++i) {
    kq::TCellEditor* flag = grReceive->ColEditor(i);
    flag->SetStyle(kq::ceCheckBox);
    // These are the same letters that LoadNotifyXml sets and BuildNotifyXml compares with; a
    // change here has to be made there too.
    flag->SetCheckedValue("Y");
    flag->SetUncheckedValue("N");
  }

  // The headers go through the conversion first and then serve as defaults for the language file,
  // hence the false for Convert below. Column 3, for example, is looked up under the key Cells30.
  ConvertForm();
  for (int i = 0; i < kColumns; ++i)
    grReceive->SetCells(i, 0, GetLangMsg("TfrmNotify", "Cells" + kq::IntToStr(i) + "0", grReceive->Cells(i, 0), false));
}

AnsiString TfrmNotify::KeptTypeLine() const {
  kq::TStrings* types = me01->Lines();
  return types->Count() > 0 ? types->Strings(0) : AnsiString();
}

void TfrmNotify::LoadNotifyXml(const AnsiString& Text) {
  const XmlDocument doc = LoadXmlText(Text);
  // The grid is reduced to one cleared row before the root is tested, so a text without a root,
  // such as "N", leaves nothing of an earlier list behind.
  grReceive->SetRowCount(2);
  for (int c = 0; c < kColumns; ++c) grReceive->SetCells(c, 1, "");
  const XmlNode root = doc.DocumentElement();
  if (!root) return;
  const int n = static_cast<int>(root.ChildNodes().size());
  // One row more than the child nodes, for the header: three recipients give four rows. An empty
  // root still keeps row 1 for typing.
  grReceive->SetRowCount(n > 0 ? n + 1 : 2);
  // Row 1 was cleared above; the rows after it are cleared here so that cells of an earlier list
  // cannot show through.
  for (int row = 2; row <= n; ++row)
    for (int c = 0; c < kColumns; ++c) grReceive->SetCells(c, row, "");
  // The first child element of each name, as the name test "Rb" finds it
  // (no namespace), gathered in one pass: a search per row would make a
  // long list quadratic.
  std::unordered_map<AnsiString, XmlNode> recipients;
  // try_emplace leaves an existing entry alone, which is what makes the first of two elements with
  // the same name win.
  for (const XmlNode& e : root.SelectNodes("*[namespace-uri()='']")) recipients.try_emplace(e.NodeName(), e);
  kq::TStrings* types = me01->Lines();
  for (int b = 1; b <= n; ++b) {
    const auto found = recipients.find("R" + kq::IntToStr(b));
    // Without an element of that number the row stays empty, and BuildNotifyXml passes over it.
    if (found == recipients.end()) continue;
    const XmlNode& r = found->second;
    grReceive->SetCells(kColCode, b, r.GetAttribute("ID"));
    grReceive->SetCells(kColName, b, r.GetAttribute("Name"));
    if (r.HasAttribute("Mob")) grReceive->SetCells(kColMobile, b, r.GetAttribute("Mob"));
    if (r.HasAttribute("Mail")) grReceive->SetCells(kColMail, b, r.GetAttribute("Mail"));
    if (r.HasAttribute("Type")) {
      const AnsiString kind = r.GetAttribute("Type");
      // Type holds just the leading digit of a line, so "5" finds the line beginning with 5. When
      // FormCreate has dropped that line, nothing matches and the cell stays empty.
      for (int i = 0; i < types->Count(); ++i) {
        const AnsiString line = types->Strings(i);
        if (!line.empty() && kind == line.substr(0, 1)) {
          grReceive->SetCells(kColType, b, line);
          break;
        }
      }
    }
    if (r.HasAttribute("Msg")) {
      const AnsiString flags = r.GetAttribute("Msg");
      // A short Msg is accepted: "Y" alone ticks the message column and leaves the other two cells
      // empty, which count as N on writing.
      for (int i = 0; i < 3; ++i)
        if (i < static_cast<int>(flags.size()) && flags[static_cast<size_t>(i)] == 'Y')
          grReceive->SetCells(kColMessage + i, b, "Y");
    }
  }
}

AnsiString TfrmNotify::BuildNotifyXml() {
  XmlDocument doc = LoadXmlText(AnsiString(kNotifyProlog) + "<Root/>");
  XmlNode root = doc.DocumentElement();
  int written = 0;
  for (int row = 1; row < grReceive->RowCount(); ++row) {
    const AnsiString code = grReceive->Cells(kColCode, row);
    if (code.empty()) continue;
    // The number comes from the recipients written, not from the grid row, so the names run
    // without gaps: codes in rows 1 and 3 become R1 and R2.
    XmlNode r = root.AppendChild(doc.CreateElement("R" + kq::IntToStr(++written)));
    SetXmlAttr(r, "ID", code);
    SetXmlAttr(r, "Name", grReceive->Cells(kColName, row));
    if (const AnsiString mob = grReceive->Cells(kColMobile, row); !mob.empty()) SetXmlAttr(r, "Mob", mob);
    if (const AnsiString mail = grReceive->Cells(kColMail, row); !mail.empty()) SetXmlAttr(r, "Mail", mail);
    // The type lines begin with an ASCII digit, so cutting off one byte is enough even though
    // multibyte text follows: the portal line is stored as "5".
    if (const AnsiString kind = grReceive->Cells(kColType, row); !kind.empty()) SetXmlAttr(r, "Type", kind.substr(0, 1));
    // An unchecked box may be an empty cell: every flag is written Y or N.
    AnsiString flags;
    for (int i = kColMessage; i < kColumns; ++i) flags += grReceive->Cells(i, row) == "Y" ? 'Y' : 'N';
    SetXmlAttr(r, "Msg", flags);
  }
  if (written == 0) return "N";
  // The prolog is put in front again because the text taken is that of the root element, not of
  // the whole document.
  return AnsiString(kNotifyProlog) + root.Xml();
}

AnsiString TfrmNotify::GetPortalUsers() {
  if (FPortalUrl.empty()) return {};
  AnsiString user, company;
  // Under an owner of another class the request still goes out, with user and company empty.
  if (auto* owner = dynamic_cast<TfrmBaseGene*>(Owner())) {
    user = owner->FUserID;
    company = owner->FCompanyID;
  }
  const AnsiString request = PortalUsersRequest(user, company, PortalLocale(GetSysCodePage()));
  AnsiString reply;
  try {
    InvokeWebService(FPortalUrl, kPortalUsersMethod, request, reply);
  } catch (const kq::Exception& e) {
    ShowMessage(kPortalError + e.Message() + "\n\r" + "Result:" + reply);
    return {};
  }
  if (reply.empty()) return {};
  const XmlDocument doc = LoadXmlFixed(reply);
  const XmlNode status = doc.SelectSingleNode("//Status[@code]");
  // Code "0" is the one status taken as success. The reply is returned as received, and
  // LookupPortalUser parses it again.
  if (status && status.GetAttribute("code") == "0") return reply;
  // A reply without a status is refused as one with an unknown reason.
  const XmlNode described = doc.SelectSingleNode("//Status[@Description]");
  ShowMessage(AnsiString(kPortalError) + "\n\r" + (described ? described.GetAttribute("Description") : AnsiString()));
  return {};
}

void TfrmNotify::LookupRecipient() {
  // F2 and the cell's edit button both end up here, so the tests are made once for both: the grid
  // must be editable and the current cell a data cell of the code column.
  if (!grReceive->Options().Contains(kq::goEditing)) return;
  if (grReceive->Col() < grReceive->FixedCols() || grReceive->Row() < grReceive->FixedRows()) return;
  if (grReceive->Col() != kColCode) return;
  // The routing follows the type list: the portal counts as on only with
  // an address.
  if (PortalOn())
    LookupPortalUser(grReceive->Row());
  else
    LookupSystemUser(grReceive->Row());
}

void TfrmNotify::LookupSystemUser(int Row) {
  auto* owner = dynamic_cast<TfrmBaseGene*>(Owner());
  if (!owner) return;
  Variant answer;
  owner->F2GetData("KQRMA", "04", Variant(), "", false, answer);
  // An answer that is no array, or an empty one, leaves the row as it was.
  if (!IsUsableArray(answer)) return;
  // The answer is an array of rows, of which the first is taken; its elements 0 to 3 are code,
  // name, mobile and mail.
  const Variant user = answer.GetElement({kq::VarArrayLowBound(answer, 1)});
  grReceive->SetCells(kColCode, Row, ElementText(user, 0));
  grReceive->SetCells(kColName, Row, ElementText(user, 1));
  grReceive->SetCells(kColMobile, Row, ElementText(user, 2));
  grReceive->SetCells(kColMail, Row, ElementText(user, 3));
  grReceive->SetCells(kColType, Row, KeptTypeLine());
  // Only the message flag is ticked; the SMS and mail flags keep what the row had.
  grReceive->SetCells(kColMessage, Row, "Y");
}

void TfrmNotify::LookupPortalUser(int Row) {
  const AnsiString reply = GetPortalUsers();
  if (reply.empty()) return;
  const XmlDocument doc = LoadXmlFixed(reply);
  const std::vector<XmlNode> records = doc.SelectNodes("//Record");
  // Three records give bounds 0 to 2; no records give 0 to -1, an empty list for the picker.
  Variant users = kq::VarArrayCreate({0, static_cast<int>(records.size()) - 1});
  for (size_t i = 0; i < records.size(); ++i)
    users.PutElement({static_cast<int>(i)}, kq::VarArrayOf({Variant(FieldValue(records[i], "Id")),
                                                            Variant(FieldValue(records[i], "Name"))}));
  Variant chosen;
  if (!PickPortalUser(this, users, chosen) || !kq::VarIsArray(chosen)) return;
  grReceive->SetCells(kColCode, Row, ElementText(chosen, 0));
  grReceive->SetCells(kColName, Row, ElementText(chosen, 1));
  grReceive->SetCells(kColType, Row, KeptTypeLine());
  grReceive->SetCells(kColMessage, Row, "Y");
}

void TfrmNotify::DoF2Key(kq::Word, kq::TWinControl* Control) {
  if (!Control) return;
  // While a cell is being edited the active control can be the editor inside the grid, not the
  // grid itself; the owner test catches that case.
  if (Control == grReceive || Control->Owner() == grReceive) LookupRecipient();
}

void TfrmNotify::FormKeyDown(kq::TObject*, kq::Word& Key, kq::TShiftState) {
  // KeyPreview in the base form's description lets the form see the key before the focused control
  // does. There may be no active control, which DoF2Key accepts.
  if (Key == kq::VK_F2) DoF2Key(Key, ActiveControl());
}

// The list is built while the dialog is still open, and nowhere else, so after a cancel FResultXml
// holds nothing worth reading.
void TfrmNotify::BitBtn1Click(kq::TObject*) { FResultXml = BuildNotifyXml(); }

void TfrmNotify::grReceiveKeyDown(kq::TObject*, kq::Word& Key, kq::TShiftState Shift) {
  // Down on the last row appends one: with the header and a single row, a row is inserted at index
  // 2 and becomes the current one.
  if (Key == kq::VK_DOWN && grReceive->Row() == grReceive->RowCount() - 1) {
    grReceive->InsertRow(grReceive->RowCount());
    // A grid whose only data row was deleted keeps its header fixed again.
    if (grReceive->FixedRows() == 0) grReceive->SetFixedRows(1);
    grReceive->SetRow(grReceive->RowCount() - 1);
  } else if (Key == kq::VK_DELETE && Shift.Contains(kq::ssCtrl)) {
    // Clearing the key keeps the grid from acting on Ctrl+Delete as well.
    Key = 0;
    // The header is never deleted.
    if (grReceive->Row() >= 1) grReceive->RemoveRow(grReceive->Row());
  }
}

void TfrmNotify::grReceiveShowHintCell(kq::TObject*, int ACol, int, AnsiString& HintText, bool& CanShow) {
  CanShow = ACol == kColCode && grReceive->Options().Contains(kq::goEditing);
  if (CanShow) HintText = me04->Lines()->Count() > 0 ? me04->Lines()->Strings(0) : AnsiString();
}

void TfrmNotify::grReceiveEditButtonClick(kq::TObject*) { LookupRecipient(); }

void ShowNotifyDialog(kq::TComponent* Owner, const AnsiString& CurrentXml, const AnsiString& PortalFlag,
                      AnsiString& ResultXml, const AnsiString& PortalUrl) {
  // Set before the dialog exists, so the caller holds the current list even if creating or loading
  // raises.
  ResultXml = CurrentXml;
  // The dialog has an Owner, yet the owning pointer destroys it on return instead of leaving it
  // until the owner goes.
  kq::TOwned<TfrmNotify> dialog(kq::Create<TfrmNotify>(Owner, PortalFlag, PortalUrl));
  dialog->LoadNotifyXml(CurrentXml);
  ResultXml = dialog->ShowModal() == kq::mrOk ? dialog->FResultXml : CurrentXml;
}

} // namespace kqr
