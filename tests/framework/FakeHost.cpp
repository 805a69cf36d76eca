/*
 * Wires automation objects to lambdas that read the owning fake's public fields when a call
 * arrives, so a test can change an answer after the object has been handed out. The application
 * object returns the stored counter and validator. Except for GetMessage and a refused ProductID
 * put, a call is recorded before it is answered or raised, so failed calls show up too. The
 * lambdas keep a bare this: the fake has to outlive every call made through its objects.
 */
#include "FakeHost.h"

#include "platform/base/Exceptions.h"

namespace kqtest {

namespace {

std::shared_ptr<kq::AutomationObject> NewObject() { return std::make_shared<kq::AutomationObject>(); }

std::vector<Variant> Values(std::span<kq::VariantArg> args) {
  std::vector<Variant> v;
  for (const auto& a : args) v.push_back(a.Value());
  return v;
}

} // namespace

FakeHost::FakeHost() {
  auto counter = NewObject();
  counter->RegisterMethod("GetSysInfo", [this](std::span<kq::VariantArg> args) {
    calls.push_back("GetSysInfo " + kq::VarToStr(args[0].Value()));
    // No pairs answers Empty; the array below would otherwise get an upper bound of -1.
    if (sysInfo.empty()) return Variant();
    // Bounds go in as low, high pairs: two entries in sysInfo give 0..1 by 0..1, with the second
    // name at [0, 1] and its value at [1, 1].
    Variant r = kq::VarArrayCreate({0, 1, 0, static_cast<int>(sysInfo.size()) - 1});
    for (size_t j = 0; j < sysInfo.size(); ++j) {
      r.PutElement({0, static_cast<int>(j)}, Variant(sysInfo[j].first));
      r.PutElement({1, static_cast<int>(j)}, Variant(sysInfo[j].second));
    }
    return r;
  });
  counter->RegisterMethod("GetCounter", [this](std::span<kq::VariantArg> args) {
    counterCalls.push_back(Values(args));
    return counterAnswer;
  });
  counter_ = Variant(kq::DispatchPtr(counter));

  auto validator = NewObject();
  validator->RegisterProperty("ProductID", {}, [this](std::span<kq::VariantArg>, const Variant& v) {
    // Raised before the push, so a refused put leaves nothing in validatorPuts.
    if (!validatorTakesProductID) throw kq::EOleError("no ProductID");
    validatorPuts.push_back("ProductID=" + kq::VarToStr(v));
  });
  validator->RegisterProperty("BaseLimited", {}, [this](std::span<kq::VariantArg>, const Variant& v) {
    validatorPuts.push_back("BaseLimited=" + kq::VarToStr(v));
  });
  // Serves both QueryData and CheckValue, so validatorCalls doesn't tell which one ran. It indexes
  // up to args[4], so callers must pass five arguments; args[2] is recorded but plays no part in
  // the lookup.
  auto query = [this](std::span<kq::VariantArg> args) {
    validatorCalls.push_back(Values(args));
    if (validatorRaises) throw kq::EOleError("the validator failed");
    const Variant params = args[3].Value();
    // Table T, kind K and a parameter array starting with 01 give "T/K/01"; parameters that are no
    // array give "T/K/".
    const std::string key = kq::VarToStr(args[0].Value()) + "/" + kq::VarToStr(args[1].Value()) + "/" +
                            (params.IsArray() ? kq::VarToStr(params[0]) : std::string());
    auto it = rows.find(key);
    if (it == rows.end()) {
      // A miss overwrites the out argument too, so the row of an earlier query can't linger there.
      args[4].Assign(Variant());
      return Variant(false);
    }
    args[4].Assign(it->second);
    return Variant(true);
  };
  validator->RegisterMethod("QueryData", query);
  validator->RegisterMethod("CheckValue", query);
  validator_ = Variant(kq::DispatchPtr(validator));

  auto app = NewObject();
  app->RegisterMethod("VersionType", [this](std::span<kq::VariantArg>) {
    calls.push_back("VersionType");
    // The COM error for a name an object lacks: the caller sees a host without this member,
    // although it is registered.
    if (!hasVersionType) throw kq::EOleSysError("Unknown name", kq::DISP_E_UNKNOWNNAME);
    return Variant(9);
  });
  app->RegisterMethod("ProductID", [this](std::span<kq::VariantArg>) {
    calls.push_back("ProductID");
    if (!productId) throw kq::EOleSysError("Unknown name", kq::DISP_E_UNKNOWNNAME);
    return Variant(*productId);
  });
  app->RegisterMethod("GetMessage", [this](std::span<kq::VariantArg> args) {
    if (getMessageRaises) throw kq::EOleError("no catalogue");
    // "E" and "000038" look up "E;000038"; a miss answers "L;000038", whatever the first argument
    // was.
    const std::string key = kq::VarToStr(args[0].Value()) + ";" + kq::VarToStr(args[1].Value());
    auto it = messages.find(key);
    return Variant(it == messages.end() ? "L;" + kq::VarToStr(args[1].Value()) : it->second);
  });
  app->RegisterMethod("CallHelp", [this](std::span<kq::VariantArg> args) {
    helpCalls.push_back(args[0].Value());
    return Variant();
  });
  app->RegisterMethod("GetFileList", [this](std::span<kq::VariantArg> args) {
    const AnsiString name = kq::VarToStr(args[0].Value()[0]);
    fileListCalls.push_back(name);
    auto it = fileList.find(name);
    return Variant(it == fileList.end() ? AnsiString() : it->second);
  });
  app->RegisterMethod("Com_Counter", [this](std::span<kq::VariantArg>) {
    calls.push_back("Com_Counter");
    if (!hasCounter) throw kq::EOleSysError("Unknown name", kq::DISP_E_UNKNOWNNAME);
    return counter_;
  });
  app->RegisterMethod("Com_Validator", [this](std::span<kq::VariantArg>) {
    calls.push_back("Com_Validator");
    if (!hasValidator) throw kq::EOleSysError("Unknown name", kq::DISP_E_UNKNOWNNAME);
    return validator_;
  });
  app->RegisterMethod("Com_F2Window", [this](std::span<kq::VariantArg>) {
    calls.push_back("Com_F2Window");
    return Variant();
  });
  object_ = Variant(kq::DispatchPtr(app));
}

// The members share one queue: with 1 and 2 queued, the first call takes 1 and the next takes 2,
// whichever members they go to.
FakeAutomation::FakeAutomation(std::initializer_list<const char*> members) {
  auto automation = std::make_shared<kq::AutomationObject>();
  for (const char* member : members)
    automation->RegisterMethod(member, [this, name = std::string(member)](std::span<kq::VariantArg> args) {
      std::vector<Variant> values;
      for (const auto& a : args) values.push_back(a.Value());
      calls.push_back({name, values});
      // failure wins over answer, and answer over the queue; neither uses up a queued value.
      if (!failure.empty()) throw kq::EOleError(failure);
      if (answer) return answer(values);
      if (answers.empty()) return Variant();
      Variant v = answers.front();
      answers.pop_front();
      return v;
    });
  object = Variant(kq::DispatchPtr(automation));
}

} // namespace kqtest
