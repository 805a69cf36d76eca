#include "framework/BaseGene.h"

namespace kqr {

KQ_IMPLEMENT_CLASS(TfrmBaseGene, [](kq::TClassBuilder<TfrmBaseGene>& c) {
  c.Method<&TfrmBaseGene::FormClose>("FormClose");
})

TfrmBaseGene::TfrmBaseGene(kq::TComponent* AOwner) : kq::TForm(AOwner) {
  FVersionLabel = "870401-0.00.00";
  OnClose = kq::TCloseEvent::Of<&TfrmBaseGene::FormClose>(this);
}

TfrmBaseGene::~TfrmBaseGene() = default;

void TfrmBaseGene::SetModuleFileName(const AnsiString& Path) { FModuleFileName = Path; }

bool TfrmBaseGene::Initialize(const Variant& StartArray) {
  // The company id marks a started form: a second start changes nothing.
  if (!FCompanyID.empty()) return false;
  // A start array that cannot be read leaves what it did not give unset.
  try {
    FUserID = kq::VarToStr(StartArray[0]);
    FCompanyID = kq::VarToStr(StartArray[1]);
    FDBName = kq::VarToStr(StartArray[2]);
  } catch (const kq::Exception&) {
  }
  return true;
}

void TfrmBaseGene::ApplyHostParams(const Variant& Params) { FRunParams = Params[1]; }

void TfrmBaseGene::FormClose(kq::TObject*, kq::TCloseAction& Action) { Action = kq::caFree; }

} // namespace kqr
