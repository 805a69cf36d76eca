/*
 * Creation evens out the components the form owns, and showing it lays the language packages over
 * them. FormCreate resets both flags and passes the components to PrepareComponent, which clears
 * input methods, changes fonts under code page 437 and, from generation 9, widens one-image
 * glyphs. FormShow reaches TranslateChain through Translate, so a later show can overwrite texts
 * set since the last one. ConvertForm is a separate step that descendants ask for. The converter
 * and the controller come from the form description, and the methods here cope with either being
 * null.
 */
#include "framework/KQForm.h"

#include <vector>

#include "controls/SelectPnl.h"
#include "platform/base/FileSystem.h"
#include "platform/vcl/BtnDBCombo.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/FormLoader.h"
#include "runtime/LibStrs.h"
#include "runtime/props/LibRTTI.h"

namespace kqr {

// Object and handler names in the description must match the names registered here; renaming one
// side alone breaks the binding.
KQ_IMPLEMENT_CLASS(TKQForm, [](kq::TClassBuilder<TKQForm>& c) {
  c.Field("KqConverter", &TKQForm::KqConverter);
  c.Field("LangController", &TKQForm::LangController);
  c.Method<&TKQForm::FormCreate>("FormCreate");
  c.Method<&TKQForm::FormShow>("FormShow");
  c.Resource(kq::TFormResource::Parse(R"(
object KQForm: TKQForm
  Caption = 'KQForm'
  Font.Charset = DEFAULT_CHARSET
  Font.Height = -13
  Font.Name = '宋体'
  KeyPreview = True
  Position = poScreenCenter
  Scaled = False
  ShowHint = True
  OnCreate = FormCreate
  OnShow = FormShow
  object KqConverter: TCodeConverter
    DesignType = dtClient
  end
  object LangController: TKqLangController
    Active = False
  end
end
)"));
})

TKQForm::TKQForm(kq::TComponent* AOwner) : kq::TForm(AOwner) {}

TKQForm::~TKQForm() = default;

namespace {

#if KQ_GEN >= 9
// The buttons of a component whose one-image glyph gets a disabled image.
template <class B>
void TreatButton(B* button) {
  // The count of 2 set below also guards against a second pass: a 16-pixel glyph becomes 32 wide
  // once, and is then skipped here.
  if (!button || button->NumGlyphs() != 1) return;
  AddDisabledGlyph(button->Glyph());
  button->SetNumGlyphs(2);
}

void TreatGlyphs(kq::TComponent* c) {
  // The first rule that matches the class applies. A selection panel's
  // range lookup buttons are left as they are.
  if (auto* edit = dynamic_cast<TKqBtnDBEdit*>(c)) {
    TreatButton<kq::TSpeedButton>(edit->DialogButton());
  } else if (auto* combo = dynamic_cast<kq::TKqBtnDBCombo*>(c)) {
    TreatButton(combo->Button());
  } else if (auto* speed = dynamic_cast<kq::TSpeedButton*>(c)) {
    TreatButton(speed);
  } else if (auto* bit = dynamic_cast<kq::TBitBtn*>(c)) {
    TreatButton(bit);
  } else if (auto* panel = dynamic_cast<TSelectPanel*>(c)) {
    TreatButton<kq::TSpeedButton>(panel->btnList);
    TreatButton<kq::TSpeedButton>(panel->btnDelete);
    TreatButton<kq::TSpeedButton>(panel->btnClear);
  }
}
#endif

} // namespace

void TKQForm::PrepareComponent(kq::TComponent* c) {
  // No input method is forced on the user.
  SetStrPropIfExists(c, "ImeName", "");
  if (GetUICodePage() == "437" && HasProperty(c, "Font")) {
    TrySetPropPath(c, "Font.Charset", Variant(134));
    TrySetPropPath(c, "Font.Name", Variant(AnsiString("Tahoma")));
  }
#if KQ_GEN >= 9
  TreatGlyphs(c);
#endif
}

void TKQForm::FormCreate(kq::TObject*) {
  FConverted = false;
  // Setting the flag here means that a descendant wanting no translation has to clear it after
  // calling this handler, not before.
  FTranslateOnShow = true;
  for (int i = 0; i < ComponentCount(); ++i) PrepareComponent(Components(i));
}

void TKQForm::FormShow(kq::TObject*) {
  if (FTranslateOnShow) Translate(true);
}

void TKQForm::Translate(bool AllAncestors) { TranslateComponent(this, AllAncestors); }

void TKQForm::TranslateComponent(kq::TComponent* Component, bool AllAncestors) {
  TranslateChain(Component, AllAncestors, true);
}

void TKQForm::TranslateComponentNoBase(kq::TComponent* Component, bool AllAncestors) {
  TranslateChain(Component, AllAncestors, false);
}

void TKQForm::TranslateChain(kq::TComponent* Component, bool AllAncestors, bool WithBase) {
  if (!Component || !LangController) return;
  // From the most basic class up to the component's own, so a descendant's
  // package overrides what its ancestors' set.
  std::vector<AnsiString> names;
  if (AllAncestors) {
    // The walk goes from the component's class upwards, and inserting at the front reverses it.
    // For a TfrmNotify the list is TKQForm, TfrmNotify; with WithBase false it is TfrmNotify
    // alone. TForm itself is left out.
    for (kq::TClass c = Component->ClassType(); c; c = c->Parent) {
      if (c == kq::TForm::StaticClass()) break;
      if (!WithBase && c == TKQForm::StaticClass()) break;
      names.insert(names.begin(), c->Name);
    }
  } else {
    names.push_back(Component->ClassName());
  }
  for (const AnsiString& name : names) {
    LangController->SetLangPackageName(name);
    if (!kq::FileExists(LangController->FileName())) continue;
    // A package that cannot be read is skipped for this show: a form
    // never fails to show for want of its translation.
    try {
      LangController->SetActive(true);
      LangController->GetReader()->LoadComponent(Component);
    } catch (const kq::Exception& e) {
      WriteLog("libstrs", "TranslateComponent(" + name + "): " + e.Message(), "D");
    }
  }
}

void TKQForm::ConvertForm() {
  // The flag is set after the conversion, so one that raises can be tried again. Without a
  // converter the form still counts as converted.
  if (FConverted) return;
  if (KqConverter) KqConverter->ConvertForm(this, true);
  FConverted = true;
}

AnsiString TKQForm::GetLangMsg(const AnsiString& Package, const AnsiString& Key, const AnsiString& Default,
                               bool Convert) const {
  AnsiString text = Default;
  // The conversion touches the default alone, before the lookup; a text found in the package is
  // not converted here.
  if (Convert && KqConverter) text = KqConverter->ConvertToUI(Variant(text)).AsAnsiString();
  const bool server = LangController && LangController->DesignType() == dtServer;
  return ReadLangMsg(server, Package, Key, text);
}

int TKQForm::ConverterMessageDlg(const AnsiString& Msg, kq::TMsgDlgType DlgType, kq::TMsgDlgButtons Buttons) const {
  if (!KqConverter) return kq::MessageDlg(Msg, DlgType, Buttons);
  return KqConverter->ShowMessageDlg(Msg, DlgType, Buttons);
}

// Without a converter both code pages read as 936, so PrepareComponent leaves the fonts as they
// are and PortalLocale in the notify dialog picks zh_CN.
AnsiString TKQForm::GetSysCodePage() const { return KqConverter ? KqConverter->SystemCodePage() : AnsiString("936"); }
AnsiString TKQForm::GetUICodePage() const { return KqConverter ? KqConverter->UICodePage() : AnsiString("936"); }
std::uint8_t TKQForm::GetUIConvertMode() const { return KqConverter ? KqConverter->UIConvertMode() : 0; }
std::uint8_t TKQForm::GetDBConvertMode() const { return KqConverter ? KqConverter->DBConvertMode() : 0; }

} // namespace kqr
