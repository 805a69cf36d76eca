#pragma once
// Small controls for the component-model tests only: an edit, a panel, a
// group box, a combo box, a check box, a page control with sheets, a label
// with an accelerator, and a log that handlers write to.
#include <string>
#include <vector>

#include "platform/vcl/Collection.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StringList.h"

namespace kq::vcltest {

// What handlers did, in order.
struct Log {
  std::vector<std::string> lines;
  void Add(std::string s) { lines.push_back(std::move(s)); }
  void Clear() { lines.clear(); }
};

class TTestEdit : public TWinControl {
  KQ_CLASS(TTestEdit, TWinControl)
public:
  explicit TTestEdit(TComponent* AOwner);
  TNotifyEvent OnChange;
  // Enter reaches the control itself (a memo) instead of the form.
  bool wantReturns = false;
  int userMessages = 0;
  void WndProc(TMessage& Message) override;

protected:
  unsigned DialogCode() const override;
  void DefaultChar(char Key) override;
  bool TakesFocusOnPress() const override { return true; }
  void TextChanged() override;
};

class TTestPanel : public TWinControl {
  KQ_CLASS(TTestPanel, TWinControl)
public:
  explicit TTestPanel(TComponent* AOwner);
};

class TTestGroupBox : public TWinControl {
  KQ_CLASS(TTestGroupBox, TWinControl)
public:
  explicit TTestGroupBox(TComponent* AOwner);
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
KQ_DECLARE_ENUM_TYPE(, TComboBoxStyle)

class TTestCombo : public TWinControl {
  KQ_CLASS(TTestCombo, TWinControl)
public:
  explicit TTestCombo(TComponent* AOwner);
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle v) { style_ = v; }
  TStrings* Items() const { return items_.get(); }
  void SetItems(TStrings* v) { items_->Assign(v); }
  int ItemIndex() const { return itemIndex_; }
  void SetItemIndex(int v) { itemIndex_ = v; }

private:
  TComboBoxStyle style_ = csDropDown;
  TOwned<TStringList> items_;
  int itemIndex_ = -1;
};

// A standard check box: setting Checked from code fires OnClick.
class TTestCheck : public TWinControl {
  KQ_CLASS(TTestCheck, TWinControl)
public:
  explicit TTestCheck(TComponent* AOwner);
  bool Checked() const { return checked_; }
  void SetChecked(bool v);

private:
  bool checked_ = false;
};

class TTestSheet : public TWinControl {
  KQ_CLASS(TTestSheet, TWinControl)
public:
  explicit TTestSheet(TComponent* AOwner);
};

class TTestPages : public TWinControl {
  KQ_CLASS(TTestPages, TWinControl)
public:
  explicit TTestPages(TComponent* AOwner);
  TTestSheet* ActivePage() const { return active_; }
  void SetActivePage(TTestSheet* v);
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TTestSheet* active_ = nullptr;
};

// A graphic label: its accelerator focuses FocusControl.
class TTestLabel : public TGraphicControl {
  KQ_CLASS(TTestLabel, TGraphicControl)
public:
  explicit TTestLabel(TComponent* AOwner);
  TWinControl* FocusControl() const { return focus_; }
  void SetFocusControl(TWinControl* v);
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WndProc(TMessage& Message) override;

protected:
  void Paint() override;

private:
  TWinControl* focus_ = nullptr;
};

class TTestColumn : public TCollectionItem {
  KQ_CLASS(TTestColumn, TCollectionItem)
public:
  explicit TTestColumn(TCollection* c) : TCollectionItem(c) {}
  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& v) { caption_ = v; }
  int Width() const { return width_; }
  void SetWidth(int v) { width_ = v; }

private:
  AnsiString caption_;
  int width_ = 50;
};

// A list with columns: a collection property.
class TTestList : public TWinControl {
  KQ_CLASS(TTestList, TWinControl)
public:
  explicit TTestList(TComponent* AOwner);
  TCollection* Columns() const { return columns_.get(); }
  void SetColumns(TCollection* v) { columns_->Assign(v); }

private:
  TOwned<TCollection> columns_;
};

// Registers the test classes for the loader.
void RegisterTestClasses();

} // namespace kq::vcltest
