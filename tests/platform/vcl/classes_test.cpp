// Object model and RTTI: class identity, ownership, names, free
// notification, the class registry, published properties and method
// pointers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/Classes.h"
#include "platform/vcl/TypInfo.h"

namespace kq {
namespace {

// Checks the object model through small probe classes: TProbe publishes properties of several
// kinds and two events, TNarrowProbe publishes a second Caption over it, and THandlers supplies
// methods that events can be bound to by name. The class-implementation blocks make those members
// known, and the tests reach them through class references, owners, the registry and the property
// functions. Probes given a log write to it from their destructor, so the log has to outlive them.
// The registry functions take no registry object, so the test that registers classes also removes
// them again.
enum TShade { shLight, shMedium, shDark };
KQ_DECLARE_ENUM_TYPE(, TShade)
KQ_IMPLEMENT_ENUM_TYPE(TShade, "shLight", "shMedium", "shDark")
using TShades = TSet<TShade>;
KQ_DECLARE_SET_TYPE(, TShades)
KQ_IMPLEMENT_SET_TYPE(TShades)

KQ_EVENT_TYPE(TCountEvent, TObject*, int&)

// Records what happens to it; a stand-in for the system's components.
class TProbe : public TComponent {
  KQ_CLASS(TProbe, TComponent)
public:
  explicit TProbe(TComponent* owner) : TComponent(owner) {}
  // The name can still be read here because the TComponent part is destroyed only after this body
  // has run. A probe without a log goes silently.
  ~TProbe() override {
    if (log) log->push_back("free " + Name());
  }
  // Drops the partner pointer when that very component is removed, so that it cannot dangle. Other
  // operations and other components leave it alone.
  void Notification(TComponent* c, TOperation op) override {
    inherited::Notification(c, op);
    if (op == opRemove && c == partner) partner = nullptr;
  }
  void Loaded() override {
    inherited::Loaded();
    if (log) log->push_back("loaded " + Name());
  }

  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& v) { caption_ = v; }
  TShade Shade() const { return shade_; }
  void SetShade(TShade v) { shade_ = v; }
  TShades Shades() const { return shades_; }
  void SetShades(TShades v) { shades_ = v; }
  double Ratio() const { return ratio_; }
  void SetRatio(double v) { ratio_ = v; }
  bool Active() const { return active_; }
  void SetActive(bool v) { active_ = v; }
  TProbe* Partner() const { return partner; }
  // Asks the partner to report its own destruction to this probe, which a partner under another
  // owner would not otherwise do. Null only clears the reference. Writing the partner field
  // directly skips the request.
  void SetPartner(TProbe* p) {
    partner = p;
    if (p) p->FreeNotification(this);
  }

  TNotifyEvent OnChange;
  TCountEvent OnCount;
  TProbe* partner = nullptr;
  // Not owned. Null turns recording off; otherwise the vector must live longer than the probe,
  // whose destructor still appends to it.
  std::vector<std::string>* log = nullptr;

private:
  AnsiString caption_;
  TShade shade_ = shLight;
  TShades shades_;
  double ratio_ = 0;
  bool active_ = false;
};

// Getter and setter pairs make access by name run the same methods as direct calls, so writing
// Partner by name also asks for the free notification. Caption passes its own type info, which is
// why it reports TCaption while the inherited Name reports String. The events are given as plain
// fields, with no accessors.
KQ_IMPLEMENT_CLASS(TProbe, [](TClassBuilder<TProbe>& c) {
  c.Property("Caption", &TProbe::Caption, &TProbe::SetCaption, TypeInfoCaption());
  c.Property("Shade", &TProbe::Shade, &TProbe::SetShade);
  c.Property("Shades", &TProbe::Shades, &TProbe::SetShades);
  c.Property("Ratio", &TProbe::Ratio, &TProbe::SetRatio);
  c.Property("Active", &TProbe::Active, &TProbe::SetActive);
  c.Property("Partner", &TProbe::Partner, &TProbe::SetPartner);
  c.Property("OnChange", &TProbe::OnChange);
  c.Property("OnCount", &TProbe::OnCount);
})

// A descendant that re-declares a property: its own declaration wins.
class TNarrowProbe : public TProbe {
  KQ_CLASS(TNarrowProbe, TProbe)
public:
  using TProbe::TProbe;
  const AnsiString& Hint() const { return hint_; }
  void SetHint(const AnsiString& v) { hint_ = v; }

private:
  AnsiString hint_;
};

KQ_IMPLEMENT_CLASS(TNarrowProbe, [](TClassBuilder<TNarrowProbe>& c) {
  // Publishes Hint under the name Caption. The text is kept in hint_, apart from the caption_ of
  // TProbe, so a test can tell which declaration a lookup by name found.
  c.Property("Caption", &TNarrowProbe::Hint, &TNarrowProbe::SetHint);
})

// Handlers live on an object, as a form's published methods do.
class THandlers : public TComponent {
  KQ_CLASS(THandlers, TComponent)
public:
  using TComponent::TComponent;
  // The cast is unchecked, so the event must be fired with a component as its sender.
  void FirstChange(TObject* sender) { calls.push_back("first " + static_cast<TComponent*>(sender)->Name()); }
  void SecondChange(TObject*) { calls.push_back("second"); }
  // Changes the caller's own variable, which shows whether the event passes its argument by
  // reference.
  void Count(TObject*, int& n) { n += 10; }
  std::vector<std::string> calls;
};

// Registering a method with its name lets MethodAddress turn the name into code and MethodName
// turn the code back into the name.
KQ_IMPLEMENT_CLASS(THandlers, [](TClassBuilder<THandlers>& c) {
  c.Method<&THandlers::FirstChange>("FirstChange");
  c.Method<&THandlers::SecondChange>("SecondChange");
  c.Method<&THandlers::Count>("Count");
})

TEST(ClassIdentity, NamesParentsAndInheritance) {
  TOwned<TNarrowProbe> p(new TNarrowProbe(nullptr));
  EXPECT_EQ(p->ClassName(), "TNarrowProbe");
  EXPECT_EQ(p->ClassParent(), TProbe::StaticClass());
  EXPECT_TRUE(p->InheritsFrom(TComponent::StaticClass()));
  EXPECT_TRUE(p->InheritsFrom(TObject::StaticClass()));
  EXPECT_FALSE(TProbe::StaticClass()->InheritsFrom(TNarrowProbe::StaticClass()));
  EXPECT_TRUE(p->ClassNameIs("tnarrowprobe"));
  std::vector<std::string> chain;
  // Follows Parent up to the root, TObject, whose Parent is null and ends the loop.
  for (TClass c = p->ClassType(); c; c = c->Parent) chain.push_back(c->Name);
  EXPECT_EQ(chain, (std::vector<std::string>{"TNarrowProbe", "TProbe", "TComponent", "TPersistent", "TObject"}));
}

TEST(ClassIdentity, ClassReferencesCreateInstances) {
  TOwned<TComponent> owner(new TComponent(nullptr));
  // The reference is typed for TProbe but holds the descendant, so Create returns a TProbe pointer
  // to a TNarrowProbe. A class outside the TProbe line, such as THandlers, is refused as soon as
  // the reference is built.
  TClassOf<TProbe> ref(TNarrowProbe::StaticClass());
  TProbe* made = ref.Create(owner.get());
  EXPECT_EQ(made->ClassType(), TNarrowProbe::StaticClass());
  EXPECT_EQ(made->Owner(), owner.get());
  EXPECT_EQ(owner->ComponentCount(), 1);
  EXPECT_THROW(TClassOf<TProbe>(THandlers::StaticClass()), EInvalidOperation);
}

TEST(Ownership, OwnerFreesInReverseCreationOrder) {
  std::vector<std::string> log;
  // A raw pointer, because the test frees the owner itself and reads the log afterwards.
  auto* owner = new TComponent(nullptr);
  for (const char* n : {"a", "b", "c"}) {
    auto* p = new TProbe(owner);
    p->SetName(n);
    p->log = &log;
  }
  EXPECT_EQ(owner->Components(0)->Name(), "a");
  EXPECT_EQ(owner->Components(2)->ComponentIndex(), 2);
  // Three components have the indexes 0 to 2, so 3 is the first one out of range.
  EXPECT_THROW(owner->Components(3), EListError);
  owner->Free();
  EXPECT_EQ(log, (std::vector<std::string>{"free c", "free b", "free a"}));
}

TEST(Ownership, NamesAreUniqueCaseBlindAndFoundCaseBlind) {
  TOwned<TComponent> owner(new TComponent(nullptr));
  auto* a = new TProbe(owner.get());
  a->SetName("edBegin");
  auto* b = new TProbe(owner.get());
  // Three refusals: a name that differs from a sibling's only in case, one that starts with a
  // digit, and one with a blank in it. After them b can still take a valid name.
  EXPECT_THROW(b->SetName("EDBEGIN"), EComponentError);
  EXPECT_THROW(b->SetName("1st"), EComponentError);
  EXPECT_THROW(b->SetName("a b"), EComponentError);
  b->SetName("edFinal");
  a->SetName("EdBegin");  // a case change of its own name is allowed
  EXPECT_EQ(owner->FindComponent("edbegin"), a);
  EXPECT_EQ(owner->FindComponent("EDFINAL"), b);
  // An empty or unknown name gives null rather than an exception.
  EXPECT_EQ(owner->FindComponent(""), nullptr);
  EXPECT_EQ(owner->FindComponent("none"), nullptr);
  // Components without an owner share no namespace.
  TOwned<TProbe> lone1(new TProbe(nullptr)), lone2(new TProbe(nullptr));
  lone1->SetName("x");
  lone2->SetName("x");
}

TEST(Ownership, FreeNotificationClearsReferences) {
  TOwned<TComponent> form1(new TComponent(nullptr)), form2(new TComponent(nullptr));
  auto* target = new TProbe(form1.get());
  auto* sameOwner = new TProbe(form1.get());
  auto* otherOwner = new TProbe(form2.get());
  sameOwner->partner = target;  // a sibling hears through the owner
  otherOwner->SetPartner(target);  // another form's component asked
  target->Free();
  EXPECT_EQ(sameOwner->partner, nullptr);
  EXPECT_EQ(otherOwner->partner, nullptr);
  // Only sameOwner is left in form1, since the freed target has also left its owner's list.
  EXPECT_EQ(form1->ComponentCount(), 1);
  // A component that goes first unlinks itself: no stale notification.
  auto* t2 = new TProbe(form1.get());
  otherOwner->SetPartner(t2);
  // The component that asked for the notification goes before the one it watches. Freeing t2
  // afterwards must not call into the freed otherOwner.
  otherOwner->Free();
  t2->Free();
}

TEST(Ownership, DestroyingStateReachesOwnedComponents) {
  struct Seen : TProbe {
    using TProbe::TProbe;
    // Reads the state while the child is dying and stores it in a variable outside the child,
    // because the child is gone when the test checks it. The flag pointer has to be set before the
    // owner is freed.
    ~Seen() override { *flag = HasState(csDestroying); }
    bool* flag = nullptr;
  };
  bool destroying = false;
  auto* owner = new TComponent(nullptr);
  auto* child = new Seen(owner);
  child->flag = &destroying;
  owner->Free();
  EXPECT_TRUE(destroying);
}

TEST(ClassRegistry, RegisterFindAndUnregister) {
  RegisterClasses({TProbe::StaticClass(), THandlers::StaticClass()});
  EXPECT_EQ(GetClass("tprobe"), TProbe::StaticClass());
  EXPECT_EQ(FindClass("THandlers"), THandlers::StaticClass());
  // TNarrowProbe was not registered, and its registered ancestor does not stand in for it.
  // GetClass answers null where FindClass raises.
  EXPECT_EQ(GetClass("TNarrowProbe"), nullptr);
  EXPECT_THROW(FindClass("TNarrowProbe"), EClassNotFound);
  RegisterClass(TProbe::StaticClass());  // again: no error
  UnRegisterClass(TProbe::StaticClass());
  EXPECT_EQ(GetClass("TProbe"), nullptr);
  UnRegisterModuleClasses(reinterpret_cast<const void*>(&GetClass));  // not this module: nothing
  EXPECT_EQ(GetClass("THandlers"), THandlers::StaticClass());
  // The class pointer of THandlers identifies the module that holds it, so this removes THandlers.
  // TProbe was already taken out by itself above.
  UnRegisterModuleClasses(THandlers::StaticClass());
  EXPECT_EQ(GetClass("THandlers"), nullptr);
}

TEST(Rtti, PropertiesByNameCaseBlindWithTypeNames) {
  TOwned<TProbe> p(new TProbe(nullptr));
  struct Case {
    const char* name;
    TTypeKind kind;
    const char* typeName;
  };
  const Case cases[] = {
      {"caption", tkString, "TCaption"}, {"SHADE", tkEnumeration, "TShade"}, {"Shades", tkSet, "TShades"},
      {"ratio", tkFloat, "Double"},      {"Active", tkEnumeration, "Boolean"}, {"partner", tkClass, "TProbe"},
      {"onchange", tkMethod, "TNotifyEvent"}, {"OnCount", tkMethod, "TCountEvent"}, {"Tag", tkInteger, "Integer"},
      {"Name", tkString, "String"},
  };
  // Each name is looked up in a case that may differ from its declaration. Active shows that a
  // bool counts as an enumeration named Boolean, while Tag and Name are found although TProbe does
  // not declare them itself.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TPropInfo* info = GetPropInfo(p.get(), c.name);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Kind(), c.kind);
    EXPECT_EQ(info->TypeName(), c.typeName);
    EXPECT_TRUE(IsPropOfTypeName(p.get(), c.name, c.typeName));
  }
  EXPECT_EQ(GetPropInfo(p.get(), "Missing"), nullptr);
  EXPECT_EQ(GetPropInfo(p.get(), ""), nullptr);
  // For a missing property the lookups answer null or tkUnknown, but reading a value raises.
  EXPECT_EQ(PropType(p.get(), "Missing"), tkUnknown);
  EXPECT_THROW(GetOrdProp(p.get(), "Missing"), EPropertyError);
}

TEST(Rtti, ValuesThroughTypedAccessorsAndText) {
  TOwned<TProbe> p(new TProbe(nullptr));
  SetStrProp(p.get(), "CAPTION", "OK");
  EXPECT_EQ(p->Caption(), "OK");
  // Enumeration text is matched without regard to case or to blanks around it, and is read back in
  // its declared spelling.
  SetEnumProp(p.get(), "shade", "  SHDARK ");
  EXPECT_EQ(p->Shade(), shDark);
  EXPECT_EQ(GetEnumProp(p.get(), "Shade"), "shDark");
  SetSetProp(p.get(), "Shades", "[shLight, shDark]");
  EXPECT_EQ(p->Shades(), (TShades{shLight, shDark}));
  EXPECT_EQ(GetSetProp(p.get(), "Shades"), "[shLight,shDark]");
  // A set reads as a bit mask of its ordinals: shLight is 0 and shDark is 2, so the value is 1 + 4
  // = 5.
  EXPECT_EQ(GetOrdProp(p.get(), "Shades"), 5);
  SetOrdProp(p.get(), "Active", 1);
  EXPECT_TRUE(p->Active());
  // 0.25 has an exact binary form, so it can be compared for equality.
  SetFloatProp(p.get(), "Ratio", 0.25);
  EXPECT_EQ(GetFloatProp(p.get(), "ratio"), 0.25);
  // A property of another kind reads empty and ignores the write.
  EXPECT_EQ(GetStrProp(p.get(), "Shade"), "");
  SetStrProp(p.get(), "Shade", "x");
  EXPECT_EQ(p->Shade(), shDark);

  struct TextCase {
    const char* prop;
    const char* in;
    const char* out;
  };
  const TextCase texts[] = {
      {"Tag", " 42 ", "42"},  {"Tag", "$10", "16"},   {"Tag", "-7", "-7"}, {"Shade", "shmedium", "shMedium"},
      {"Shades", "[]", "[]"}, {"Shades", "shDark", "[shDark]"}, {"Ratio", "1.5", "1.5"}, {"Active", "TRUE", "True"},
      {"Caption", " spaced ", " spaced "},
  };
  // Each row is written and read back at once on the same probe. "$10" is hexadecimal and gives
  // 16, a lone shDark without brackets is a set of one, and blanks are trimmed for numbers but
  // kept in a caption.
  for (const TextCase& t : texts) {
    SCOPED_TRACE(std::string(t.prop) + "=" + t.in);
    const TPropInfo* info = GetPropInfo(p.get(), t.prop);
    SetPropText(p.get(), info, t.in);
    EXPECT_EQ(GetPropText(p.get(), info), t.out);
  }
  // Text that does not convert raises: an unknown enumeration name, a set with one bad member, and
  // a number with trailing letters.
  EXPECT_THROW(SetPropText(p.get(), GetPropInfo(p.get(), "Shade"), "shNone"), EPropertyConvertError);
  EXPECT_THROW(SetPropText(p.get(), GetPropInfo(p.get(), "Shades"), "[shLight,bad]"), EPropertyConvertError);
  EXPECT_THROW(SetPropText(p.get(), GetPropInfo(p.get(), "Tag"), "12a"), EPropertyConvertError);
}

TEST(Rtti, ObjectPropertiesCheckTheClass) {
  TOwned<TComponent> owner(new TComponent(nullptr));
  auto* a = new TProbe(owner.get());
  auto* b = new TProbe(owner.get());
  b->SetName("b");
  SetObjectProp(a, "Partner", b);
  EXPECT_EQ(a->Partner(), b);
  EXPECT_EQ(GetObjectProp(a, "partner"), b);
  // The ordinal value of an object property is the object's address.
  EXPECT_EQ(GetOrdProp(a, "Partner"), static_cast<long long>(reinterpret_cast<std::intptr_t>(b)));
  // As text, an object property gives the name of the component it points to, which is why b was
  // named first.
  EXPECT_EQ(GetPropText(a, GetPropInfo(a, "Partner")), "b");
  // The owner is a plain TComponent and not a TProbe, so the property refuses it. Null is accepted
  // and clears the reference.
  EXPECT_THROW(SetObjectProp(a, "Partner", owner.get()), EPropertyError);
  SetObjectProp(a, "Partner", nullptr);
  EXPECT_EQ(a->Partner(), nullptr);
}

TEST(Rtti, RedeclaredPropertyHidesTheAncestors) {
  TOwned<TNarrowProbe> p(new TNarrowProbe(nullptr));
  SetStrProp(p.get(), "Caption", "hint text");
  EXPECT_EQ(p->Hint(), "hint text");
  // This calls the C++ getter of TProbe, which reads caption_; the write by name went to hint_ and
  // left it empty.
  EXPECT_EQ(p->Caption(), "");
  auto list = GetPropList(p.get());
  int captions = 0;
  // Adds one for each entry named Caption. A total of one shows that the hidden ancestor property
  // is not listed a second time.
  for (const TPropInfo* info : list) captions += info->Name == "Caption";
  EXPECT_EQ(captions, 1);
  EXPECT_EQ(list.front()->Name, "Name");  // ancestors first
}

TEST(Rtti, EventsAreReadComparedKeptAndReassignedByName) {
  // Declared before the probe and so destroyed after it, which keeps the handlers alive as long as
  // the probe's events refer to them.
  TOwned<THandlers> h(new THandlers(nullptr));
  TOwned<TProbe> p(new TProbe(nullptr));
  p->SetName("probe");
  EXPECT_TRUE(GetMethodProp(p.get(), "OnChange").IsEmpty());

  // Bound by name, as a description binds it.
  TMethod first{h->MethodAddress("firstchange"), h.get()};
  ASSERT_NE(first.Code, nullptr);
  SetMethodProp(p.get(), "OnChange", first);
  // Binding by name and binding in code must give equal method pointers, the same code with the
  // same object.
  EXPECT_EQ(p->OnChange, TNotifyEvent::Of<&THandlers::FirstChange>(h.get()));
  EXPECT_EQ(GetPropText(p.get(), GetPropInfo(p.get(), "OnChange")), "FirstChange");

  // Kept, replaced, called, then put back: the kept one still works.
  TMethod kept = GetMethodProp(p.get(), "onchange");
  EXPECT_EQ(kept, first);
  SetMethodProp(p.get(), "OnChange", TMethod{h->MethodAddress("SecondChange"), h.get()});
  EXPECT_NE(GetMethodProp(p.get(), "OnChange"), kept);
  p->OnChange(p.get());
  SetMethodProp(p.get(), "OnChange", kept);
  p->OnChange(p.get());
  // The replacement ran first, then the kept handler, which also logged its sender's name.
  EXPECT_EQ(h->calls, (std::vector<std::string>{"second", "first probe"}));

  // Another object's handler of the same method is a different pointer.
  TOwned<THandlers> h2(new THandlers(nullptr));
  EXPECT_NE(TNotifyEvent::Of<&THandlers::FirstChange>(h2.get()), p->OnChange);
  EXPECT_EQ(h->MethodName(kept.Code), "FirstChange");

  // Var parameters pass through.
  SetMethodProp(p.get(), "OnCount", TMethod{h->MethodAddress("Count"), h.get()});
  int n = 1;
  p->OnCount(p.get(), n);
  // The handler added 10 to the caller's n, which started at 1.
  EXPECT_EQ(n, 11);

  // Cleared: both parts empty, calling does nothing.
  SetMethodProp(p.get(), "OnChange", TMethod{});
  EXPECT_FALSE(p->OnChange);
  p->OnChange(p.get());
  // The count is still the two calls made before, so the cleared event reached no handler.
  EXPECT_EQ(h->calls.size(), 2u);
}

TEST(Persistent, AssignWithoutSupportRaises) {
  // TProbe does not implement Assign, so the inherited one raises, even for a source of the same
  // class or for null.
  TOwned<TProbe> a(new TProbe(nullptr)), b(new TProbe(nullptr));
  EXPECT_THROW(a->Assign(b.get()), EConvertError);
  EXPECT_THROW(a->Assign(nullptr), EConvertError);
}

} // namespace
} // namespace kq
