// A host that knows only the frozen slot numbers: it calls a controller of
// the loaded test plug-in through a hand-written mirror of the virtual table
// (Itanium ABI: `this` is the first argument; a class result with a
// non-trivial destructor comes back through a hidden pointer passed before
// `this`). Each call must land on the operation the contract names.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "TestPlugin.h"
#include "tests/support/Fixture.h"

namespace kqtest {
namespace {

using kq::VarArrayOf;
using kq::Variant;

struct FrozenVtable {
  void* destructor[2];
  void* classType;
  void* afterConstruction;
  void* beforeDestruction;
  void (*GetVersion)(void* self, kq::WideString& result);
  std::int16_t (*GetFormVisible)(void* self);
  void (*SetFormVisible)(void* self, std::int16_t value);
  kq::HWND (*GetFormHandle)(void* self);
  std::int32_t (*StartForm)(void* self, const Variant& startArray);
  std::int32_t (*ApplyParams)(void* self, const Variant& params);
  std::int32_t (*PostHostData)(void* self, std::int32_t kind, std::uint32_t reserved, const Variant& data);
  void (*ShowFormModal)(Variant* result, void* self);
  void (*FreeForm)(void* self);
  std::int32_t (*GetFormInfo)(void* self, Variant& info);
  bool (*FormFreed)(void* self);
  void (*DoFormCreated)(void* self, kq::TObject* sender);
  void (*DoFormShow)(void* self, kq::TObject* sender);
  void (*DoFormHide)(void* self, kq::TObject* sender);
  void (*DoFormDestroy)(void* self, kq::TObject* sender);
  void (*DoUserEvent)(void* self, kq::TObject* sender);
  void (*FireEvent)(void* self, std::int32_t code);
  void (*DoNothing)(void* self);
};

const FrozenVtable& TableOf(kqr::TDLLBaseController* c) {
  return **reinterpret_cast<const FrozenVtable* const*>(c);
}

Variant ShowFormModalThrough(const FrozenVtable& vt, void* self) {
  alignas(Variant) unsigned char storage[sizeof(Variant)];
  vt.ShowFormModal(reinterpret_cast<Variant*>(storage), self);
  Variant* result = std::launder(reinterpret_cast<Variant*>(storage));
  Variant copy = *result;
  result->~Variant();
  return copy;
}

Variant RunParams(int mode) { return VarArrayOf({Variant(mode)}); }

TEST(ControllerMirrorTest, CallsThroughTheFrozenTableReachTheOperations) {
  kq::test::PlatformFixture platform;
  TestPlugin plugin("TSTG01C");
  EventLog log;
  ControllerPtr c(plugin.GetController()());
  log.Attach(c.get());
  const FrozenVtable& vt = TableOf(c.get());
  void* self = c.get();

  // Without a form.
  EXPECT_TRUE(vt.FormFreed(self));
  kq::WideString version = u"as passed";
  vt.GetVersion(self, version);
  EXPECT_EQ(version, u"as passed");
  EXPECT_EQ(vt.GetFormVisible(self), 0);
  EXPECT_EQ(vt.GetFormHandle(self), 0);
  Variant info(7);
  EXPECT_EQ(vt.GetFormInfo(self, info), -1);
  EXPECT_EQ(info, Variant(7));
  EXPECT_EQ(ShowFormModalThrough(vt, self), Variant(2));
  EXPECT_EQ(vt.ApplyParams(self, VarArrayOf({Variant(), RunParams(0)})), -1);
  EXPECT_EQ(vt.PostHostData(self, 5, 0, RunParams(0)), -1);

  // With one.
  ASSERT_EQ(vt.StartForm(self, StartArray()), 0);
  EXPECT_FALSE(vt.FormFreed(self));
  vt.GetVersion(self, version);
  EXPECT_EQ(version, u"870401-0.00.00");
  vt.SetFormVisible(self, -1);
  EXPECT_EQ(vt.GetFormVisible(self), -1);
  EXPECT_NE(vt.GetFormHandle(self), 0);
  EXPECT_EQ(vt.GetFormHandle(self), c->GetFormHandle());
  ASSERT_EQ(vt.GetFormInfo(self, info), 0);
  EXPECT_EQ(info[2], Variant(u"TSTG01"));
  EXPECT_EQ(vt.PostHostData(self, 4, 0, RunParams(0)), -1);
  EXPECT_EQ(vt.PostHostData(self, 9, 0, RunParams(0)), 0);
  EXPECT_EQ(vt.ApplyParams(self, VarArrayOf({Variant(), RunParams(0)})), 0);
  vt.FireEvent(self, 0x777);
  vt.DoUserEvent(self, nullptr);
  vt.DoNothing(self);
  vt.DoFormCreated(self, nullptr);
  vt.DoFormShow(self, nullptr);
  vt.DoFormHide(self, nullptr);
  vt.FreeForm(self);
  EXPECT_TRUE(vt.FormFreed(self));
  // Without a form the destroy handler fires nothing.
  vt.DoFormDestroy(self, nullptr);

  EXPECT_EQ(log.entries, (std::vector<std::string>{
                             "0x100", "form.Initialize", "form.OnShow", "0x110",  // start, show
                             "0x777", "0x140", "0x100",                           // fired directly
                             "form.OnShow", "0x110", "form.OnHide", "0x120",      // the chained handlers
                             "form.OnHide", "0x120", "form.OnDestroy", "0x130",   // freed while shown
                         }));
}

} // namespace
} // namespace kqtest
