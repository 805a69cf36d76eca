// Whom a finished job tells: the dialog base, the portal-user picker, the
// notify list and its dialog (system users through the host's lookup,
// portal users through the portal stand-in), and the notify settings of
// the generation-options form. The older generation has none of them.
#include "runtime/Generation.h"

#if KQ_GEN >= 9

#include <gtest/gtest.h>

#include "FormTestSupport.h"
#include "OptForm.h"
#include "controls/LookupMsg.h"
#include "framework/KQDialog.h"
#include "framework/KqNotify.h"
#include "framework/PortalUser.h"
#include "platform/base/CodePage.h"
#include "platform/vcl/DBClient.h"
#include "platform/vcl/FormLoader.h"
#include "platform/vcl/wwControls.h"
#include "tests/support/PortalStandIn.h"

namespace kqtest {
namespace {

using kq::GB;
using kqr::TfrmNotify;
using kqr::TfrmPortalUser;

// The head of every list that BuildNotifyXml writes. Expected lists are put together from it, so a
// changed prolog shows up in all of them.
const AnsiString kProlog = "<?xml version=\"1.0\" encoding=\"GB2312\"?>";

// ---- the dialog base -------------------------------------------------------------------

// A dialog with two edits (the second one disabled), a memo and a third
// edit, in this tab order.
class TfrmTstDialog : public kqr::TfrmKQDialog {
  KQ_CLASS(TfrmTstDialog, kqr::TfrmKQDialog)
public:
  explicit TfrmTstDialog(kq::TComponent* AOwner) : TfrmKQDialog(AOwner) {}
  // These pointers are filled when the form resource is loaded, by the names registered below. A
  // name that differs from its object in the resource would leave its pointer null.
  kq::TEdit* edOne = nullptr;
  kq::TEdit* edOff = nullptr;
  kq::TMemo* meText = nullptr;
  kq::TEdit* edTwo = nullptr;
};

KQ_IMPLEMENT_CLASS(TfrmTstDialog, [](kq::TClassBuilder<TfrmTstDialog>& c) {
  c.Field("edOne", &TfrmTstDialog::edOne);
  c.Field("edOff", &TfrmTstDialog::edOff);
  c.Field("meText", &TfrmTstDialog::meText);
  c.Field("edTwo", &TfrmTstDialog::edTwo);
  // The resource is an inherited one: it adds the four controls, and whatever it does not set,
  // such as the dialog's size, comes from the base.
  c.Resource(kq::TFormResource::Parse(R"(
inherited frmTstDialog: TfrmTstDialog
  object edOne: TEdit
    Left = 8
    Top = 8
    TabOrder = 0
  end
  object edOff: TEdit
    Left = 8
    Top = 40
    Enabled = False
    TabOrder = 1
  end
  object meText: TMemo
    Left = 8
    Top = 72
    Height = 60
    TabOrder = 2
  end
  object edTwo: TEdit
    Left = 8
    Top = 140
    TabOrder = 3
  end
end
)"));
})

class KQDialogTest : public FormTest {
protected:
  // The caption is set on the owner before the dialog exists, because the dialog takes it over
  // from there. The focus starts on the first edit, which the key tests rely on.
  KQDialogTest() : owner(NewForm()) {
    (*owner)->SetCaption(GB("凭证列印"));
    dialog.reset(kq::Create<TfrmTstDialog>(owner->get()));
    dialog->Show();
    kq::TUserDriver::Focus(dialog->edOne);
  }
  // Declared before the dialog so that it is destroyed after it. The other way round the owner
  // would free the dialog first and the second member would free it again.
  std::unique_ptr<FormHolder> owner;
  kq::TOwned<TfrmTstDialog> dialog;
};

TEST_F(KQDialogTest, TakesItsOwnersCaptionAndTheDialogFrame) {
  EXPECT_EQ(dialog->Caption(), GB("凭证列印"));
  EXPECT_EQ(dialog->BorderStyle(), kq::bsDialog);
  // With key preview the form sees a key before the focused control does, which is what lets it
  // handle the function keys and Enter.
  EXPECT_TRUE(dialog->KeyPreview());
  EXPECT_EQ(dialog->ClientWidth(), 394);
  EXPECT_EQ(dialog->ClientHeight(), 322);
}

TEST_F(KQDialogTest, FunctionKeysAndLookupMessagesOnlyMoveTheFocusInTheBase) {
  // F3 reaches the dialog but the base has no lookup behind it, so the focus must stay.
  kq::TUserDriver::PressKey(dialog.get(), kq::VK_F3);
  EXPECT_EQ(dialog->ActiveControl(), dialog->edOne);
  // A lookup request for a disabled control moves nothing; for an enabled
  // one the focus goes there.
  dialog->Perform(kqr::WM_F2KEY, 0, static_cast<kq::TObject*>(dialog->edOff));
  EXPECT_EQ(dialog->ActiveControl(), dialog->edOne);
  dialog->Perform(kqr::WM_F4KEY, 0, static_cast<kq::TObject*>(dialog->edTwo));
  EXPECT_EQ(dialog->ActiveControl(), dialog->edTwo);
  // A hidden control cannot take the focus either, so a request for it has to be ignored like the
  // one for the disabled edit.
  dialog->edTwo->SetVisible(false);
  // Puts the focus back first. It was on edTwo, and a request that wrongly moved it there would go
  // unnoticed.
  kq::TUserDriver::Focus(dialog->edOne);
  dialog->Perform(kqr::WM_F3KEY, 0, static_cast<kq::TObject*>(dialog->edTwo));
  EXPECT_EQ(dialog->ActiveControl(), dialog->edOne);
}

TEST_F(KQDialogTest, EnterMovesOnFromAnEditButStaysInAMemo) {
  kq::TUserDriver::PressKey(dialog.get(), kq::VK_RETURN);
  // From tab position 0 the next control is the disabled edit at 1, so the focus lands on the memo
  // at 2.
  EXPECT_EQ(dialog->ActiveControl(), dialog->meText);  // the disabled edit is passed over
  kq::TUserDriver::TypeText(dialog.get(), "ab");
  kq::TUserDriver::PressKey(dialog.get(), kq::VK_RETURN);
  kq::TUserDriver::TypeText(dialog.get(), "c");
  EXPECT_EQ(dialog->ActiveControl(), dialog->meText);
  // Enter went into the memo as a line break: "ab", Enter, "c" gives two lines.
  EXPECT_EQ(dialog->meText->Lines()->Count(), 2);
  EXPECT_EQ(dialog->meText->Lines()->Strings(1), "c");
}

// A data-aware combo box bound to a field: after a code-page conversion the
// dialog shows its chosen item again, up to the tab.
TEST_F(KQDialogTest, AfterAConversionDataCombosShowTheirItemUpToTheTab) {
  // The same steps without and with a conversion, so that the difference in the combo's text can
  // come from nothing else.
  for (bool converting : {false, true}) {
    SCOPED_TRACE(converting);
    if (converting) {
      // The code page, the library path and the ini file are all set before the dialog is created,
      // because the conversion mode is expected to be on from its creation.
      platform.setCodePage(950);
      platform.settings().libraryPath = {KQ_OUTSIDE_DIR};
      WriteClientIni("127.0.0.1", 211, "[CodePage]\r\nUICodePage=950\r\nDBCodePage=950\r\n");
    }
    kq::TOwned<TfrmTstDialog> d(kq::Create<TfrmTstDialog>(nullptr));
    // Makes sure that the settings had the intended effect before anything is concluded from the
    // texts.
    ASSERT_EQ(d->GetUIConvertMode() != 0, converting);
    // The components created with new belong to the dialog, which frees them. They need no owner
    // of their own here.
    auto* data = new kq::TClientDataSet(d.get());
    auto* source = new kq::TDataSource(d.get());
    source->SetDataSet(data);
    auto* combo = new kq::TwwDBComboBox(d.get());
    combo->SetParent(d.get());
    combo->SetDataSource(source);
    combo->SetDataField("KIND");
    // An item is the shown text, a tab and the stored value. Index 1 is therefore the line that
    // ends in B.
    combo->Items()->SetText(GB("现金\tC") + "\r\n" + GB("银行\tB") + "\r\n");
    combo->SetItemIndex(1);
    // A combo box without a field is left alone.
    auto* loose = new kq::TwwDBComboBox(d.get());
    loose->SetParent(d.get());
    // This text has a tab too, so it would be cut to "one" if the dialog treated combos without a
    // field like the others.
    loose->Items()->SetText("one\tO\r\n");
    loose->SetItemIndex(0);
    d->Show();
    // (The items came after the creation's conversion: they are as given.)
    EXPECT_EQ(combo->Text(), converting ? GB("银行") : GB("银行\tB"));
    EXPECT_EQ(loose->Text(), "one\tO");
  }
}

// ---- the portal-user picker --------------------------------------------------------

Variant Users(std::initializer_list<std::pair<const char*, const char*>> users) {
  // Turns the pairs into the shape the picker takes: an array of users, where a user is an array
  // of code and name.
  std::vector<Variant> pairs;
  for (const auto& [code, name] : users) pairs.push_back(kq::VarArrayOf({Variant(code), Variant(name)}));
  // The bounds 0 to -1 make an array with no elements, which is different from an empty Variant.
  if (pairs.empty()) return kq::VarArrayCreate({0, -1});
  return kq::VarArrayOf(std::span<const Variant>(pairs));
}

// The owner has a caption because the picker takes its title from there.
class PickerTest : public FormTest {
protected:
  PickerTest() : owner(NewForm()) { (*owner)->SetCaption(GB("被通知人")); }
  std::unique_ptr<FormHolder> owner;
};

TEST_F(PickerTest, ShowsOneRowPerUserAndAnswersTheChosenOneOnOk) {
  const Variant users = Users({{"P001", "Li"}, {"P002", "Wang"}, {"P003", "Zhao"}});
  // The handler runs while the picker is open and before the queued answer closes it, so it can
  // both inspect the grid and choose a row.
  modal.OnModal([](kq::TCustomForm* f) {
    auto* picker = dynamic_cast<TfrmPortalUser*>(f);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->Caption(), GB("被通知人"));
    // Three users and the header row. Cells takes the column first, so Cells(1, 3) is the name of
    // the third user.
    EXPECT_EQ(picker->grUser->RowCount(), 4);
    EXPECT_EQ(picker->grUser->Cells(0, 0), GB("用户编号"));
    EXPECT_EQ(picker->grUser->Cells(1, 3), "Zhao");
    // Row 0 is the header, so row 2 is the second user, P002.
    picker->grUser->SetRow(2);
  });
  modal.Answer(kq::mrOk);
  Variant selected;
  EXPECT_TRUE(kqr::PickPortalUser(owner->get(), users, selected));
  EXPECT_EQ(selected, kq::VarArrayOf({Variant("P002"), Variant("Wang")}));
}

TEST_F(PickerTest, EnterInTheListIsOk) {
  // No answer is queued, so it has to be the Enter key that closes the picker. Down first leaves
  // the first user, which shows that the current row is taken and not a fixed one.
  modal.OnModal([](kq::TCustomForm* f) {
    auto* picker = dynamic_cast<TfrmPortalUser*>(f);
    kq::TUserDriver::Focus(picker->grUser);
    kq::TUserDriver::PressKey(picker, kq::VK_DOWN);
    kq::TUserDriver::PressKey(picker, kq::VK_RETURN);
  });
  Variant selected;
  EXPECT_TRUE(kqr::PickPortalUser(owner->get(), Users({{"P001", "Li"}, {"P002", "Wang"}}), selected));
  EXPECT_EQ(selected, kq::VarArrayOf({Variant("P002"), Variant("Wang")}));
}

TEST_F(PickerTest, CancelAnswersFalseAndAnEmptyText) {
  modal.Answer(kq::mrCancel);
  // Starts with a value, so that the test sees it being replaced and not just left empty.
  Variant selected = Variant(1);
  EXPECT_FALSE(kqr::PickPortalUser(owner->get(), Users({{"P001", "Li"}}), selected));
  EXPECT_EQ(selected, Variant(""));
  EXPECT_TRUE(modal.Idle());
}

TEST_F(PickerTest, AnEmptyListShowsNoPicker) {
  Variant selected;
  // An empty list gives the same result as Cancel, so a caller needs no separate check for it.
  EXPECT_FALSE(kqr::PickPortalUser(owner->get(), Users({}), selected));
  EXPECT_EQ(selected, Variant(""));
  EXPECT_TRUE(modal.Shown().empty());
}

// ---- the notify list and its dialog ----------------------------------------------

class NotifyTest : public FormTest {
protected:
  NotifyTest() {
    platform.settings().libraryPath = {KQ_OUTSIDE_DIR};
  }
  // The options form the dialog belongs to, with the host's lookup window.
  void MakeOwner() {
    // Has to come before the assignment below, which destroys the old form together with the
    // dialogs it owns.
    dialog.reset();  // the owner frees what it owns
    owner = NewForm();
    (*owner)->FUserID = "U796";
    (*owner)->FCompanyID = "DEMO01";
    (*owner)->FF2Window = lookup.object;
  }
  // Replaces the dialog with a new one, so a test can call this in a loop without carrying cells
  // over. The owner is made on first use and then kept, so a test that needs a different owner
  // calls MakeOwner first.
  TfrmNotify* Dialog(const AnsiString& flag = "N", const AnsiString& url = "") {
    if (!owner) MakeOwner();
    dialog.reset(kq::Create<TfrmNotify>(owner->get(), flag, url));
    return dialog.get();
  }
  // The dialog shown with the focus on the recipient code of a row.
  void ShowAt(int row) {
    // The row is set last, after the dialog is shown and the grid has the focus, so that keys
    // pressed next act on this row.
    dialog->Show();
    kq::TUserDriver::Focus(dialog->grReceive);
    dialog->grReceive->SetCol(0);
    dialog->grReceive->SetRow(row);
  }
  // The eight columns in order: code, name, mobile number, mail address, type line, and the three
  // flags that become the letters of Msg.
  std::vector<AnsiString> Row(int row) const {
    std::vector<AnsiString> cells;
    for (int c = 0; c < 8; ++c) cells.push_back(dialog->grReceive->Cells(c, row));
    return cells;
  }
  // Writes as many cells as are given and leaves the remaining columns of the row as they were.
  void SetRow(int row, std::vector<AnsiString> cells) {
    for (int c = 0; c < static_cast<int>(cells.size()); ++c) dialog->grReceive->SetCells(c, row, cells[c]);
  }

  // Plays the host's lookup window: it records the calls and hands out the answers a test has
  // prepared.
  FakeAutomation lookup{"F2GetData"};
  std::unique_ptr<FormHolder> owner;
  // Declared after the owner and therefore destroyed before it, which keeps the owner from freeing
  // the dialog a second time.
  kq::TOwned<TfrmNotify> dialog;
};

TEST_F(NotifyTest, TheDefaultListNamesTheUserEscaped) {
  EXPECT_EQ(kqr::DefaultNotifyXml("U796"),
            kProlog + "<Root><R1 ID=\"U796\" Name=\"\" Type=\"5\" Msg=\"YNN\"/></Root>");
  const AnsiString odd = kqr::DefaultNotifyXml("A&B\"C<D");
  // The ampersand, the quote and the less-than sign would break the attribute, so they are written
  // as entities.
  EXPECT_EQ(odd, kProlog + "<Root><R1 ID=\"A&amp;B&quot;C&lt;D\" Name=\"\" Type=\"5\" Msg=\"YNN\"/></Root>");
  // It reads back as the id it was made for.
  Dialog("Y", "http://portal")->LoadNotifyXml(odd);
  // The portal is switched on here because the default list has type 5. With the portal off the
  // type would be lost and the list would not build back the same.
  EXPECT_EQ(Row(1), (std::vector<AnsiString>{"A&B\"C<D", "", "", "", GB("5.Portal用户"), "Y", "", ""}));
  EXPECT_EQ(dialog->BuildNotifyXml(), odd);
}

// Lists loaded into the grid and built back.
TEST_F(NotifyTest, ListsLoadIntoTheGridAndBuildBack) {
  // One list's way through the grid. The built list may differ from the loaded one, as types that
  // are not offered are dropped and the flags are written out in full.
  struct Case {
    const char* name;
    AnsiString portal;  // the flag; "Y" comes with an address
    AnsiString list;
    std::vector<std::vector<AnsiString>> rows;  // the grid's data rows after loading
    AnsiString built;                           // OK right away
  };
  const AnsiString sys = GB("1.系统用户"), portal = GB("5.Portal用户");
  // Name and Msg are written even when empty, while Mob, Mail and Type are left out. A list that
  // cannot be read leaves one blank row and builds "N", the same as a list that names nobody.
  const std::vector<Case> cases = {
      {"nobody", "N", "N", {{"", "", "", "", "", "", "", ""}}, "N"},
      {"the default list, portal off: no type, message only", "N", kqr::DefaultNotifyXml("U796"),
       {{"U796", "", "", "", "", "Y", "", ""}},
       kProlog + "<Root><R1 ID=\"U796\" Name=\"\" Msg=\"YNN\"/></Root>"},
      {"every attribute", "N",
       kProlog + "<Root><R1 ID=\"796\" Name=\"" + GB("王会计") +
           "\" Mob=\"139\" Mail=\"w@x.cn\" Type=\"1\" Msg=\"YNY\"/><R2 ID=\"801\" Name=\"\" Msg=\"NYN\"/></Root>",
       {{"796", GB("王会计"), "139", "w@x.cn", sys, "Y", "", "Y"}, {"801", "", "", "", "", "", "Y", ""}},
       kProlog + "<Root><R1 ID=\"796\" Name=\"" + GB("王会计") +
           "\" Mob=\"139\" Mail=\"w@x.cn\" Type=\"1\" Msg=\"YNY\"/><R2 ID=\"801\" Name=\"\" Msg=\"NYN\"/></Root>"},
      {"a short Msg and none: the flags written as Y/N", "Y",
       kProlog + "<Root><R1 ID=\"P1\" Name=\"a\" Type=\"5\" Msg=\"Y\"/><R2 ID=\"P2\" Name=\"b\"/></Root>",
       {{"P1", "a", "", "", portal, "Y", "", ""}, {"P2", "b", "", "", "", "", "", ""}},
       kProlog + "<Root><R1 ID=\"P1\" Name=\"a\" Type=\"5\" Msg=\"YNN\"/><R2 ID=\"P2\" Name=\"b\" Msg=\"NNN\"/></Root>"},
      {"a type no kept line has", "N", kProlog + "<Root><R1 ID=\"P1\" Name=\"\" Type=\"7\" Msg=\"NNN\"/></Root>",
       {{"P1", "", "", "", "", "", "", ""}}, kProlog + "<Root><R1 ID=\"P1\" Name=\"\" Msg=\"NNN\"/></Root>"},
      {"not well-formed", "N", kProlog + "<Root><R1 ID=\"x\" Name=\"\">", {{"", "", "", "", "", "", "", ""}}, "N"},
      {"an external entity is not read", "N",
       "<?xml version=\"1.0\"?><!DOCTYPE Root [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
       "<Root><R1 ID=\"U1\" Name=\"&x;\" Msg=\"YNN\"/></Root>",
       {{"", "", "", "", "", "", "", ""}}, "N"},
      {"nested entities are not expanded", "N",
       "<?xml version=\"1.0\"?><!DOCTYPE Root [<!ENTITY a \"aaaaaaaaaaaaaaaa\">"
       "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">"
       "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
       "<Root><R1 ID=\"U1\" Name=\"&d;\" Msg=\"YNN\"/></Root>",
       {{"", "", "", "", "", "", "", ""}}, "N"},
      {"elements other than R1..Rn are passed over", "N",
       kProlog + "<Root><X ID=\"x\"/><R1 ID=\"U1\" Name=\"\" Msg=\"YNN\"/></Root>",
       {{"U1", "", "", "", "", "Y", "", ""}, {"", "", "", "", "", "", "", ""}},
       kProlog + "<Root><R1 ID=\"U1\" Name=\"\" Msg=\"YNN\"/></Root>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new dialog per case, so no rows are left over from the list before.
    Dialog(c.portal, c.portal == "Y" ? "http://portal" : "")->LoadNotifyXml(c.list);
    // One more than the data rows because of the header. It must hold before the rows are
    // compared, since the loop reads as many rows as the case expects.
    ASSERT_EQ(dialog->grReceive->RowCount(), static_cast<int>(c.rows.size()) + 1);
    for (size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(Row(static_cast<int>(r) + 1), c.rows[r]) << "row " << r + 1;
    // Built directly after loading, which stands for pressing OK without an edit.
    EXPECT_EQ(dialog->BuildNotifyXml(), c.built);
  }
}

TEST_F(NotifyTest, RowsWithoutACodeAreSkippedAndTheOthersNumberedWithoutGaps) {
  // Room for the header and three recipients. The middle one gets every field but the code.
  Dialog()->grReceive->SetRowCount(4);
  // The unticked flags are "N" here and empty in the third row. Both are written as N.
  SetRow(1, {"U01", "", "", "", GB("1.系统用户"), "Y", "N", "N"});
  SetRow(2, {"", GB("无代号"), "138", "", "", "Y", "Y", "Y"});
  SetRow(3, {"U03", GB("张三"), "", "z@x.cn", "", "", "Y", ""});
  const AnsiString built = dialog->BuildNotifyXml();
  // The third grid row becomes R2: the number counts the recipients written, not the rows. The
  // skipped row loses its name and mobile number as well.
  EXPECT_EQ(built, kProlog + "<Root><R1 ID=\"U01\" Name=\"\" Type=\"1\" Msg=\"YNN\"/><R2 ID=\"U03\" Name=\"" +
                       GB("张三") + "\" Mail=\"z@x.cn\" Msg=\"NYN\"/></Root>");
  // Loaded into a new dialog, so the rows compared below can come from the XML alone.
  Dialog()->LoadNotifyXml(built);
  EXPECT_EQ(dialog->grReceive->RowCount(), 3);
  EXPECT_EQ(Row(2), (std::vector<AnsiString>{"U03", GB("张三"), "", "z@x.cn", "", "", "Y", ""}));
}

TEST_F(NotifyTest, ThePortalSettingKeepsOneTypeLine) {
  struct Case {
    AnsiString flag, url, kept;
  };
  // The portal line needs both the flag and an address. Each of the other combinations falls back
  // to system users.
  for (const Case& c : {Case{"Y", "http://portal", GB("5.Portal用户")}, Case{"Y", "", GB("1.系统用户")},
                        Case{"N", "http://portal", GB("1.系统用户")}, Case{"", "", GB("1.系统用户")}}) {
    SCOPED_TRACE(c.flag + "|" + c.url);
    Dialog(c.flag, c.url);
    // The memo and the pick list of the type column have to agree, because the type digit of a row
    // is matched against the kept line.
    ASSERT_EQ(dialog->me01->Lines()->Count(), 1);
    EXPECT_EQ(dialog->me01->Lines()->Strings(0), c.kept);
    kq::TCellEditor* types = dialog->grReceive->ColEditor(4);
    EXPECT_EQ(types->Style(), kq::cePickList);
    ASSERT_EQ(types->Items()->Count(), 1);
    EXPECT_EQ(types->Items()->Strings(0), c.kept);
  }
  EXPECT_EQ(dialog->Caption(), GB("被通知人"));
  EXPECT_EQ(dialog->grReceive->Cells(0, 0), GB("收件人"));
  EXPECT_EQ(dialog->grReceive->Cells(7, 0), GB("邮件"));
  // The code column has a button that opens the lookup, and the flag columns are check boxes that
  // store Y and N in the cell.
  EXPECT_EQ(dialog->grReceive->ColEditor(0)->Style(), kq::ceEditButton);
  EXPECT_EQ(dialog->grReceive->ColEditor(6)->CheckedValue(), "Y");
  EXPECT_EQ(dialog->grReceive->ColEditor(6)->UncheckedValue(), "N");
}

TEST_F(NotifyTest, TheHeadersComeFromTheLanguagePackage) {
  // Written before the dialog is created, as the headers are set during creation.
  platform.writeFile("client/MultiLanguage/CHS/TfrmNotify.Lng",
                     R"(<TfrmNotify><Cells30 Msg="E-mail"/><Cells70 Msg="Mail"/></TfrmNotify>)");
  Dialog();
  // The digits of a key are column and row: Cells30 is column 3 of row 0.
  EXPECT_EQ(dialog->grReceive->Cells(3, 0), "E-mail");
  EXPECT_EQ(dialog->grReceive->Cells(7, 0), "Mail");
  // The package has no entry for this column, so the built-in header stays.
  EXPECT_EQ(dialog->grReceive->Cells(2, 0), GB("手机号码"));
}

TEST_F(NotifyTest, TheCodeColumnHintsTheLookupWhileEditing) {
  Dialog();
  AnsiString hint;
  // Starts as true, so the first call shows that the handler leaves it on and the later ones that
  // it switches it off.
  bool show = true;
  dialog->grReceiveShowHintCell(dialog->grReceive, 0, 1, hint, show);
  EXPECT_TRUE(show);
  EXPECT_EQ(hint, GB("[F2]系统用户开窗"));
  // The hint text is left over from the first call, so what counts for the other columns is the
  // flag.
  dialog->grReceiveShowHintCell(dialog->grReceive, 1, 1, hint, show);
  EXPECT_FALSE(show);
  // A grid that cannot be edited has no lookup, and so gets no hint for one.
  dialog->grReceive->SetOptions(dialog->grReceive->Options() - kq::TGridOptions{kq::goEditing});
  dialog->grReceiveShowHintCell(dialog->grReceive, 0, 1, hint, show);
  EXPECT_FALSE(show);
}

TEST_F(NotifyTest, DownOnTheLastRowAddsOneAndCtrlDeleteRemovesTheCurrentRow) {
  Dialog()->LoadNotifyXml(kProlog + "<Root><R1 ID=\"U1\" Name=\"\" Msg=\"YNN\"/><R2 ID=\"U2\" Name=\"\" Msg=\"NNN\"/></Root>");
  // Row 2 is the last row, the one place where Down has to add a row instead of moving.
  ShowAt(2);
  kq::TUserDriver::PressKey(dialog.get(), kq::VK_DOWN);
  EXPECT_EQ(dialog->grReceive->RowCount(), 4);
  EXPECT_EQ(dialog->grReceive->Row(), 3);
  // Eight empty cells: the new row must not repeat the one above.
  EXPECT_EQ(Row(3), (std::vector<AnsiString>(8)));
  dialog->grReceive->SetRow(1);
  kq::TUserDriver::PressKey(dialog.get(), kq::VK_DELETE, {kq::ssCtrl});
  EXPECT_EQ(dialog->grReceive->RowCount(), 3);
  // The row below moved up, so it was the current row that went and not the last one.
  EXPECT_EQ(dialog->grReceive->Cells(0, 1), "U2");
  // Down elsewhere only moves.
  kq::TUserDriver::PressKey(dialog.get(), kq::VK_DOWN);
  EXPECT_EQ(dialog->grReceive->RowCount(), 3);
  // With every row deleted the header stays and nobody is told.
  for (int i = 0; i < 3; ++i) {
    // Two data rows are left for three rounds. In the third the last row is row 0, so Ctrl+Delete
    // is pressed on the header, which must survive.
    dialog->grReceive->SetRow(dialog->grReceive->RowCount() - 1);
    kq::TUserDriver::PressKey(dialog.get(), kq::VK_DELETE, {kq::ssCtrl});
  }
  EXPECT_EQ(dialog->grReceive->RowCount(), 1);
  EXPECT_EQ(dialog->grReceive->Cells(0, 0), GB("收件人"));
  EXPECT_EQ(dialog->BuildNotifyXml(), "N");
  // Down brings a data row back under a fixed header.
  kq::TUserDriver::PressKey(dialog.get(), kq::VK_DOWN);
  EXPECT_EQ(dialog->grReceive->RowCount(), 2);
  // A grid without data rows cannot keep its fixed row, so adding a row has to make the header
  // fixed again.
  EXPECT_EQ(dialog->grReceive->FixedRows(), 1);
}

// The system users: the host's lookup of KQRMA 04, single choice.
TEST_F(NotifyTest, F2InTheCodeColumnFillsTheRowWithTheChosenSystemUser) {
  struct Case {
    const char* name;
    AnsiString flag, url;
    Variant answer;
    std::vector<AnsiString> row;
  };
  const AnsiString sys = GB("1.系统用户");
  // What the row holds before the lookup. The first flag is empty and the other two are set, which
  // shows below that a choice ticks the first and leaves the others.
  const std::vector<AnsiString> untouched = {"OLD", "old", "1", "m@x", "", "", "Y", "Y"};
  // Wraps one row in an outer array, since the lookup answers with a list of rows even for a
  // single choice.
  auto rows = [](std::initializer_list<Variant> row) { return kq::VarArrayOf({kq::VarArrayOf(row)}); };
  // Columns missing from the answer empty their cells: with two columns the old "1" and "m@x"
  // disappear instead of staying beside the new user. An empty Variant and an array without rows
  // both mean that nothing was chosen.
  const std::vector<Case> cases = {
      {"a full row", "N", "", rows({Variant("796"), Variant(GB("王会计")), Variant("139"), Variant("w@x.cn")}),
       {"796", GB("王会计"), "139", "w@x.cn", sys, "Y", "Y", "Y"}},
      {"a row with two columns", "N", "", rows({Variant("801"), Variant(GB("李出纳"))}),
       {"801", GB("李出纳"), "", "", sys, "Y", "Y", "Y"}},
      {"the portal flag without an address", "Y", "", rows({Variant("DEMO"), Variant("d"), Variant(""), Variant("")}),
       {"DEMO", "d", "", "", sys, "Y", "Y", "Y"}},
      {"nothing chosen", "N", "", Variant(), untouched},
      {"an empty array", "N", "", kq::VarArrayCreate({0, -1}), untouched},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lookup.calls.clear();
    lookup.answers = {c.answer};
    Dialog(c.flag, c.url);
    SetRow(1, untouched);
    ShowAt(1);
    kq::TUserDriver::PressKey(dialog.get(), kq::VK_F2);
    EXPECT_EQ(Row(1), c.row);
    // Also holds for the cases that leave the row alone, which proves that the lookup ran and its
    // answer was ignored.
    ASSERT_EQ(lookup.calls.size(), 1u);
    const Variant request = lookup.calls[0].args[0];
    EXPECT_EQ(kq::VarToStr(request[0]), "KQRMA");
    EXPECT_EQ(kq::VarToStr(request[1]), "04");
    EXPECT_EQ(request[3], Variant(false));
  }
}

TEST_F(NotifyTest, TheLookupRunsOnlyInTheCodeColumnOfAnEditableGrid) {
  Dialog();
  ShowAt(1);
  dialog->grReceive->SetCol(1);
  kq::TUserDriver::PressKey(dialog.get(), kq::VK_F2);
  dialog->grReceive->SetCol(0);
  dialog->grReceive->SetOptions(dialog->grReceive->Options() - kq::TGridOptions{kq::goEditing});
  kq::TUserDriver::PressKey(dialog.get(), kq::VK_F2);
  // Neither press may reach the host: the first was in the name column, the second in a grid
  // without editing.
  EXPECT_TRUE(lookup.calls.empty());
  // The cell's button does the same as F2.
  dialog->grReceive->SetOptions(dialog->grReceive->Options() + kq::TGridOptions{kq::goEditing});
  // The button belongs to the cell editor, so the editor is opened before the click.
  dialog->grReceive->SetEditorMode(true);
  dialog->grReceive->EditButtonClick();
  EXPECT_EQ(lookup.calls.size(), 1u);
}

TEST_F(NotifyTest, ThePortalRequestPerSystemCodePage) {
  for (unsigned acp : {936u, 950u, 437u}) {
    SCOPED_TRACE(acp);
    // Set before the owner and the dialog are made, so that both are created under this code page.
    platform.setCodePage(acp);
    kq::test::PortalStandIn portal(kq::test::PortalReply::EmptyList);
    MakeOwner();
    (*owner)->FUserID = "U&1";
    Dialog("Y", portal.url());
    // A portal without users still sends a reply, and the reply is what is returned. The empty
    // string is kept for a failed call, as the unreachable portal shows further down.
    EXPECT_NE(dialog->GetPortalUsers(), "");
    ASSERT_EQ(portal.requests().size(), 1u);
    const char* locale = acp == 936 ? "zh_CN" : acp == 950 ? "zh_TW" : "ch_US";
    // Apart from the locale the request is the same under each code page. The user and the
    // organization come from the owner form, with the ampersand escaped.
    EXPECT_EQ(portal.requests()[0].body,
              std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Request>   <Access>     "
                          "<Authentication user=\"U&amp;1\" password=\"\"/>     <Connection application=\"ZARVO\" "
                          "source=\"\"/>     <Organization name=\"DEMO01\"/>     <Locale language=\"") +
                  locale + "\"/>   </Access>   <RequestContent/> </Request>");
  }
}

// The portal's replies, per system code page: what the lookup offers and
// what it shows.
TEST_F(NotifyTest, PortalRepliesPerSystemCodePage) {
  using kq::test::PortalReply;
  struct Case {
    PortalReply reply;
    bool picker;          // the picker is offered the two users
    const char* message;  // shown instead ("" for none)
  };
  // An error text from the service follows the fixed message. A reply without a status or without
  // XML leaves nothing to append. An empty list is no error, so it is passed over silently.
  const std::vector<Case> cases = {
      {PortalReply::TwoUsers, true, ""},
      {PortalReply::ServiceError, false, "Call portal webservice error! \n\rtimeout"},
      {PortalReply::NoStatus, false, "Call portal webservice error! \n\r"},
      {PortalReply::NotXml, false, "Call portal webservice error! \n\r"},
      {PortalReply::EmptyList, false, ""},
  };
  const std::vector<AnsiString> untouched = {"OLD", "old", "1", "m@x", "", "", "Y", ""};
  for (unsigned acp : {936u, 950u, 437u}) {
    platform.setCodePage(acp);
    MakeOwner();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(acp) + " " + kq::test::PortalReplyName(c.reply));
      // One portal per case, so the request count at the end of the loop starts from zero.
      kq::test::PortalStandIn portal(c.reply);
      Dialog("Y", portal.url());
      SetRow(1, untouched);
      ShowAt(1);
      // Declared outside the handler, which fills it by reference while the picker is open.
      std::vector<std::string> offered;
      if (c.picker) {
        modal.OnModal([&](kq::TCustomForm* f) {
          auto* picker = dynamic_cast<TfrmPortalUser*>(f);
          ASSERT_NE(picker, nullptr);
          // Starts at 1 to leave out the header row.
          for (int r = 1; r < picker->grUser->RowCount(); ++r)
            offered.push_back(picker->grUser->Cells(0, r) + "|" + picker->grUser->Cells(1, r));
          picker->grUser->SetRow(1);
        });
        modal.Answer(kq::mrOk);
      } else if (*c.message) {
        modal.Answer(kq::mrOk);
      }
      // The driver keeps the dialogs of all earlier cases, so this case's share is found by
      // subtraction.
      const size_t shownBefore = modal.Shown().size();
      kq::TUserDriver::PressKey(dialog.get(), kq::VK_F2);
      // Catches a dialog that was expected but did not open. The case with the empty list queues
      // nothing at all.
      EXPECT_TRUE(modal.Idle());
      // The reply is UTF-8 and the grid holds text in the system code page. The expected name goes
      // through the same conversion, which also covers a code page that lacks the characters.
      const AnsiString li = kq::Utf8ToBytes(acp, "\xE6\x9D\x8E\xE5\x9B\x9B");
      if (c.picker) {
        EXPECT_EQ(offered, (std::vector<std::string>{"P001|" + li, "P002|Wang Wu"}));
        // The type line as the dialog shows it (converted on a Big5 system).
        EXPECT_EQ(Row(1), (std::vector<AnsiString>{"P001", li, "1", "m@x", dialog->me01->Lines()->Strings(0), "Y",
                                                   "Y", ""}));
      } else {
        // A failed call must not damage the row: code, name and flags stay as they were.
        EXPECT_EQ(Row(1), untouched);
        const size_t shown = modal.Shown().size() - shownBefore;
        if (*c.message) {
          ASSERT_EQ(shown, 1u);
          EXPECT_EQ(modal.Shown().back().Message, c.message);
        } else {
          EXPECT_EQ(shown, 0u);
        }
      }
      EXPECT_EQ(portal.requests().size(), 1u);
    }
  }
}

TEST_F(NotifyTest, AnUnreachablePortalIsShownAndOffersNobody) {
  std::string url;
  {
    // The inner block ends the portal but keeps its address, which gives an address where nobody
    // answers any more.
    kq::test::PortalStandIn gone(kq::test::PortalReply::TwoUsers);
    url = gone.url();
  }
  Dialog("Y", url);
  modal.Answer(kq::mrOk);
  EXPECT_EQ(dialog->GetPortalUsers(), "");
  ASSERT_EQ(modal.Shown().size(), 1u);
  const AnsiString message = modal.Shown()[0].Message;
  // The middle of the message comes from the failed connection and may vary, so just the two ends
  // are compared. Nothing follows "Result:" because no reply arrived.
  EXPECT_TRUE(message.starts_with("Call portal webservice error! ")) << message;
  EXPECT_TRUE(message.ends_with("\n\rResult:")) << message;
}

TEST_F(NotifyTest, ShowNotifyDialogAnswersTheEditedListOnOkAndTheGivenOneOtherwise) {
  MakeOwner();
  const AnsiString given = kqr::DefaultNotifyXml("U796");
  modal.OnModal([](kq::TCustomForm* f) {
    auto* d = dynamic_cast<TfrmNotify*>(f);
    ASSERT_NE(d, nullptr);
    d->grReceive->SetCells(1, 1, "Me");
  });
  // Closes the dialog through its OK button, so the button's own handling runs too, unlike with a
  // queued answer.
  modal.ClickButton("BitBtn1");
  // A leftover value that neither OK nor Cancel may let through.
  AnsiString result = "stale";
  kqr::ShowNotifyDialog(owner->get(), given, "N", result, "");
  // The list was built anew from the grid. The portal is off, so the default list's type 5 is
  // gone.
  EXPECT_EQ(result, kProlog + "<Root><R1 ID=\"U796\" Name=\"Me\" Msg=\"YNN\"/></Root>");

  modal.OnModal([](kq::TCustomForm* f) { dynamic_cast<TfrmNotify*>(f)->grReceive->SetCells(1, 1, "Me"); });
  modal.Answer(kq::mrCancel);
  kqr::ShowNotifyDialog(owner->get(), given, "N", result, "");
  // After Cancel the given text comes back unchanged, with its type, because it is not rebuilt
  // from the grid.
  EXPECT_EQ(result, given);

  // Opened over "N": one empty row; OK without a recipient answers "N".
  modal.OnModal([](kq::TCustomForm* f) { EXPECT_EQ(dynamic_cast<TfrmNotify*>(f)->grReceive->RowCount(), 2); });
  modal.ClickButton("BitBtn1");
  kqr::ShowNotifyDialog(owner->get(), "N", "N", result, "");
  EXPECT_EQ(result, "N");
}

// Enter in the grid is the default button's, as in any dialog: OK.
TEST_F(NotifyTest, EnterInTheGridIsOk) {
  MakeOwner();
  modal.OnModal([](kq::TCustomForm* f) {
    auto* d = dynamic_cast<TfrmNotify*>(f);
    kq::TUserDriver::Focus(d->grReceive);
    // The text goes into the code cell of the first data row and is still in the open cell editor
    // when Enter is pressed.
    kq::TUserDriver::TypeText(d, "U9");
    kq::TUserDriver::PressKey(d, kq::VK_RETURN);
  });
  AnsiString result;
  kqr::ShowNotifyDialog(owner->get(), "N", "N", result, "");
  EXPECT_TRUE(modal.Idle());
  // The typed code is in the list, so the open editor was written to its cell before the dialog
  // closed. No flag was ticked, hence NNN.
  EXPECT_EQ(result, kProlog + "<Root><R1 ID=\"U9\" Name=\"\" Msg=\"NNN\"/></Root>");
}

// ---- the notify settings of the generation-options form ------------------------------

class NotifySettingsTest : public FormTest {
protected:
  NotifySettingsTest() : form(kq::Create<TfrmTstOpt>(nullptr)) {
    form->FHostObj = host.Object();
    form->FUserID = "U796";
    form->FCompanyID = "DEMO01";
    form->FDBName = "DB01";
    form->FCounter = counter.object;
    // Answers a query by its statement text, so a test decides per statement what the database
    // returns. A statement that was not prepared gets an empty Variant, as if there were no
    // answer.
    counter.answer = [this](const std::vector<Variant>& args) {
      const AnsiString statement = kq::VarToStr(args[1][0]);
      auto it = settings.find(statement);
      return it == settings.end() ? Variant() : it->second;
    };
  }
  // The shape of a query result with one row and one column.
  static Variant Rows(const char* value) { return kq::VarArrayOf({kq::VarArrayOf({Variant(value)})}); }
  AnsiString Element12() {
    // The array counts from 1 to 12, so the notify list is its last element.
    Variant env = kq::VarArrayCreate({1, 12});
    EXPECT_TRUE(form->GetEnvValues(env, 12));
    return kq::VarToStr(env[12]);
  }

  FakeAutomation counter{"GetCounter"};
  std::map<AnsiString, Variant> settings;  // statement -> answer
  kq::TOwned<TfrmTstOpt> form;
  // Used as a map key, so it must match the form's statement to the character, including the blank
  // at the end.
  const AnsiString kPortalStatement = "SELECT MA003 FROM KQRINTMA WHERE MA001='StartupPortal' ";
  const AnsiString kAddressStatement = "SELECT MA003 FROM KQRINTMA WHERE MA001='Portal WS' ";
};

TEST_F(NotifySettingsTest, TickingPutsTheDefaultListInPlaceAndClearingKeepsIt) {
  EXPECT_FALSE(form->chkNotify->Checked());
  EXPECT_FALSE(form->btnNotify->Enabled());
  EXPECT_EQ(Element12(), "");
  form->chkNotify->SetChecked(true);
  form->chkNotifyClick(form->chkNotify);
  EXPECT_TRUE(form->btnNotify->Enabled());
  // The form had no list yet, so ticking the box fills in the default one for the current user.
  EXPECT_EQ(form->FNotifyXml, kqr::DefaultNotifyXml("U796"));
  EXPECT_EQ(Element12(), kqr::DefaultNotifyXml("U796"));

  // A value that could not be the default, so the test can tell a kept list from one that was made
  // again.
  form->FNotifyXml = "chosen";
  form->chkNotify->SetChecked(false);
  form->chkNotifyClick(form->chkNotify);
  EXPECT_FALSE(form->btnNotify->Enabled());
  // The list is left out of the environment while the box is clear, but the form still holds it.
  EXPECT_EQ(Element12(), "");
  form->chkNotify->SetChecked(true);
  form->chkNotifyClick(form->chkNotify);
  // The default list is put in only when there is none. Ticking again must not overwrite what the
  // user chose.
  EXPECT_EQ(Element12(), "chosen");
  EXPECT_TRUE(modal.Shown().empty());
}

TEST_F(NotifySettingsTest, AStartEmptiesTheList) {
  form->chkNotify->SetChecked(true);
  form->chkNotifyClick(form->chkNotify);
  // Without a list beforehand, the empty one after the start would prove nothing.
  ASSERT_NE(form->FNotifyXml, "");
  form->Initialize(StartArray());
  EXPECT_EQ(form->FNotifyXml, "");
}

TEST_F(NotifySettingsTest, TheButtonReadsThePortalSettingsAndKeepsWhatTheDialogAnswers) {
  struct Case {
    const char* name;
    Variant portal, address;
    AnsiString flag, url;  // what the dialog is given
  };
  // The cases share one form and their order matters: the second and third bring no usable rows,
  // so they must still show what the first one set. The last shows that a row with an empty value
  // does replace the address.
  const std::vector<Case> cases = {
      {"portal on", Rows("Y"), Rows("http://portal/ws"), "Y", "http://portal/ws"},
      {"no rows: the settings kept", Variant(), kq::VarArrayCreate({0, -1}), "Y", "http://portal/ws"},
      {"Null and a text: kept", kq::Null(), Variant("http://other"), "Y", "http://portal/ws"},
      {"portal off", Rows("N"), Rows(""), "N", ""},
  };
  form->FNotifyXml = kqr::DefaultNotifyXml("U796");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings = {{kPortalStatement, c.portal}, {kAddressStatement, c.address}};
    counter.calls.clear();
    AnsiString flag, url, types;
    modal.OnModal([&](kq::TCustomForm* f) {
      auto* d = dynamic_cast<TfrmNotify*>(f);
      ASSERT_NE(d, nullptr);
      flag = d->FPortalFlag;
      url = d->FPortalUrl;
      types = d->me01->Lines()->Strings(0);
    });
    // Cancel keeps the form's list as it is, so all cases start from the same one.
    modal.Answer(kq::mrCancel);
    form->btnNotifyClick(form->btnNotify);
    // One query for the switch and one for the address, in this order, on every click.
    ASSERT_EQ(counter.calls.size(), 2u);
    EXPECT_EQ(kq::VarToStr(counter.calls[0].args[0]), "SIMPLESQL");
    EXPECT_EQ(kq::VarToStr(counter.calls[1].args[1][0]), kAddressStatement);
    EXPECT_EQ(kq::VarToStr(counter.calls[0].args[1][1]), "MA003");
    EXPECT_EQ(flag, c.flag);
    EXPECT_EQ(url, c.url);
    EXPECT_EQ(types, GB(c.flag == "Y" ? "5.Portal用户" : "1.系统用户"));
    // The type 5 entry survives even with the portal off, because a cancelled dialog hands back
    // the text it was given.
    EXPECT_EQ(form->FNotifyXml, kqr::DefaultNotifyXml("U796"));
  }
  // OK: the form keeps the dialog's list.
  modal.ClickButton("BitBtn1");
  form->btnNotifyClick(form->btnNotify);
  // The last case left the portal off, so the list built on OK has lost its type.
  EXPECT_EQ(form->FNotifyXml, kProlog + "<Root><R1 ID=\"U796\" Name=\"\" Msg=\"YNN\"/></Root>");
}

} // namespace
} // namespace kqtest

#endif
