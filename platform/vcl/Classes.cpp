/*
 * Gives objects a run-time class record, builds an ownership tree of components on top of it, and
 * keeps a registry that turns class names into those records. A TClassInfo links to its Parent,
 * and lookups climb that chain from the most derived class, so a redeclared name hides the
 * inherited one. InsertComponent and RemoveComponent keep the owner's list, its matching field and
 * the notifications in step. Destruction marks the tree csDestroying, tells linked components,
 * frees the owned ones, then leaves the owner. One mutex guards the registry, which groups classes
 * by loaded module so that a module's classes can be dropped together.
 */
#include "platform/vcl/Classes.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/vcl/NameText.h"

namespace kq {

// IsClass compares the name as text and then asks Base, so an EReadError answers true for
// "EReadError", for "EFilerError" and for whatever Exception accepts. Base must therefore be the
// real base class.
#define KQ_VCL_EXCEPTION_IMPL(Name, Base)                                          \
  Name::~Name() = default;                                                           \
  bool Name::IsClass(const char* c) const { return std::strcmp(c, #Name) == 0 || Base::IsClass(c); }

KQ_VCL_EXCEPTION_IMPL(EComponentError, Exception)
KQ_VCL_EXCEPTION_IMPL(EFilerError, Exception)
KQ_VCL_EXCEPTION_IMPL(EReadError, EFilerError)
KQ_VCL_EXCEPTION_IMPL(EClassNotFound, EFilerError)

using vcl_detail::SameName;

namespace rtti_detail {
void RaiseInvalidPropertyValue() { throw EPropertyError("Invalid property value"); }
} // namespace rtti_detail

bool TPropInfo::IsWritable() const {
  return SetOrd || SetFloat || SetStr || SetObject || SetMethod;
}

// ---- class information ----------------------------------------------------

bool TClassInfo::InheritsFrom(TClass ancestor) const {
  // The walk starts at the class itself, so a class inherits from itself; a null ancestor gives
  // false.
  for (TClass c = this; c; c = c->Parent)
    if (c == ancestor) return true;
  return false;
}

const TPropInfo* TClassInfo::FindProp(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (TClass c = this; c; c = c->Parent)
    for (const TPropInfo& p : c->Props)
      if (SameName(p.Name, name)) return &p;
  return nullptr;
}

// Lists ancestors' properties first, and a redeclared property takes over the place of the
// inherited one. With Name and Tag in the parent, and Tag and Left in the child, the result is
// Name, the child's Tag, Left. The pointers lead into the class records and live no longer than
// those.
std::vector<const TPropInfo*> TClassInfo::PropList() const {
  std::vector<TClass> chain;
  for (TClass c = this; c; c = c->Parent) chain.push_back(c);
  std::vector<const TPropInfo*> out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    for (const TPropInfo& p : (*it)->Props) {
      auto same = std::find_if(out.begin(), out.end(), [&](const TPropInfo* q) { return SameName(q->Name, p.Name); });
      if (same != out.end())
        *same = &p;
      else
        out.push_back(&p);
    }
  }
  return out;
}

const TMethodInfo* TClassInfo::FindMethod(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (TClass c = this; c; c = c->Parent)
    for (const TMethodInfo& m : c->Methods)
      if (SameName(m.Name, name)) return &m;
  return nullptr;
}

const TMethodInfo* TClassInfo::FindMethodByCode(const void* code) const {
  // Without this test a null address would match a method entry that has no code.
  if (!code) return nullptr;
  for (TClass c = this; c; c = c->Parent)
    for (const TMethodInfo& m : c->Methods)
      if (m.Code == code) return &m;
  return nullptr;
}

const TFieldInfo* TClassInfo::FindField(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (TClass c = this; c; c = c->Parent)
    for (const TFieldInfo& f : c->Fields)
      if (SameName(f.Name, name)) return &f;
  return nullptr;
}

// AfterConstruction runs here, not in a constructor, so that overrides see the finished object. If
// it throws, the object is freed and the exception goes on to the caller.
TObject* TClassInfo::Create(TComponent* owner) const {
  if (!Factory) throw EInvalidOperation("Cannot create an instance of class " + Name);
  TObject* o = Factory(owner);
  try {
    o->AfterConstruction();
  } catch (...) {
    o->Free();
    throw;
  }
  return o;
}

// ---- TObject ----------------------------------------------------------------

TObject::TObject() = default;
TObject::~TObject() = default;

TClass TObject::StaticClass() {
  // Built once, on first use. The address of this record is the identity of the class:
  // InheritsFrom compares pointers, not names.
  static const TClassInfo info = [] {
    TClassInfo i;
    i.Name = "TObject";
    i.Factory = [](TComponent*) -> TObject* { return new TObject(); };
    return i;
  }();
  return &info;
}

TClass TObject::ClassType() const { return StaticClass(); }
const std::string& TObject::ClassName() const { return ClassType()->Name; }
TClass TObject::ClassParent() const { return ClassType()->Parent; }
bool TObject::InheritsFrom(TClass ancestor) const { return ClassType()->InheritsFrom(ancestor); }
bool TObject::ClassNameIs(std::string_view name) const { return SameName(ClassName(), name); }

void* TObject::MethodAddress(std::string_view name) const {
  const TMethodInfo* m = ClassType()->FindMethod(name);
  return m ? m->Code : nullptr;
}

std::string TObject::MethodName(const void* code) const {
  const TMethodInfo* m = ClassType()->FindMethodByCode(code);
  return m ? m->Name : std::string();
}

void TObject::AfterConstruction() {}
void TObject::BeforeDestruction() {}

// BeforeDestruction needs the object whole, which a destructor can no longer offer to derived
// overrides. The object is deleted even when it throws, so the pointer is dead after either
// outcome.
void TObject::Free() {
  try {
    BeforeDestruction();
  } catch (...) {
    delete this;
    throw;
  }
  delete this;
}

// An exception leaving a noexcept function would end the program, so it is dropped here; Free has
// deleted the object by then. Null is accepted.
void TObjectFree::operator()(TObject* o) const noexcept {
  try {
    if (o) o->Free();
  } catch (...) {
  }
}

// ---- TPersistent ------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TPersistent)

TPersistent::TPersistent() = default;
TPersistent::~TPersistent() = default;

// The target leaves the copying to the source's AssignTo. If that is not overridden, it comes back
// to the target's AssignError, which can then name both classes; a null source gives "Cannot
// assign a nil to a ...".
void TPersistent::Assign(TPersistent* Source) {
  if (Source)
    Source->AssignTo(this);
  else
    AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest) { Dest->AssignError(this); }

void TPersistent::AssignError(TPersistent* Source) {
  std::string source = Source ? Source->ClassName() : std::string("nil");
  throw EConvertError("Cannot assign a " + source + " to a " + ClassName());
}

TPersistent* TPersistent::GetOwner() const { return nullptr; }

// Climbs the owners: an object of class TFont whose owner has the path "Label1" answers
// "Label1.TFont". An owner with an empty path adds neither text nor dot.
AnsiString TPersistent::GetNamePath() const {
  AnsiString result = ClassName();
  if (TPersistent* owner = GetOwner()) {
    AnsiString path = owner->GetNamePath();
    if (!path.empty()) result = path + "." + result;
  }
  return result;
}

// ---- TComponent -------------------------------------------------------------

KQ_IMPLEMENT_ENUM_TYPE(TComponentStateItem, "csLoading", "csReading", "csWriting", "csDestroying",
                       "csDesigning", "csAncestor", "csUpdating", "csFixups", "csFreeNotification",
                       "csInline", "csDesignInstance")
KQ_IMPLEMENT_SET_TYPE(TComponentState)

KQ_IMPLEMENT_CLASS(TComponent, [](TClassBuilder<TComponent>& c) {
  c.Property("Name", &TComponent::Name, &TComponent::SetName, TypeInfoString());
  c.Property("Tag", &TComponent::Tag, &TComponent::SetTag, TypeInfoInteger());
})

bool IsValidIdent(std::string_view s) {
  if (s.empty()) return false;
  // The ranges are spelled out so that the locale has no say and bytes above 127 are refused.
  // "Item_2" passes; "2Item" and "A.B" do not.
  auto alpha = [](char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_'; };
  if (!alpha(s[0])) return false;
  for (char ch : s)
    if (!alpha(ch) && !(ch >= '0' && ch <= '9')) return false;
  return true;
}

TComponent::TComponent(TComponent* AOwner) {
  // Runs before derived constructors, so whoever receives the opInsert notification may rely on
  // the TComponent part only. The name is still empty, hence no owner field is set yet.
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Covers objects deleted without Free, where BeforeDestruction has not run.
  if (!state_.Contains(csDestroying)) Destroying();
  // Takes the last entry afresh each round, because the notified component may change this list.
  while (!freeNotifies_.empty()) {
    TComponent* other = freeNotifies_.back();
    other->Notification(this, opRemove);
    // Notification normally removes the link; make sure it is gone.
    RemoveFreeNotification(other);
  }
  DestroyComponents();
  // A component freed by its owner's DestroyComponents has no owner left here; one freed on its
  // own still has to unlink itself.
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::BeforeDestruction() {
  if (!state_.Contains(csDestroying)) Destroying();
}

void TComponent::Destroying() {
  // Ends the walk at a component already marked, whose owned components were marked along with it.
  if (state_.Contains(csDestroying)) return;
  state_.Include(csDestroying);
  for (TComponent* c : components_) c->Destroying();
}

void TComponent::SetStateFlag(TComponentStateItem s, bool on) {
  if (on)
    state_.Include(s);
  else
    state_.Exclude(s);
}

TComponent* TComponent::Components(int index) const {
  if (index < 0 || index >= ComponentCount())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return components_[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const {
  if (!owner_) return -1;
  auto& list = owner_->components_;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TComponent::SetComponentIndex(int index) {
  if (!owner_) return;
  auto& list = owner_->components_;
  int count = static_cast<int>(list.size());
  int current = ComponentIndex();
  if (current < 0) return;
  // The index is the final position, counted after the removal: moving A to 2 in A B C D leaves B
  // C D, then gives B C A D. The upper limit, count - 1, is then the end of the shortened list,
  // still a valid place to insert.
  index = std::clamp(index, 0, count - 1);
  list.erase(list.begin() + current);
  list.insert(list.begin() + index, this);
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : components_)
    if (SameName(c->name_, name)) return c;
  return nullptr;
}

void TComponent::SetName(const AnsiString& NewName) {
  if (name_ == NewName) return;
  if (!NewName.empty() && !IsValidIdent(NewName))
    throw EComponentError("'" + NewName + "' is not a valid component name");
  if (owner_)
    owner_->ValidateRename(this, name_, NewName);
  else
    ValidateRename(nullptr, name_, NewName);
  // The owner's field is found through the current name, so the old field must be cleared before
  // ChangeName and the new one set after it. The checks above come first so that a refused name
  // changes nothing.
  SetReference(false);
  ChangeName(NewName);
  SetReference(true);
}

// Points the owner's field of the same name at this component, or clears it. It needs both owner_
// and name_, which fixes its place in the callers: after Insert, before Remove.
void TComponent::SetReference(bool Enable) {
  if (!owner_ || name_.empty()) return;
  if (const TFieldInfo* f = owner_->ClassType()->FindField(name_)) {
    try {
      f->Set(*owner_, Enable ? this : nullptr);
    } catch (const EPropertyError&) {
      // A field of another class keeps its value, as a mismatched
      // declaration would.
    }
  }
}

void TComponent::ValidateRename(TComponent* AComponent, const AnsiString& CurName, const AnsiString& NewName) {
  if (AComponent && !SameName(CurName, NewName) && AComponent->owner_ == this && FindComponent(NewName))
    throw EComponentError("A component named " + NewName + " already exists");
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (!AComponent) return;
  // A component has one owner at a time, so the former one lets go first, with its own
  // notifications and field update.
  if (AComponent->owner_) AComponent->owner_->RemoveComponent(AComponent);
  ValidateRename(AComponent, AnsiString(), AComponent->name_);
  Insert(AComponent);
  AComponent->SetReference(true);
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->owner_ != this) return;
  // Mirrors the insertion: everyone hears of the removal while the component is still owned, and
  // Remove comes last because it clears the owner_ that SetReference needs.
  Notification(AComponent, opRemove);
  AComponent->SetReference(false);
  Remove(AComponent);
}

void TComponent::Insert(TComponent* c) {
  components_.push_back(c);
  ++componentsChanges_;
  c->owner_ = this;
}

void TComponent::Remove(TComponent* c) {
  auto it = std::find(components_.begin(), components_.end(), c);
  if (it != components_.end()) {
    components_.erase(it);
    ++componentsChanges_;
  }
  c->owner_ = nullptr;
}

// Frees the last component first and rereads the list each round, since freeing one may remove
// others. Remove comes before Free so that the destructor finds no owner and does not call
// RemoveComponent.
void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* c = components_.back();
    c->SetReference(false);
    Remove(c);
    c->Free();
  }
}

// The link is entered on both sides, so whichever component dies first tells the other. Repeated
// requests add no second entry.
void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), AComponent) == freeNotifies_.end())
    freeNotifies_.push_back(AComponent);
  auto& theirs = AComponent->freeNotifies_;
  if (std::find(theirs.begin(), theirs.end(), this) == theirs.end()) theirs.push_back(this);
  state_.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  std::erase(freeNotifies_, AComponent);
  std::erase(AComponent->freeNotifies_, this);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  // Dropping the link first is what lets the destructor's loop over freeNotifies_ shrink.
  if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
  // A copy: a notified component may free others. Only then is each one
  // looked for again; a search per component made loading a form cubic.
  const std::vector<TComponent*> owned = components_;
  // If the first of three components frees the third, Remove moves the counter; the second is then
  // looked up, found and called, while the third is no longer found and its dead pointer is not
  // used.
  const unsigned changes = componentsChanges_;
  for (TComponent* c : owned)
    if (componentsChanges_ == changes ||
        std::find(components_.begin(), components_.end(), c) != components_.end())
      c->Notification(AComponent, Operation);
}

void TComponent::Loaded() { state_.Exclude(csLoading); }

void TComponent::SetParentComponent(TComponent*) {}
TComponent* TComponent::GetParentComponent() const { return nullptr; }

// Ends the climb of TPersistent::GetNamePath: a component answers its own name without its
// owner's.
AnsiString TComponent::GetNamePath() const { return name_; }

TPersistent* TComponent::GetOwner() const { return owner_; }

// ---- class registry ---------------------------------------------------------

namespace {

// The address range a loaded module's segments cover.
struct ModuleRange {
  // Half-open: begin belongs to the module, end does not.
  std::uintptr_t begin = 0, end = 0;
  const void* base = nullptr;
};

struct Registry {
  // Guards all the members below, the cached ranges and counts included.
  std::mutex lock;
  // module base address -> classes in registration order
  std::map<const void*, std::vector<TClass>> modules;
  // The modules already looked up, valid while the loader's count of loaded
  // and unloaded objects stays as it was: dladdr scans every symbol of the
  // module, so it runs once per module, not once per class.
  std::vector<ModuleRange> ranges;
  unsigned long long loads = 0, unloads = 0;
};

Registry& registry() {
  // Built on first use, so classes can be registered from static initialisers of other files,
  // whatever their order.
  static Registry r;
  return r;
}

struct LoaderCounts {
  unsigned long long loads = 0, unloads = 0;
};

LoaderCounts CurrentLoaderCounts() {
  LoaderCounts counts;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto* c = static_cast<LoaderCounts*>(data);
        c->loads = info->dlpi_adds;
        c->unloads = info->dlpi_subs;
        return 1;  // the first module carries the counts
      },
      &counts);
  return counts;
}

// The segments of the module whose load bias is bias.
ModuleRange RangeOf(std::uintptr_t bias, const void* base) {
  // The range starts inverted so that the first segment sets both ends. With bias 0x10000 and
  // segments at 0x0 (size 0x500) and 0x2000 (size 0x300) it becomes 0x10000 to 0x12300, gaps
  // included. If no module matches it stays inverted and contains no address.
  struct Search {
    std::uintptr_t bias;
    ModuleRange range;
  } search{bias, {UINTPTR_MAX, 0, base}};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto* s = static_cast<Search*>(data);
        if (info->dlpi_addr != s->bias) return 0;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const auto& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_LOAD) continue;
          s->range.begin = std::min<std::uintptr_t>(s->range.begin, info->dlpi_addr + ph.p_vaddr);
          s->range.end = std::max<std::uintptr_t>(s->range.end, info->dlpi_addr + ph.p_vaddr + ph.p_memsz);
        }
        return 1;
      },
      &search);
  return search.range;
}

// Callers hold r.lock.
const void* ModuleOf(Registry& r, const void* address) {
  if (!address) return nullptr;
  LoaderCounts now = CurrentLoaderCounts();
  // After an unload another module may occupy the same addresses, so any change in the counts
  // discards all ranges.
  if (now.loads != r.loads || now.unloads != r.unloads) {
    r.ranges.clear();
    r.loads = now.loads;
    r.unloads = now.unloads;
  }
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  for (const auto& m : r.ranges)
    if (at >= m.begin && at < m.end) return m.base;
  Dl_info info{};
  link_map* map = nullptr;
  // The link map supplies the load bias that RangeOf compares; dli_fbase is the key of the
  // registry's map. An address in no module gives null, which then serves as the key.
  if (dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0) return nullptr;
  if (map) {
    ModuleRange range = RangeOf(map->l_addr, info.dli_fbase);
    if (at >= range.begin && at < range.end) r.ranges.push_back(range);
  }
  return info.dli_fbase;
}

// Callers hold r.lock. The mutex is not recursive, so code under it must use this and not
// GetClass.
TClass FindLocked(Registry& r, std::string_view name) {
  for (auto& [module, classes] : r.modules)
    for (TClass c : classes)
      if (SameName(c->Name, name)) return c;
  return nullptr;
}

} // namespace

void RegisterClass(TClass c) {
  if (!c) return;
  Registry& r = registry();
  std::lock_guard guard(r.lock);
  TClass existing = FindLocked(r, c->Name);
  // Registering the same record again does nothing; a different record under the same name is an
  // error.
  if (existing == c) return;
  if (existing) throw EFilerError("A class named " + c->Name + " already exists");
  // The record's own address tells which module it belongs to.
  r.modules[ModuleOf(r, c)].push_back(c);
}

void RegisterClasses(std::initializer_list<TClass> classes) {
  // If one class is refused, those before it stay registered.
  for (TClass c : classes) RegisterClass(c);
}

void UnRegisterClass(TClass c) {
  Registry& r = registry();
  std::lock_guard guard(r.lock);
  for (auto it = r.modules.begin(); it != r.modules.end();) {
    std::erase(it->second, c);
    // Emptied groups are removed too; erase returns the next iterator, so the loop has no step of
    // its own.
    it = it->second.empty() ? r.modules.erase(it) : std::next(it);
  }
}

// Call it while the module is still loaded: its address must still resolve, and lookups read the
// Name of registered records, which would be gone after the unload.
void UnRegisterModuleClasses(const void* addressInModule) {
  Registry& r = registry();
  std::lock_guard guard(r.lock);
  r.modules.erase(ModuleOf(r, addressInModule));
}

TClass GetClass(std::string_view name) {
  Registry& r = registry();
  std::lock_guard guard(r.lock);
  return FindLocked(r, name);
}

// For callers that cannot go on without the class; GetClass answers null instead.
TClass FindClass(std::string_view name) {
  TClass c = GetClass(name);
  if (!c) throw EClassNotFound("Class " + std::string(name) + " not found");
  return c;
}

} // namespace kq
