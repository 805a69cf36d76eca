#pragma once
// BaseGene: TfrmBaseGene, the generic report-options form every program's
// form descends from. This is the part of it the controller drives: the
// module file name, the host object, the start operation, the run
// parameters, the identity fields GetFormInfo reports and the result the
// controller copies when the form is destroyed. Closing the form frees it.
#include <cstdint>

#include "platform/base/Strings.h"
#include "platform/base/Variant.h"
#include "platform/vcl/Forms.h"

namespace kqr {

using kq::AnsiString;
using kq::Variant;

class TfrmBaseGene : public kq::TForm {
  KQ_CLASS(TfrmBaseGene, kq::TForm)
public:
  explicit TfrmBaseGene(kq::TComponent* AOwner);
  ~TfrmBaseGene() override;

  // The full path of the module that holds the form.
  void SetModuleFileName(const AnsiString& Path);
  // The start operation with the host's start array [user, company,
  // database, ...]; false at once on a form that has started already.
  virtual bool Initialize(const Variant& StartArray);
  // The run parameters: only element 1 (R) of [anything, R] is read.
  void ApplyHostParams(const Variant& Params);

  // Published: every close frees the form.
  void FormClose(kq::TObject* Sender, kq::TCloseAction& Action);

  Variant FHostObj;              // the host's application object
  AnsiString FUserID;            // start element 0
  AnsiString FCompanyID;         // start element 1; set marks a started form
  AnsiString FDBName;            // start element 2
  AnsiString FProgramCode;       // upper case
  AnsiString FProgramName;
  AnsiString FVersionLabel;      // the constant build label
  AnsiString FModuleFileName;
  std::int32_t FResultCode = 0;  // 0 nothing done, 1 job submitted, 2 cancelled
  Variant FResultValue;          // the job number text
  Variant FRunParams;            // the last run parameters R
};

} // namespace kqr
