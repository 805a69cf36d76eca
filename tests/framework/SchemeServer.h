#pragma once
// The application server's scheme methods over rows in memory, for the
// in-process tests of the scheme list and the save dialog; a generation
// form's start-up calls (SQLType, GetPower) answer that every right is
// given.
#include <string>
#include <utility>
#include <vector>

#include "platform/com/Automation.h"

namespace kqtest {

// The field row of the scheme provider's answer, and no schemes.
inline kq::Variant SchemeFieldRow(int rows) {
  kq::Variant data = kq::VarArrayCreate({0, rows, 0, 5});
  int k = 0;
  for (const char* name : {"NCONDITION", "CREATOR", "PROGRAMME", "CREATE_DATE", "SCONDITION", "VCONDITION"})
    data.PutElement({0, k++}, kq::Variant(kq::AnsiString(name)));
  return data;
}

// A server that keeps no schemes, as every show of an options form lists
// them: LoadTable and GetProviderData with the field row alone.
inline void AddEmptySchemes(kq::AutomationObject& server) {
  server.RegisterMethod("LoadTable", [](std::span<kq::VariantArg>) { return kq::Variant(kq::AnsiString()); });
  server.RegisterMethod("GetProviderData", [](std::span<kq::VariantArg>) { return SchemeFieldRow(0); });
}

// MortekS.dmMortek's scheme methods over a list of rows; each refusal the
// test sets is answered once.
struct SchemeServer {
  using AnsiString = kq::AnsiString;
  using Variant = kq::Variant;

  struct Row {
    AnsiString name, user, program, date, controls, values;
  };
  std::vector<Row> rows;
  AnsiString refuseInsert, refuseDelete, refuseRename;
  std::vector<std::string> calls;
  Variant lastInsert;
  AnsiString filterUser, filterProgram;

  kq::DispatchPtr Object() {
    auto o = std::make_shared<kq::AutomationObject>();
    o->RegisterMethod("SQLType", [](std::span<kq::VariantArg>) { return Variant(3); });
    o->RegisterMethod("GetPower", [](std::span<kq::VariantArg>) {
      return kq::VarArrayOf({Variant("Y"), Variant("T1,Y,N,YYYYYYYY,T5,T6"), Variant(""), Variant(""), Variant(""),
                             kq::VarArrayOf({Variant(0)})});
    });
    o->RegisterMethod("InsertConTable", [this](std::span<kq::VariantArg> a) {
      calls.push_back("InsertConTable");
      lastInsert = a[0].Value();
      if (!refuseInsert.empty()) return Variant(std::exchange(refuseInsert, {}));
      const Variant& v = a[0].Value();
      Row r{kq::VarToStr(v[0]), kq::VarToStr(v[1]), kq::VarToStr(v[3]),
            kq::VarToStr(v[2]), kq::VarToStr(v[4]),  kq::VarToStr(v[5])};
      for (Row& old : rows)
        if (old.name == r.name && old.user == r.user && old.program == r.program) {
          if (!v[6].AsBoolean()) return Variant(AnsiString("a scheme of that name exists already"));
          old = r;
          return Variant(AnsiString());
        }
      rows.push_back(r);
      return Variant(AnsiString());
    });
    o->RegisterMethod("LoadTable", [this](std::span<kq::VariantArg> a) {
      calls.push_back("LoadTable");
      filterUser = kq::VarToStr(a[0].Value()[0]);
      filterProgram = kq::VarToStr(a[0].Value()[1]);
      return Variant(AnsiString());
    });
    o->RegisterMethod("GetProviderData", [this](std::span<kq::VariantArg>) {
      std::vector<const Row*> mine;
      for (const Row& r : rows)
        if (r.user == filterUser && r.program == filterProgram) mine.push_back(&r);
      Variant data = SchemeFieldRow(static_cast<int>(mine.size()));
      for (size_t i = 0; i < mine.size(); ++i) {
        const Row& r = *mine[i];
        const AnsiString cells[] = {r.name, r.user, r.program, r.date, r.controls, r.values};
        for (int k = 0; k < 6; ++k) data.PutElement({static_cast<int>(i) + 1, k}, Variant(cells[k]));
      }
      return data;
    });
    o->RegisterMethod("DeleteConTable", [this](std::span<kq::VariantArg> a) {
      calls.push_back("DeleteConTable");
      if (!refuseDelete.empty()) return Variant(std::exchange(refuseDelete, {}));
      const AnsiString name = kq::VarToStr(a[0].Value()[0]);
      std::erase_if(rows, [&](const Row& r) { return r.name == name; });
      return Variant(AnsiString());
    });
    o->RegisterMethod("ChangeConName", [this](std::span<kq::VariantArg> a) {
      calls.push_back("ChangeConName");
      if (!refuseRename.empty()) return Variant(std::exchange(refuseRename, {}));
      const AnsiString from = kq::VarToStr(a[0].Value()[0]), to = kq::VarToStr(a[1].Value()[0]);
      for (Row& r : rows)
        if (r.name == from) r.name = to;
      return Variant(AnsiString());
    });
    return o;
  }
};

} // namespace kqtest
