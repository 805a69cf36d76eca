#pragma once
// CodeConverter: conversion of texts and values between the code page of
// the user interface, the database and the built-in texts (GB), with the
// modes the client INI reader derives:
//   mode 0  none            mode 3  none (Big5 font)
//   mode 1  Big5 to GB      mode 4  none (texts stay GB)
//   mode 2  GB to Big5      other   none
// Every form owns one converter. Its settings and translator are fixed
// when it is created.
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/base/Strings.h"
#include "platform/base/Variant.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "runtime/codepage/TranslatorU.h"

namespace kq {
class TListView;
}

namespace kqr {

using kq::AnsiString;
using kq::Variant;

enum TDesignType : std::uint8_t { dtClient, dtServer };
// The published type of TDesignType.
KQ_DECLARE_ENUM_TYPE(, TDesignType)

// A non-visual component every form owns (KqConverter), publishing
// DesignType.
class TCodeConverter : public kq::TComponent {
  KQ_CLASS(TCodeConverter, kq::TComponent)
public:
  // Defaults, LoadSettings, then the translator when either mode is not 0
  // (a GB interface over a Big5 database has UI mode 0 but still converts
  // towards the database). Raises the translator's errors.
  explicit TCodeConverter(kq::TComponent* AOwner = nullptr);
  ~TCodeConverter() override;
  TCodeConverter(const TCodeConverter&) = delete;
  TCodeConverter& operator=(const TCodeConverter&) = delete;

  // Copies the code pages and modes from the client INI reader (the server
  // reader for dtServer; at construction the type is always dtClient).
  void LoadSettings();

  // V converted in the direction of Mode; arrays at any depth (see the
  // .cpp for the array rules). Scalars other than Empty and Null come back
  // as strings with modes 1 and 2.
  Variant ConvertVariant(std::uint8_t Mode, const Variant& V) const;
  Variant ConvertVarArray(std::uint8_t Mode, const Variant& V) const;

  // A value read from the database, for display. Errors pass on.
  Variant ConvertDBToUI(const Variant& V) const;
  // A value from the user interface, for the database: database mode 1 GB
  // to Big5, 2 Big5 to GB, else a copy. On any error (a Null element of a
  // one-dimensional array among them) the whole of V unconverted, and one
  // alert-log line.
  Variant ConvertUIToDB(const Variant& V) const;
  // A built-in text, for display. Errors pass on.
  Variant ConvertToUI(const Variant& V) const;
  // A displayed text back to the built-in code page: UI mode 1 GB to Big5,
  // 2 Big5 to GB, else a copy; errors as ConvertUIToDB.
  Variant ConvertFromUI(const Variant& V) const;

  // "" stays "" without the library; S unchanged without a translator.
  AnsiString Big5ToGB(const AnsiString& S) const;
  AnsiString GBToBig5(const AnsiString& S) const;

  // The font's name and character set by the mode: 0, 1 and 4 "SimSun"
  // 134; 2 and 3 "SimSun" 136; any other mode leaves the font alone.
  void SetFontCharset(std::uint8_t Mode, kq::TFont* Font) const;
  // The platform's message dialog in the converter's font, captioned as
  // the owner form (a minimised owner is restored first); its modal
  // result. Six blanks follow the text when the UI or system code page is
  // 936. An empty text shows nothing and answers mrNone.
  int ShowMessageDlg(const AnsiString& Msg, kq::TMsgDlgType DlgType, kq::TMsgDlgButtons Buttons) const;
  // The form's caption GB to Big5, only on a system whose code page is 950.
  void ConvertFormCaption(kq::TCustomForm* Form) const;
  // The form and every component it owns directly, by class; nothing at
  // all with UI mode 0. Calling it twice converts twice.
  void ConvertForm(kq::TCustomForm* Form, bool WithData) const;
  // The per-component steps of ConvertForm; properties a component lacks
  // and object properties that hold nothing are skipped.
  void ConvertFont(kq::TComponent* Component, std::uint8_t Mode) const;
  void ConvertTitleFont(kq::TComponent* Component, std::uint8_t Mode) const;
  void ConvertCaption(kq::TComponent* Component, std::uint8_t Mode) const;
  void ConvertHints(kq::TComponent* Component, std::uint8_t Mode) const;
  void ConvertItems(kq::TComponent* Component, std::uint8_t Mode) const;
  void ConvertLines(kq::TComponent* Component, std::uint8_t Mode) const;
  void ConvertStyle(kq::TComponent* Component, std::uint8_t Mode) const;
  void ConvertPanels(kq::TComponent* Component, std::uint8_t Mode) const;
  // A text of a class step: Big5 to GB with UI mode 1, GB to Big5 with 2,
  // else unchanged.
  AnsiString ConvertUIText(const AnsiString& S) const;
  // A list view's texts by ConvertUIText: every column caption, and per
  // item the caption (column 0) and sub-item i - 1 for column i, where the
  // item has it.
  void ConvertListViewTexts(kq::TListView* ListView) const;

  const TTranslator* Translator() const { return translator_.get(); }
  const AnsiString& SystemCodePage() const { return systemCodePage_; }
  const AnsiString& UICodePage() const { return uiCodePage_; }
  const AnsiString& DBCodePage() const { return dbCodePage_; }
  std::uint8_t UIConvertMode() const { return uiConvertMode_; }
  std::uint8_t DBConvertMode() const { return dbConvertMode_; }
  TDesignType DesignType() const { return designType_; }
  void SetDesignType(TDesignType value) { designType_ = value; }

private:
  AnsiString ConvertText(std::uint8_t Mode, const Variant& V) const;
  void ConvertClassStep(kq::TComponent* Component, bool WithData) const;
  Variant Guarded(const char* operation, std::uint8_t Mode, const Variant& V) const;

  std::unique_ptr<TTranslator> translator_;
  AnsiString systemCodePage_ = "936";
  AnsiString uiCodePage_ = "936";
  AnsiString dbCodePage_ = "936";
  std::uint8_t uiConvertMode_ = 0;
  std::uint8_t dbConvertMode_ = 0;
  TDesignType designType_ = dtClient;
};

// True when the component's class publishes the property with that
// declared type name (compared case-blind); false for an empty name.
bool IsPropOfType(const kq::TObject* Component, std::string_view PropName, std::string_view TypeName);

} // namespace kqr
