#pragma once
// The class steps of the form conversion for the component model's own
// classes (list views, tab sets, DB navigators, tree views, string grids
// and the align grid). Each answers true when the component has the
// step's class and the step's condition held (the step then ran), so the
// caller stops at the first row that applies.
#include "platform/vcl/Classes.h"
#include "runtime/codepage/CodeConverter.h"

namespace kqr::form_steps {

struct StepContext {
  const TCodeConverter& converter;
  bool converts;  // UI mode 1 or 2
  bool withData;
};

bool ListViewStep(const StepContext& step, kq::TComponent* component);
bool TabSetStep(const StepContext& step, kq::TComponent* component);
// The selection panel of the input controls, a library above this one: by
// its class name and its published lists, and the list view it holds.
bool SelectPanelStep(const StepContext& step, kq::TComponent* component);
bool DBNavigatorStep(const StepContext& step, kq::TComponent* component);
bool TreeViewStep(const StepContext& step, kq::TComponent* component);
bool AlignGridStep(const StepContext& step, kq::TComponent* component);
bool StringGridStep(const StepContext& step, kq::TComponent* component);

} // namespace kqr::form_steps
