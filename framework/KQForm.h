#pragma once
// KQForm: TKQForm, the base of every form of the system. It owns a
// code-page converter and a language controller, prepares its components
// when it is created (no forced input method, English fonts, disabled
// images for one-image glyphs), translates itself from the language
// packages of its class chain on every show, and gives its descendants
// message texts, a converter-styled message dialog and the code pages.
#include <cstdint>

#include "platform/base/Strings.h"
#include "platform/vcl/Bitmap.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "runtime/Generation.h"
#include "runtime/codepage/CodeConverter.h"
#include "runtime/lang/LanguageController.h"

namespace kqr {

class TKQForm : public kq::TForm {
  KQ_CLASS(TKQForm, kq::TForm)
public:
  explicit TKQForm(kq::TComponent* AOwner);
  ~TKQForm() override;

  // The virtual operations the base form adds, in slot order.
  // Applies the packages of the component's class chain, the most basic
  // first (only its own class without AllAncestors); missing packages are
  // skipped, a package that cannot be read is skipped with a log line.
  virtual void TranslateComponent(kq::TComponent* Component, bool AllAncestors);
  // The same without the base form's own package.
  virtual void TranslateComponentNoBase(kq::TComponent* Component, bool AllAncestors);

  // Published handlers; a descendant's handlers of the same name call
  // these first.
  void FormCreate(kq::TObject* Sender);
  void FormShow(kq::TObject* Sender);

  void Translate(bool AllAncestors);
  // The converter's form conversion (with data), at most once per form.
  void ConvertForm();
  // The text under Key in Package's language file, else Default (itself
  // converted for display first when Convert).
  AnsiString GetLangMsg(const AnsiString& Package, const AnsiString& Key, const AnsiString& Default,
                        bool Convert) const;
  // The converter's message dialog, captioned as this form.
  int ConverterMessageDlg(const AnsiString& Msg, kq::TMsgDlgType DlgType, kq::TMsgDlgButtons Buttons) const;
  AnsiString GetSysCodePage() const;
  AnsiString GetUICodePage() const;
  std::uint8_t GetUIConvertMode() const;
  std::uint8_t GetDBConvertMode() const;
  // The form's texts went through the converter.
  bool Converted() const { return FConverted; }

  // Components of the form description.
  TCodeConverter* KqConverter = nullptr;
  TKqLangController* LangController = nullptr;

protected:
  bool FConverted = false;
  bool FTranslateOnShow = true;

private:
  void TranslateChain(kq::TComponent* Component, bool AllAncestors, bool WithBase);
  void PrepareComponent(kq::TComponent* Component);
};

#if KQ_GEN >= 9
// A one-image glyph gets its disabled image: twice as wide, the glyph on
// the left and its embossed outline on the right. Nothing for nullptr.
void AddDisabledGlyph(kq::TBitmap* Glyph);
// The embossed outline of Src (turned 24-bit in place) as a new image of
// its size: button face, with the dark pixels and the rim of the light ones
// drawn in the highlight colour one pixel right and down and then in the
// shadow colour in place. An empty image for nullptr.
kq::TOwned<kq::TBitmap> CreateDisabledBitmap(kq::TBitmap* Src);
#endif

} // namespace kqr
