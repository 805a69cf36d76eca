// The converter as a component: fonts by mode, the message dialog, and the
// conversion of a whole form with its components, class by class.
#include "platform/vcl/Collection.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TypInfo.h"
#include "runtime/codepage/CodeConverter.h"
#include "runtime/codepage/FormClassSteps.h"
#include "runtime/props/LibRTTI.h"

namespace kqr {

KQ_IMPLEMENT_ENUM_TYPE(TDesignType, "dtClient", "dtServer")

KQ_IMPLEMENT_CLASS(TCodeConverter, [](kq::TClassBuilder<TCodeConverter>& c) {
  c.Property("DesignType", &TCodeConverter::DesignType, &TCodeConverter::SetDesignType);
})

bool IsPropOfType(const kq::TObject* Component, std::string_view PropName, std::string_view TypeName) {
  // The empty name is rejected before the property lookup.
  return !PropName.empty() && kq::IsPropOfTypeName(Component, PropName, TypeName);
}

// ---- fonts and the dialog ----------------------------------------------------------------

void TCodeConverter::SetFontCharset(std::uint8_t Mode, kq::TFont* Font) const {
  if (!Font) return;
  kq::TFontCharset charset = 0;
  switch (Mode) {
    case 0:
    case 1:
    case 4: charset = kq::GB2312_CHARSET; break;
    case 2:
    case 3: charset = kq::CHINESEBIG5_CHARSET; break;
    // An unknown mode leaves before the font is touched, so name and character set change together
    // or not at all.
    default: return;
  }
  Font->SetName("SimSun");
  Font->SetCharset(charset);
}

int TCodeConverter::ShowMessageDlg(const AnsiString& Msg, kq::TMsgDlgType DlgType,
                                   kq::TMsgDlgButtons Buttons) const {
  // Nothing is created for an empty text, and the caller gets mrNone, which matches none of the
  // dialog's buttons.
  if (Msg.empty()) return kq::mrNone;
  AnsiString text = Msg;
  if (uiCodePage_ == "936" || systemCodePage_ == "936") text += "      ";
  kq::TOwned<kq::TMessageForm> dialog(kq::CreateMessageDialog(text, DlgType, Buttons));
  // A converter without an owner form still shows the dialog, but with the platform's own caption.
  auto* owner = dynamic_cast<kq::TCustomForm*>(Owner());
  if (owner && owner->WindowState() == kq::wsMinimized) owner->SetWindowState(kq::wsNormal);
  if (owner) dialog->SetCaption(owner->Caption());
  SetFontCharset(uiConvertMode_, dialog->Font());
  return dialog->ShowModal();
}

// ---- per-component converters -----------------------------------------------------------

namespace {

kq::TObject* ObjectOfType(const kq::TComponent* component, std::string_view prop, std::string_view type) {
  // The type is checked before the value is fetched, so a component without the property yields
  // null. The callers pass that through dynamic_cast, and SetFontCharset ignores a null font.
  return IsPropOfType(component, prop, type) ? kq::GetObjectProp(component, prop) : nullptr;
}

// A combo box that has items keeps its selection through a change of its
// list or style.
int ComboSelection(const kq::TComponent* component) {
  const auto* combo = dynamic_cast<const kq::TComboBox*>(component);
  // The answer -1 has two meanings: no combo box with items, or such a combo box with nothing
  // selected. IsComboWithItems tells them apart.
  return combo && combo->Items()->Count() > 0 ? combo->ItemIndex() : -1;
}

bool IsComboWithItems(const kq::TComponent* component) {
  const auto* combo = dynamic_cast<const kq::TComboBox*>(component);
  return combo && combo->Items()->Count() > 0;
}

} // namespace

AnsiString TCodeConverter::ConvertUIText(const AnsiString& S) const {
  // The conversion is chosen by the converter's own UI mode, whereas the per-component steps take
  // their mode as an argument.
  if (uiConvertMode_ == 1) return Big5ToGB(S);
  if (uiConvertMode_ == 2) return GBToBig5(S);
  return S;
}

void TCodeConverter::ConvertFont(kq::TComponent* Component, std::uint8_t Mode) const {
  SetFontCharset(Mode, dynamic_cast<kq::TFont*>(ObjectOfType(Component, "Font", "TFont")));
}

void TCodeConverter::ConvertTitleFont(kq::TComponent* Component, std::uint8_t Mode) const {
  SetFontCharset(Mode, dynamic_cast<kq::TFont*>(ObjectOfType(Component, "TitleFont", "TFont")));
}

void TCodeConverter::ConvertCaption(kq::TComponent* Component, std::uint8_t Mode) const {
  const AnsiString caption = GetStrPropByName(Component, "Caption");
  // An empty caption is not written back, which also skips components that have no caption.
  if (!caption.empty()) SetStrPropByName(Component, "Caption", ConvertVariant(Mode, caption).AsAnsiString());
}

void TCodeConverter::ConvertHints(kq::TComponent* Component, std::uint8_t Mode) const {
  for (const char* prop : {"Hint", "ButtonHint"}) {
    const AnsiString hint = GetStrPropByName(Component, prop);
    if (!hint.empty()) SetStrPropByName(Component, prop, ConvertVariant(Mode, hint).AsAnsiString());
  }
}

void TCodeConverter::ConvertItems(kq::TComponent* Component, std::uint8_t Mode) const {
  auto* items = dynamic_cast<kq::TStrings*>(ObjectOfType(Component, "Items", "TStrings"));
  if (!items) return;
  // The selection must be read before SetText, since replacing the list can lose it. The index is
  // restored rather than the text, because the item's text may have changed code page.
  const bool keep = IsComboWithItems(Component);
  const int index = ComboSelection(Component);
  // The list is converted as a single text with its line breaks, so all items are replaced in one
  // assignment.
  items->SetText(ConvertVariant(Mode, items->Text()).AsAnsiString());
  if (keep) static_cast<kq::TComboBox*>(Component)->SetItemIndex(index);
}

void TCodeConverter::ConvertLines(kq::TComponent* Component, std::uint8_t Mode) const {
  auto* lines = dynamic_cast<kq::TStrings*>(ObjectOfType(Component, "Lines", "TStrings"));
  if (lines) lines->SetText(ConvertVariant(Mode, lines->Text()).AsAnsiString());
}

void TCodeConverter::ConvertStyle(kq::TComponent* Component, std::uint8_t Mode) const {
  // Only mode 0 is skipped. Modes 3 and 4 leave the texts alone but still switch the controls to
  // owner drawing.
  if (Mode == 0) return;
  if (IsPropOfType(Component, "Style", "TComboBoxStyle")) {
    const bool keep = IsComboWithItems(Component);
    const int index = ComboSelection(Component);
    const long long style = GetOrdPropByName(Component, "Style");
    // A drop-down becomes variable owner-drawn and a drop-down list fixed owner-drawn; the other
    // combo styles stay as they are.
    if (style == kq::csDropDown) SetOrdPropByName(Component, "Style", kq::csOwnerDrawVariable);
    else if (style == kq::csDropDownList) SetOrdPropByName(Component, "Style", kq::csOwnerDrawFixed);
    if (keep) {
      auto* combo = static_cast<kq::TComboBox*>(Component);
      // The old index is set only if the style change lost the selection, so a surviving selection
      // is not assigned again.
      if (combo->ItemIndex() < 0) combo->SetItemIndex(index);
    }
  } else if (IsPropOfType(Component, "Style", "TListBoxStyle")) {
    // Only a standard list box is changed; one that already has another style keeps it.
    if (GetOrdPropByName(Component, "Style") == kq::lbStandard)
      SetOrdPropByName(Component, "Style", kq::lbOwnerDrawFixed);
  }
}

void TCodeConverter::ConvertPanels(kq::TComponent* Component, std::uint8_t Mode) const {
  auto* panels = dynamic_cast<kq::TCollection*>(ObjectOfType(Component, "Panels", "TStatusPanels"));
  if (!panels) return;
  for (int i = 0; i < panels->Count(); ++i) {
    // Status panels are collection items, not components of the form, so the loop in ConvertForm
    // does not reach them by itself.
    kq::TCollectionItem* panel = panels->Items(i);
    SetStrPropByName(panel, "Text", ConvertVariant(Mode, GetStrPropByName(panel, "Text")).AsAnsiString());
  }
}

// ---- the form ----------------------------------------------------------------------------

void TCodeConverter::ConvertFormCaption(kq::TCustomForm* Form) const {
  if (!Form || systemCodePage_ != "950") return;
  // The direction is fixed at GB to Big5, whatever the UI mode. Without a translator,
  // ConvertVariant returns the caption unchanged.
  Form->SetCaption(ConvertVariant(2, Form->Caption()).AsAnsiString());
}

void TCodeConverter::ConvertClassStep(kq::TComponent* Component, bool WithData) const {
  const bool converts = uiConvertMode_ == 1 || uiConvertMode_ == 2;
  form_steps::StepContext step{*this, converts, WithData};
  // The steps run in order and the first that reports the component as its own ends the chain, so
  // moving one can change which step handles a component.
  if (form_steps::ListViewStep(step, Component)) return;
  if (form_steps::TabSetStep(step, Component)) return;
  if (form_steps::SelectPanelStep(step, Component)) return;
  if (converts) {
    if (auto* combo = dynamic_cast<kq::TComboBox*>(Component)) {
      // This runs after ConvertStyle and overrides it: with UI mode 1 or 2, a drop-down that was
      // just made variable owner-drawn ends as fixed. With modes 3 and 4 it stays variable.
      if (combo->Style() != kq::csSimple) combo->SetStyle(kq::csOwnerDrawFixed);
      // A combo box that has items but no selection gets its first item, so it no longer shows as
      // blank after the conversion.
      if (combo->ItemIndex() < 0 && combo->Items()->Count() > 0) combo->SetItemIndex(0);
      return;
    }
  }
  if (dynamic_cast<kq::TPopupMenu*>(Component) || dynamic_cast<kq::TMainMenu*>(Component)) {
    // Both menu classes derive from TMenu, which holds the owner-draw switch, so one cast serves
    // both.
    static_cast<kq::TMenu*>(Component)->SetOwnerDraw(true);
    return;
  }
  if (form_steps::DBNavigatorStep(step, Component)) return;
  if (form_steps::TreeViewStep(step, Component)) return;
  if (form_steps::AlignGridStep(step, Component)) return;
  form_steps::StringGridStep(step, Component);
}

void TCodeConverter::ConvertForm(kq::TCustomForm* Form, bool WithData) const {
  // UI mode 0 converts nothing, also when a database mode gave this
  // converter a translator.
  if (!Form || !translator_ || uiConvertMode_ == 0) return;
  const std::uint8_t mode = uiConvertMode_;
  ConvertFormCaption(Form);
  // The form is not among its own components, so its hint needs this separate call.
  ConvertHints(Form, mode);
  kq::TScreen* screen = kq::Screen();
  // These three fonts belong to the screen object, so converting one form changes them for the
  // whole application.
  SetFontCharset(mode, screen->IconFont());
  SetFontCharset(mode, screen->HintFont());
  SetFontCharset(mode, screen->MenuFont());
  kq::TApplication* app = kq::Application();
  // The two toggles belong together: the second restores the setting, and either one alone would
  // invert the application's hint display.
  app->SetShowHint(!app->ShowHint());
  app->SetShowHint(!app->ShowHint());
  // Only components owned directly by the form are visited; the inner controls of a composite
  // control are left to its class step.
  for (int i = 0; i < Form->ComponentCount(); ++i) {
    kq::TComponent* c = Form->Components(i);
    ConvertFont(c, mode);
    ConvertTitleFont(c, mode);
    ConvertCaption(c, mode);
    ConvertHints(c, mode);
    ConvertItems(c, mode);
    ConvertLines(c, mode);
    ConvertStyle(c, mode);
    ConvertPanels(c, mode);
    // The class step comes last because it builds on the earlier ones, such as the combo style set
    // by ConvertStyle and the selection kept by ConvertItems.
    ConvertClassStep(c, WithData);
  }
}

} // namespace kqr
