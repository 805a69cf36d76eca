// The readers: the walk over a component tree and the application of one
// element's attributes by property path.
#include <charconv>
#include <limits>
#include <string>
#include <vector>

#include "platform/base/Strings.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "runtime/lang/LanguageController.h"
#include "runtime/lang/LangClasses.h"
#include "runtime/strings_dates/LibStrs.h"

namespace kqr {

namespace {

// One segment of a property path: its name and its index (-1 for none).
struct Segment {
  AnsiString text;
  AnsiString name;
  long long index = -1;
  bool hasUnderscore = false;
};

// "Items_3": name "Items", index 3. A rest that is not a decimal number, or
// a negative one, is no index; a number too large for the counter stands
// as the largest one, which every bound refuses.
Segment ParseSegment(std::string_view raw) {
  Segment s;
  s.text = kq::Trim(raw);
  s.name = GetToken(s.text, "_", 1);
  const size_t bar = s.text.find('_');
  s.hasUnderscore = bar != AnsiString::npos;
  if (!s.hasUnderscore) return s;
  std::string_view rest = std::string_view(s.text).substr(bar + 1);
  if (!rest.empty() && rest.front() == '+') rest.remove_prefix(1);
  if (rest.empty()) return s;
  for (char ch : rest)
    if (ch < '0' || ch > '9') return s;
  long long n = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
  if (ec == std::errc::result_out_of_range) n = std::numeric_limits<long long>::max();
  else if (ec != std::errc() || end != rest.data() + rest.size()) return s;
  s.index = n;
  return s;
}

std::vector<Segment> SplitPath(std::string_view path) {
  std::vector<Segment> segments;
  size_t from = 0;
  for (;;) {
    const size_t dot = path.find('.', from);
    segments.push_back(ParseSegment(path.substr(from, dot == std::string_view::npos ? dot : dot - from)));
    if (dot == std::string_view::npos) return segments;
    from = dot + 1;
  }
}

bool IsItemsOrColumns(const Segment& s) { return kq::SameText(s.name, "Items") || kq::SameText(s.name, "Columns"); }

// Line N of a list the component holds itself, the list grown with empty
// lines up to it; the growth is taken from budget.
void PutListLine(kq::TStrings& list, long long index, const AnsiString& value, const kq::TComponent& owner,
                 const AnsiString& path, long long& budget) {
  const int count = list.Count();
  if (index < count) {
    list.Put(static_cast<int>(index), value);
    return;
  }
  // index - count cannot overflow: count is not negative.
  if (index - count > budget) {
    WriteLog("libstrs",
             "Language package index refused: " + path + " of " + owner.Name() + " (" + kq::IntToStr(count) +
                 " lines)",
             "D");
    return;
  }
  const int n = static_cast<int>(index);
  budget -= n - count + 1;
  auto* memo = dynamic_cast<const kq::TCustomMemo*>(&owner);
  if (memo && memo->Lines() == &list) {
    // A memo's lines are its text: one new text, not one per line.
    AnsiString text = list.Text();
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += "\r\n";
    text.reserve(text.size() + 2 * static_cast<size_t>(n - count) + value.size());
    for (int i = count; i < n; ++i) text += "\r\n";
    text += value;
    list.SetText(text);
    return;
  }
  {
    // One change notification for the whole growth.
    struct Update {
      kq::TStrings& target;
      explicit Update(kq::TStrings& l) : target(l) { target.BeginUpdate(); }
      ~Update() { target.EndUpdate(); }
      Update(const Update&) = delete;
      Update& operator=(const Update&) = delete;
    } update(list);
    for (int i = count; i <= n; ++i) list.Add("");
  }
  list.Put(n, value);
}

} // namespace

// ---- ILangRead and TComponentRead -------------------------------------------------

ILangRead::~ILangRead() = default;

TComponentRead::TComponentRead(kq::TComponent* Component, const XmlNode& Node) : component_(Component), node_(Node) {}
TComponentRead::~TComponentRead() = default;

void TComponentRead::LoadProperties() {
  if (!node_) return;
  const size_t count = node_.Attributes().size();
  for (size_t i = 0; i < count; ++i) LoadProperty(Variant(static_cast<int>(i)));
}

void TComponentRead::LoadProperty(const Variant& Index) {
  if (!node_) return;
  const std::vector<XmlNode> attributes = node_.Attributes();
  XmlNode chosen;
  switch (Index.Type()) {
    case kq::varInteger:
    case kq::varSmallint:
    case kq::varByte: {
      const long long i = Index.AsInt64();
      if (i >= 0 && i < static_cast<long long>(attributes.size())) chosen = attributes[static_cast<size_t>(i)];
      break;
    }
    case kq::varString:
    case kq::varOleStr: {
      const AnsiString name = kq::VarToStr(Index);
      for (const XmlNode& a : attributes)
        if (a.NodeName() == name) {
          chosen = a;
          break;
        }
      break;
    }
    default: break;
  }
  if (!chosen) return;
  try {
    ApplyAttribute(chosen);
  } catch (const std::exception&) {
    // One attribute the component does not take; the others still apply.
  }
}

void TComponentRead::ApplyAttribute(const XmlNode& Attribute) {
  const AnsiString value = GetAttributeText(Attribute);
  const AnsiString path = Attribute.NodeName();
  const std::vector<Segment> segments = SplitPath(path);
  kq::TObject* obj = component_;

  // The segments before the last one lead to the object the last one sets.
  Segment last = segments.back();
  for (size_t i = 0; i + 1 < segments.size(); ++i) {
    const Segment& s = segments[i];
    if (!s.hasUnderscore) {
      obj = GetClassProp(obj, s.name);
      if (!obj) return;
      continue;
    }
    if (s.index < 0 || !IsItemsOrColumns(s)) {
      // Not a container step: this segment is the last one.
      last = s;
      break;
    }
    if (lang_detail::StepIntoIndexed(obj, s.name, s.index)) continue;
    obj = GetClassProp(obj, s.name);
    if (!obj) return;
  }

  const Variant v(value);
  if (obj == component_ && last.index >= 0) obj = GetClassProp(obj, last.name);
  if (!obj) return;
  if (auto* list = dynamic_cast<kq::TStrings*>(obj)) {
    if (last.index >= 0) PutListLine(*list, last.index, value, *component_, path, *lineBudget_);
    return;
  }
  if (lang_detail::SetItemText(obj, last.name, value)) return;
  TrySetPropPath(obj, last.name, v);
}

// ---- the combo-box readers --------------------------------------------------------

TCustomComboBoxRead::~TCustomComboBoxRead() = default;

void TCustomComboBoxRead::LoadProperties() {
  auto* combo = dynamic_cast<kq::TCustomComboBox*>(GetComponent());
  const int index = combo ? combo->ItemIndex() : -1;
  TComponentRead::LoadProperties();
  if (combo) combo->SetItemIndex(index);
}

TwwDBCustomComboBoxRead::~TwwDBCustomComboBoxRead() = default;

void TwwDBCustomComboBoxRead::LoadProperties() {
  const int index = lang_detail::WwComboItemIndex(GetComponent());
  TComponentRead::LoadProperties();
  lang_detail::SetWwComboItemIndex(GetComponent(), index);
}

std::shared_ptr<ILangRead> TReaderFactory::CreateReader(kq::TComponent* Component, const XmlNode& Node) {
  if (lang_detail::IsWwDBCustomComboBox(Component)) return std::make_shared<TwwDBCustomComboBoxRead>(Component, Node);
  if (dynamic_cast<kq::TCustomComboBox*>(Component)) return std::make_shared<TCustomComboBoxRead>(Component, Node);
  return std::make_shared<TComponentRead>(Component, Node);
}

// ---- TLangReader ------------------------------------------------------------------

TLangReader::TLangReader(const XmlDocument& Document)
    : excludeList_(kq::Create<kq::TStringList>()), document_(Document) {}

TLangReader::~TLangReader() = default;

XmlNode TLangReader::FindComponentNode(std::string_view Name) const {
  if (!document_.DocumentElement() || Name.empty()) return {};
  try {
    return document_.SelectSingleNode("//" + std::string(Name));
  } catch (const std::exception&) {
    return {};
  }
}

bool TLangReader::IsExcluded(std::string_view Name) const {
  const AnsiString name = kq::Trim(Name);
  for (int i = 0; i < excludeList_->Count(); ++i)
    if (kq::SameText(kq::Trim(excludeList_->Get(i)), name)) return true;
  return false;
}

void TLangReader::ApplyElement(kq::TComponent* Component, const XmlNode& Element) {
  BeforeLoadComponent(Component, Element);
  std::shared_ptr<ILangRead> reader = TReaderFactory::CreateReader(Component, Element);
  if (auto* read = dynamic_cast<TComponentRead*>(reader.get())) read->ShareLineBudget(walkLineBudget_);
  reader->LoadProperties();
  AfterLoadComponent(Component, Element);
}

void TLangReader::LoadComponent(kq::TComponent* Component) {
  if (!Component) return;
  // Whatever the package does to its own controller, this reader and its
  // document last until the walk is over.
  const std::shared_ptr<TLangReader> keep = weak_from_this().lock();
  struct Walk {
    TLangReader& reader;
    explicit Walk(TLangReader& r) : reader(r) {
      if (reader.walkDepth_++ == 0) reader.walkLineBudget_ = TComponentRead::kMaxLineGrowth;
    }
    ~Walk() { --reader.walkDepth_; }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;
  } walk(*this);
  const bool isRoot = dynamic_cast<kq::TCustomForm*>(Component) || dynamic_cast<kq::TDataModule*>(Component);
  if (isRoot) {
    if (XmlNode root = document_.DocumentElement()) ApplyElement(Component, root);
  }
  if (!Component->Name().empty() && !IsExcluded(Component->Name())) {
    if (XmlNode node = FindComponentNode(Component->Name())) ApplyElement(Component, node);
  }
  for (int i = 0; i < Component->ComponentCount(); ++i) LoadComponent(Component->Components(i));
}

} // namespace kqr
