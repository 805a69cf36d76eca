/*
 * Keeps rows of variants in memory with a cursor and one edit buffer, and tells data-aware
 * controls about each change. A write runs from TField::SetValue through the field's Convert into
 * the buffer, and Post copies the buffer into the rows; reads take the buffer while editing and
 * the current row otherwise. Events go from the data set to its data sources and from each source
 * to its links, where TFieldDataLink turns them into callbacks for one field. A field's position
 * in the field list is also its column in the rows and the buffer, so fields are attached,
 * detached and renamed while the data set is closed. Edit, Insert or Append has to come before a
 * write, and moving the cursor first posts or cancels what is pending.
 */
#include "platform/vcl/DB.h"

#include <algorithm>
#include <cstring>

#include "platform/base/DateTime.h"
#include "platform/vcl/NameText.h"

namespace kq {

EDatabaseError::~EDatabaseError() = default;
// Matches by name up the chain, so a test for a base exception's name also accepts this class.
bool EDatabaseError::IsClass(const char* c) const {
  return std::strcmp(c, "EDatabaseError") == 0 || Exception::IsClass(c);
}

KQ_IMPLEMENT_ENUM_TYPE(TFieldType, "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat",
                       "ftCurrency", "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes", "ftAutoInc",
                       "ftBlob", "ftMemo", "ftGraphic", "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary",
                       "ftCursor", "ftFixedChar", "ftWideString", "ftLargeint", "ftADT", "ftArray", "ftReference",
                       "ftDataSet")
KQ_IMPLEMENT_ENUM_TYPE(TDataSetState, "dsInactive", "dsBrowse", "dsEdit", "dsInsert")
KQ_IMPLEMENT_ENUM_TYPE(TFieldKind, "fkData", "fkCalculated", "fkLookup", "fkInternalCalc", "fkAggregate")
KQ_IMPLEMENT_ENUM_TYPE(TLocateOption, "loCaseInsensitive", "loPartialKey")
KQ_IMPLEMENT_SET_TYPE(TLocateOptions)

namespace {

[[noreturn]] void DatabaseError(const std::string& message) { throw EDatabaseError(message); }

// Empty (never assigned) and Null count as the same "no value" throughout; the field conversions
// turn both into Null.
bool Blank(const Variant& v) { return v.IsEmpty() || v.IsNull(); }

// "A;B" into its names, blanks trimmed.
std::vector<std::string> SplitNames(std::string_view names) {
  std::vector<std::string> out;
  size_t start = 0;
  // The <= lets a trailing separator end the loop normally: for "A;" the last start equals the
  // size, substr gives an empty part, and that part is dropped. "A;;B" likewise yields just A and
  // B.
  while (start <= names.size()) {
    size_t semi = names.find(';', start);
    if (semi == std::string_view::npos) semi = names.size();
    std::string_view part = vcl_detail::TrimView(names.substr(start, semi - start));
    if (!part.empty()) out.emplace_back(part);
    start = semi + 1;
  }
  return out;
}

} // namespace

// ---- TField ------------------------------------------------------------------------------

template <class C>
void PublishField(TClassBuilder<C>& c) {
  // Each field class below passes its own builder through here, so a property added to this list
  // appears on all of them.
  c.Property("Alignment", &TField::Alignment, &TField::SetAlignment);
  c.Property("DisplayLabel", &TField::DisplayLabel, &TField::SetDisplayLabel);
  c.Property("DisplayWidth", &TField::DisplayWidth, &TField::SetDisplayWidth);
  c.Property("EditMask", &TField::EditMask, &TField::SetEditMask);
  c.Property("FieldKind", &TField::FieldKind, &TField::SetFieldKind);
  c.Property("FieldName", &TField::FieldName, &TField::SetFieldName);
  c.Property("ReadOnly", &TField::ReadOnly, &TField::SetReadOnly);
  c.Property("Required", &TField::Required, &TField::SetRequired);
  c.Property("Size", &TField::Size, &TField::SetSize);
  c.Property("Visible", &TField::Visible, &TField::SetVisible);
  c.Property("DataSet", &TField::DataSet, &TField::SetDataSet);
  c.Property("OnChange", &TField::OnChange);
  c.Property("OnGetText", &TField::OnGetText);
  c.Property("OnSetText", &TField::OnSetText);
}

KQ_IMPLEMENT_CLASS(TField, [](TClassBuilder<TField>& c) { PublishField(c); })

TField::TField(TComponent* AOwner) : TComponent(AOwner) {}

// Leaves the list directly instead of through DetachField, which throws while the data set is
// open. A data set that frees its own fields clears dataSet_ first, so this does nothing then and
// the list it is walking stays intact.
TField::~TField() {
  if (dataSet_) {
    std::erase(dataSet_->fields_.list_, this);
    dataSet_ = nullptr;
  }
}

void TField::SetFieldName(const AnsiString& v) {
  // Links and Locate look fields up by name, so a name stays fixed while the data set is open.
  if (dataSet_ && dataSet_->Active()) DatabaseError("Cannot perform this operation on an open dataset");
  fieldName_ = v;
}

// Leaves the old data set before joining the new one, so a field is never in two lists. Both steps
// throw on an open data set.
void TField::SetDataSet(TDataSet* v) {
  if (v == dataSet_) return;
  if (dataSet_) dataSet_->DetachField(this);
  if (v) v->AttachField(this);
}

// Also the column of this field in every row and in the edit buffer; -1 without a data set.
int TField::Index() const { return dataSet_ ? dataSet_->fields_.IndexOf(this) : -1; }

// Only plain data fields of an open data set qualify; calculated and lookup fields do not. This
// says nothing about the edit state, which SetFieldValue checks.
bool TField::CanModify() const {
  return !readOnly_ && fieldKind_ == fkData && dataSet_ && dataSet_->Active();
}

Variant TField::Value() const { return dataSet_ ? dataSet_->FieldValue(this) : Null(); }

void TField::SetValue(const Variant& v) {
  if (!dataSet_) DatabaseError("Field '" + DisplayName() + "' has no dataset");
  // Convert is virtual and runs before anything is stored, so a value of the wrong kind throws
  // here and leaves the buffer as it was.
  dataSet_->SetFieldValue(this, Convert(v));
}

Variant TField::Convert(const Variant& v) const { return Blank(v) ? Null() : v; }

// The As... readers never fail on a missing value: blank reads as an empty string, 0, 0.0 or
// False. Use Value to tell a Null from a real zero.
AnsiString TField::AsString() const {
  const Variant v = Value();
  return Blank(v) ? AnsiString() : v.AsAnsiString();
}

void TField::SetAsString(const AnsiString& v) { SetValue(Variant(v)); }

int TField::AsInteger() const {
  const Variant v = Value();
  return Blank(v) ? 0 : v.AsInteger();
}

double TField::AsFloat() const {
  const Variant v = Value();
  return Blank(v) ? 0.0 : v.AsDouble();
}

double TField::AsDateTime() const {
  const Variant v = Value();
  return Blank(v) ? 0.0 : v.AsDateTime();
}

bool TField::AsBoolean() const {
  const Variant v = Value();
  return !Blank(v) && v.AsBoolean();
}

// The base class gives the same text for display and for editing, so it ignores the flag.
void TField::GetText(AnsiString& Text, bool) const { Text = AsString(); }

// The text for editing: the last argument of OnGetText is false here and true in DisplayText. A
// handler replaces GetText entirely, and t starts out empty, so a handler that sets nothing shows
// a blank.
AnsiString TField::Text() const {
  AnsiString t;
  if (OnGetText) {
    OnGetText(const_cast<TField*>(this), t, false);
  } else {
    GetText(t, false);
  }
  return t;
}

AnsiString TField::DisplayText() const {
  AnsiString t;
  if (OnGetText) {
    OnGetText(const_cast<TField*>(this), t, true);
  } else {
    GetText(t, true);
  }
  return t;
}

void TField::SetText(const AnsiString& v) {
  // A handler takes the place of the assignment: unless it stores a value itself, the field keeps
  // its old one.
  if (OnSetText) {
    OnSetText(this, v);
  } else {
    SetAsString(v);
  }
}

// The cast keeps characters from 128 up from turning negative where char is signed, which would
// reject them. 8 is the backspace, which has to get through for editing.
bool TField::IsValidChar(char c) const { return static_cast<unsigned char>(c) >= 32 || c == 8; }

void TField::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == dataSet_) dataSet_ = nullptr;
}

// ---- the field classes ---------------------------------------------------------------------

#define KQ_FIELD_IMPL(Name, Parent, Type, Size)                                      \
  KQ_IMPLEMENT_CLASS(Name, [](TClassBuilder<Name>& c) { PublishField(c); })            \
  Name::Name(TComponent* AOwner) : Parent(AOwner) {                                    \
    SetDataType(Type);                                                                 \
    SetSize(Size);                                                                     \
  }                                                                                    \
  Name::~Name() = default;

// The macro's constructor runs after those of its parents, so the type and size given here are the
// ones that stay. A string field starts with size 20.
KQ_FIELD_IMPL(TStringField, TField, ftString, 20)
Variant TStringField::Convert(const Variant& v) const { return Blank(v) ? Null() : Variant(v.AsAnsiString()); }

// Written out rather than made by the macro, because it sets the alignment its numeric descendants
// inherit and leaves the data type to them.
KQ_IMPLEMENT_CLASS(TNumericField, [](TClassBuilder<TNumericField>& c) { PublishField(c); })
TNumericField::TNumericField(TComponent* AOwner) : TField(AOwner) { SetAlignment(taRightJustify); }
TNumericField::~TNumericField() = default;
// Looks at one character at a time, so "1-e" passes here; whether the whole text is a number is
// decided in Convert. The decimal separator follows the process's format settings.
bool TNumericField::IsValidChar(char c) const {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'e' || c == 'E' ||
         c == processFormatSettings().DecimalSeparator() || c == 8;
}

namespace {
// Text goes through StrToInt, so it must be a whole number as written; other types use the
// variant's own conversion. "12" becomes the integer 12, and blank stays Null instead of becoming
// 0.
Variant AsIntegerValue(const Variant& v) {
  if (Blank(v)) return Null();
  if (v.Type() == varString || v.Type() == varOleStr) return Variant(StrToInt(v.AsAnsiString()));
  return Variant(v.AsInteger());
}
Variant AsFloatValue(const Variant& v) {
  if (Blank(v)) return Null();
  if (v.Type() == varString || v.Type() == varOleStr) return Variant(StrToFloat(v.AsAnsiString()));
  return Variant(v.AsDouble());
}
} // namespace

KQ_FIELD_IMPL(TIntegerField, TNumericField, ftInteger, 0)
Variant TIntegerField::Convert(const Variant& v) const { return AsIntegerValue(v); }
// The parent constructor has set ftInteger by the time this one sets ftSmallint; the same
// overriding happens in the word and auto-increment fields.
KQ_FIELD_IMPL(TSmallintField, TIntegerField, ftSmallint, 0)
Variant TSmallintField::Convert(const Variant& v) const { return AsIntegerValue(v); }
KQ_FIELD_IMPL(TWordField, TIntegerField, ftWord, 0)
Variant TWordField::Convert(const Variant& v) const { return AsIntegerValue(v); }
KQ_FIELD_IMPL(TAutoIncField, TIntegerField, ftAutoInc, 0)
Variant TAutoIncField::Convert(const Variant& v) const { return AsIntegerValue(v); }

// Has its own conversion because AsIntegerValue would pass the value through an int, too narrow
// for 64 bits.
KQ_FIELD_IMPL(TLargeintField, TNumericField, ftLargeint, 0)
Variant TLargeintField::Convert(const Variant& v) const {
  if (Blank(v)) return Null();
  if (v.Type() == varString || v.Type() == varOleStr) {
    long long n = 0;
    if (!TryStrToInt64(v.AsAnsiString(), n)) throw EConvertError("'" + v.AsAnsiString() + "' is not a valid integer value");
    return Variant(n);
  }
  return Variant(v.AsInt64());
}

KQ_FIELD_IMPL(TFloatField, TNumericField, ftFloat, 0)
Variant TFloatField::Convert(const Variant& v) const { return AsFloatValue(v); }
KQ_FIELD_IMPL(TCurrencyField, TFloatField, ftCurrency, 0)
Variant TCurrencyField::Convert(const Variant& v) const { return AsFloatValue(v); }
KQ_FIELD_IMPL(TBCDField, TNumericField, ftBCD, 4)
Variant TBCDField::Convert(const Variant& v) const {
  const Variant f = AsFloatValue(v);
  // A Null is handed on before the currency conversion, which would otherwise be asked for the
  // double of a missing value.
  return f.IsNull() ? f : VarFromCurrency(f.AsDouble());
}

KQ_FIELD_IMPL(TBooleanField, TField, ftBoolean, 0)
Variant TBooleanField::Convert(const Variant& v) const { return Blank(v) ? Null() : Variant(v.AsBoolean()); }

KQ_IMPLEMENT_CLASS(TDateTimeField, [](TClassBuilder<TDateTimeField>& c) { PublishField(c); })
TDateTimeField::TDateTimeField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftDateTime); }
TDateTimeField::~TDateTimeField() = default;
Variant TDateTimeField::Convert(const Variant& v) const { return Blank(v) ? Null() : VarFromDateTime(v.AsDateTime()); }
// Shared by the date and time fields: DataType picks the format, so TDateField shows no time and
// TTimeField no date although all three store a date-time variant.
void TDateTimeField::GetText(AnsiString& Text, bool) const {
  const Variant v = Value();
  if (Blank(v)) {
    Text.clear();
    return;
  }
  const double d = v.AsDateTime();
  switch (DataType()) {
    case ftDate: Text = DateToStr(d); break;
    case ftTime: Text = TimeToStr(d); break;
    default: Text = DateTimeToStr(d); break;
  }
}

// The parent constructor sets ftDateTime first; the macro then replaces it with ftDate, which is
// what GetText switches on.
KQ_FIELD_IMPL(TDateField, TDateTimeField, ftDate, 0)
Variant TDateField::Convert(const Variant& v) const { return TDateTimeField::Convert(v); }
KQ_FIELD_IMPL(TTimeField, TDateTimeField, ftTime, 0)
Variant TTimeField::Convert(const Variant& v) const { return TDateTimeField::Convert(v); }

namespace {
// Binary, memo and graphic data all travel as a byte string in the variant.
Variant AsBytes(const Variant& v) { return Blank(v) ? Null() : Variant(v.AsAnsiString()); }
// Marked noreturn, so the Convert methods that end in it need no return statement.
[[noreturn]] void NoValue(const TField& f) {
  DatabaseError("Cannot access field '" + f.DisplayName() + "' as a value");
}
} // namespace

KQ_FIELD_IMPL(TBinaryField, TField, ftBytes, 16)
Variant TBinaryField::Convert(const Variant& v) const { return AsBytes(v); }
KQ_FIELD_IMPL(TBytesField, TBinaryField, ftBytes, 16)
Variant TBytesField::Convert(const Variant& v) const { return AsBytes(v); }
KQ_FIELD_IMPL(TVarBytesField, TBytesField, ftVarBytes, 16)
Variant TVarBytesField::Convert(const Variant& v) const { return AsBytes(v); }
KQ_FIELD_IMPL(TBlobField, TField, ftBlob, 0)
Variant TBlobField::Convert(const Variant& v) const { return AsBytes(v); }
KQ_FIELD_IMPL(TMemoField, TBlobField, ftMemo, 0)
Variant TMemoField::Convert(const Variant& v) const { return AsBytes(v); }
KQ_FIELD_IMPL(TGraphicField, TBlobField, ftGraphic, 0)
Variant TGraphicField::Convert(const Variant& v) const { return AsBytes(v); }

// Structured fields and the aggregate field refuse every assignment, a Null included: SetValue
// calls Convert first and it always throws.
KQ_FIELD_IMPL(TObjectField, TField, ftADT, 0)
Variant TObjectField::Convert(const Variant&) const { NoValue(*this); }
KQ_FIELD_IMPL(TADTField, TObjectField, ftADT, 0)
Variant TADTField::Convert(const Variant&) const { NoValue(*this); }
KQ_FIELD_IMPL(TArrayField, TObjectField, ftArray, 10)
Variant TArrayField::Convert(const Variant&) const { NoValue(*this); }
KQ_FIELD_IMPL(TDataSetField, TObjectField, ftDataSet, 0)
Variant TDataSetField::Convert(const Variant&) const { NoValue(*this); }
KQ_FIELD_IMPL(TReferenceField, TDataSetField, ftReference, 0)
Variant TReferenceField::Convert(const Variant&) const { NoValue(*this); }
KQ_FIELD_IMPL(TAggregateField, TField, ftUnknown, 0)
Variant TAggregateField::Convert(const Variant&) const { NoValue(*this); }

#undef KQ_FIELD_IMPL

// A hand-kept list: a new field class has to be added here as well. Intermediate classes such as
// TNumericField and TObjectField are in it, TField itself is not.
std::vector<TClass> DatabaseFieldClasses() {
  return {TADTField::StaticClass(),      TAggregateField::StaticClass(), TArrayField::StaticClass(),
          TAutoIncField::StaticClass(),  TBCDField::StaticClass(),       TBinaryField::StaticClass(),
          TBlobField::StaticClass(),     TBooleanField::StaticClass(),   TBytesField::StaticClass(),
          TCurrencyField::StaticClass(), TDateField::StaticClass(),      TDataSetField::StaticClass(),
          TDateTimeField::StaticClass(), TFloatField::StaticClass(),     TGraphicField::StaticClass(),
          TIntegerField::StaticClass(),  TLargeintField::StaticClass(),  TMemoField::StaticClass(),
          TNumericField::StaticClass(),  TObjectField::StaticClass(),    TReferenceField::StaticClass(),
          TSmallintField::StaticClass(), TStringField::StaticClass(),    TTimeField::StaticClass(),
          TVarBytesField::StaticClass(), TWordField::StaticClass()};
}

// ---- TFields -----------------------------------------------------------------------------

TField* TFields::Fields(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return list_[static_cast<size_t>(Index)];
}

// Returns the first match in list order and nullptr when there is none; TDataSet::FieldByName is
// the variant that throws.
TField* TFields::FindField(std::string_view FieldName) const {
  for (TField* f : list_)
    if (vcl_detail::SameName(f->FieldName(), FieldName)) return f;
  return nullptr;
}

int TFields::IndexOf(const TField* Field) const {
  auto it = std::find(list_.begin(), list_.end(), Field);
  return it == list_.end() ? -1 : static_cast<int>(it - list_.begin());
}

// ---- TDataSet ---------------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TDataSet)

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner) {}

TDataSet::~TDataSet() {
  // Sources are cut off directly, without events, so no handler runs against a data set that is
  // being destroyed.
  for (TDataSource* s : std::vector<TDataSource*>(sources_)) s->dataSet_ = nullptr;
  sources_.clear();
  std::vector<TField*> fields = fields_.list_;
  // The list is emptied and each back pointer cleared before a field is freed, so the field's
  // destructor does not reach back into this object. Fields not made by CreateDynamicField are
  // only disconnected; freeing them is not done here.
  fields_.list_.clear();
  for (TField* f : fields) {
    f->dataSet_ = nullptr;
    if (f->dynamic_) f->Free();
  }
}

void TDataSet::AttachField(TField* Field) {
  if (Active()) DatabaseError("Cannot perform this operation on an open dataset");
  fields_.list_.push_back(Field);
  Field->dataSet_ = this;
}

void TDataSet::DetachField(TField* Field) {
  // A data set under destruction may let go of its fields even when it is still open.
  if (Active() && !HasState(csDestroying)) DatabaseError("Cannot perform this operation on an open dataset");
  std::erase(fields_.list_, Field);
  Field->dataSet_ = nullptr;
}

bool TDataSet::HasPersistentFields() const {
  return std::any_of(fields_.list_.begin(), fields_.list_.end(), [](const TField* f) { return !f->dynamic_; });
}

// Made without an owner, so the data set itself frees the field, on closing or in its destructor;
// dynamic_ marks it for that. It enters the list directly and so skips AttachField's check for an
// open data set.
TField* TDataSet::CreateDynamicField(TClass FieldClass, const AnsiString& Name) {
  auto* f = dynamic_cast<TField*>(FieldClass->Create(nullptr));
  if (!f) DatabaseError("Not a field class: " + FieldClass->Name);
  f->fieldName_ = Name;
  f->dynamic_ = true;
  fields_.list_.push_back(f);
  f->dataSet_ = this;
  return f;
}

TField* TDataSet::FieldByName(std::string_view FieldName) const {
  TField* f = FindField(FieldName);
  if (!f) DatabaseError("Field '" + std::string(FieldName) + "' not found");
  return f;
}

void TDataSet::SetActive(bool v) {
  if (HasState(csLoading)) {
    // While the component is being loaded its fields and other properties may not be read yet, so
    // the wish to open is only remembered; Loaded carries it out.
    streamedActive_ = v;
    return;
  }
  if (v == Active()) return;
  if (v) {
    rows_.clear();
    InternalOpen();
    // Rows may come out of InternalOpen shorter than the field list. Padding them lets every field
    // index be used as a column; the added cells are empty variants, which read as Null.
    for (Row& r : rows_) r.resize(static_cast<size_t>(fields_.Count()));
    cursor_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
    modified_ = false;
    // The cursor and the flags are set before the events go out, because handlers read them. The
    // state event comes first: a link ignores deDataSetChange until it has noticed that it is
    // active.
    SetState(dsBrowse);
    DataEvent(deDataSetChange);
  } else {
    // Closing drops a pending edit instead of posting it; call Post first to keep it.
    if (state_ == dsEdit || state_ == dsInsert) Cancel();
    InternalClose();
    rows_.clear();
    cursor_ = -1;
    bof_ = eof_ = true;
    // The fields the data set made go with the data.
    std::vector<TField*> keep;
    for (TField* f : fields_.list_) {
      if (f->dynamic_) {
        // Clearing the back pointer stops the field's destructor from erasing itself from the list
        // this loop is walking.
        f->dataSet_ = nullptr;
        f->Free();
      } else {
        keep.push_back(f);
      }
    }
    fields_.list_ = keep;
    SetState(dsInactive);
    DataEvent(deDataSetChange);
  }
}

void TDataSet::Loaded() {
  // Has to run before SetActive: with csLoading still set, SetActive would merely store the flag
  // again.
  TComponent::Loaded();
  if (streamedActive_) {
    streamedActive_ = false;
    SetActive(true);
  }
}

void TDataSet::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (auto* f = dynamic_cast<TField*>(AComponent); f && f->dataSet_ == this) {
    std::erase(fields_.list_, f);
    f->dataSet_ = nullptr;
  }
}

// Assigning the state it already has sends nothing, so deUpdateState stands for a real change.
void TDataSet::SetState(TDataSetState s) {
  if (state_ == s) return;
  state_ = s;
  DataEvent(deUpdateState);
}

void TDataSet::DataEvent(TDataEvent Event, TField* Field) {
  // Held-back events are not queued, only noted; EnableControls makes up for them with one general
  // refresh.
  if (disableCount_ > 0) {
    eventWhileDisabled_ = true;
    return;
  }
  // Walks a copy, because a handler may connect or disconnect a source and change sources_ during
  // the loop.
  for (TDataSource* s : std::vector<TDataSource*>(sources_)) s->DataEvent(Event, Field);
}

void TDataSet::DisableControls() { ++disableCount_; }

// Calls nest: after two DisableControls only the second EnableControls sends anything, and then
// only if an event was held back. An extra call is ignored. The state goes first so that links
// know whether they are active before they are told to reload.
void TDataSet::EnableControls() {
  if (disableCount_ == 0) return;
  if (--disableCount_ == 0 && eventWhileDisabled_) {
    eventWhileDisabled_ = false;
    DataEvent(deUpdateState);
    DataEvent(deDataSetChange);
  }
}

Variant TDataSet::FieldValue(const TField* Field) const {
  const int i = fields_.IndexOf(Field);
  if (i < 0 || state_ == dsInactive) return Null();
  // During an edit the buffer is what counts, so controls and handlers see values not yet posted;
  // the stored row stays unchanged until Post.
  if (state_ == dsEdit || state_ == dsInsert) {
    return static_cast<size_t>(i) < buffer_.size() ? buffer_[static_cast<size_t>(i)] : Null();
  }
  if (cursor_ < 0 || cursor_ >= RecordCount()) return Null();
  const Row& r = rows_[static_cast<size_t>(cursor_)];
  if (static_cast<size_t>(i) >= r.size() || Blank(r[static_cast<size_t>(i)])) return Null();
  return r[static_cast<size_t>(i)];
}

void TDataSet::SetFieldValue(TField* Field, const Variant& Value) {
  if (state_ != dsEdit && state_ != dsInsert) DatabaseError("Dataset not in edit or insert mode");
  if (Field->ReadOnly()) DatabaseError("Field '" + Field->DisplayName() + "' cannot be modified");
  const int i = fields_.IndexOf(Field);
  if (i < 0) return;
  // The value is in the buffer before OnChange runs, so the handler reads the new one; controls
  // hear of it after the handler. Storing an equal value also sets modified_, and with it the
  // later Post.
  buffer_[static_cast<size_t>(i)] = Value;
  modified_ = true;
  Field->OnChange(Field);
  DataEvent(deFieldChange, Field);
}

void TDataSet::MoveCursorTo(int Index) {
  const int old = cursor_;
  cursor_ = Index;
  bof_ = eof_ = false;
  Scrolled(old);
}

// A move that ends on the same row sends no event, even when it changed Bof or Eof.
void TDataSet::Scrolled(int oldCursor) {
  if (oldCursor != cursor_) DataEvent(deDataSetScroll);
}

void TDataSet::First() {
  if (!Active()) DatabaseError("Cannot perform this operation on a closed dataset");
  CheckBrowseMode();
  // Read after CheckBrowseMode, since posting a pending record can itself move the cursor and has
  // already been announced.
  const int old = cursor_;
  cursor_ = rows_.empty() ? -1 : 0;
  bof_ = true;
  eof_ = rows_.empty();
  Scrolled(old);
}

void TDataSet::Last() {
  if (!Active()) DatabaseError("Cannot perform this operation on a closed dataset");
  CheckBrowseMode();
  const int old = cursor_;
  cursor_ = RecordCount() - 1;
  eof_ = true;
  bof_ = rows_.empty();
  Scrolled(old);
}

// Moves as far as the rows allow and returns the distance really covered. With 5 rows and the
// cursor at index 3, MoveBy(4) lands on index 4, returns 1 and sets Eof. MoveBy(1) from there
// reaches the last row exactly and leaves Eof false; only the next attempt past it sets the flag,
// which is what ends a loop of Next until Eof.
int TDataSet::MoveBy(int Distance) {
  if (!Active()) DatabaseError("Cannot perform this operation on a closed dataset");
  CheckBrowseMode();
  if (rows_.empty() || Distance == 0) {
    if (rows_.empty()) bof_ = eof_ = true;
    return 0;
  }
  const int old = cursor_;
  const int target = std::clamp(cursor_ + Distance, 0, RecordCount() - 1);
  const int moved = target - cursor_;
  cursor_ = target;
  eof_ = Distance > 0 && moved < Distance;
  bof_ = Distance < 0 && moved > Distance;
  Scrolled(old);
  return moved;
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

// Counts from 1, while cursor_ counts from 0. A record being inserted has no place yet, so it
// gives -1, as does an empty or closed data set.
int TDataSet::RecNo() const {
  if (state_ == dsInactive || cursor_ < 0 || state_ == dsInsert) return -1;
  return cursor_ + 1;
}

void TDataSet::SetRecNo(int v) {
  if (!Active() || rows_.empty()) return;
  CheckBrowseMode();
  const int old = cursor_;
  // Out-of-range numbers go to the nearest row: with 5 rows, 0 selects the first and 9 the last.
  cursor_ = std::clamp(v - 1, 0, RecordCount() - 1);
  bof_ = eof_ = false;
  Scrolled(old);
}

void TDataSet::Edit() {
  if (state_ == dsEdit || state_ == dsInsert) return;
  if (!Active()) DatabaseError("Cannot perform this operation on a closed dataset");
  // There is no row to copy into the buffer, so editing an empty data set starts an insert.
  if (rows_.empty()) {
    Insert();
    return;
  }
  buffer_ = rows_[static_cast<size_t>(cursor_)];
  buffer_.resize(static_cast<size_t>(fields_.Count()));
  modified_ = false;
  SetState(dsEdit);
  DataEvent(deRecordChange);
}

void TDataSet::Append() { StartInsert(true); }

void TDataSet::Insert() { StartInsert(false); }

void TDataSet::StartInsert(bool append) {
  if (!Active()) DatabaseError("Cannot perform this operation on a closed dataset");
  CheckBrowseMode();
  // The new record exists only in the buffer; rows_ and cursor_ stay as they are, so Cancel
  // returns to the row that was current before.
  buffer_.assign(static_cast<size_t>(fields_.Count()), Null());
  modified_ = false;
  insertAppend_ = append;
  SetState(dsInsert);
  DataEvent(deDataSetChange);
}

void TDataSet::Post() {
  if (state_ != dsEdit && state_ != dsInsert) DatabaseError("Dataset not in edit or insert mode");
  // Asks the controls to write what the user has typed into the buffer; it must come before the
  // check for required fields, which would otherwise test old values. If that check throws, the
  // buffer and the edit state remain and the user can go on.
  DataEvent(deUpdateRecord);
  for (TField* f : fields_.list_) {
    const int i = fields_.IndexOf(f);
    if (f->Required() && Blank(buffer_[static_cast<size_t>(i)]))
      DatabaseError("Field '" + f->DisplayName() + "' must have a value");
  }
  int at = cursor_;
  if (state_ == dsEdit) {
    rows_[static_cast<size_t>(cursor_)] = buffer_;
  } else {
    // Insert puts the record before the current row, Append after the last. With 5 rows and the
    // cursor at index 2 the new row gets index 2 or 5; without a current row both use the end.
    at = (insertAppend_ || cursor_ < 0) ? RecordCount() : cursor_;
    rows_.insert(rows_.begin() + at, buffer_);
  }
  // RecordPosted has the last word on the position: the cursor follows the index it returns, not
  // necessarily the one used here.
  cursor_ = RecordPosted(at);
  buffer_.clear();
  modified_ = false;
  bof_ = eof_ = false;
  SetState(dsBrowse);
  DataEvent(deDataSetChange);
}

void TDataSet::Cancel() {
  if (state_ != dsEdit && state_ != dsInsert) return;
  buffer_.clear();
  modified_ = false;
  SetState(dsBrowse);
  DataEvent(deDataSetChange);
}

void TDataSet::CheckBrowseMode() {
  if (!Active()) DatabaseError("Cannot perform this operation on a closed dataset");
  if (state_ == dsEdit || state_ == dsInsert) {
    // Typed text may still sit in a control, so it is collected before modified_ is read; storing
    // it sets the flag. An insert or edit without any change is then cancelled, so no blank record
    // is added.
    DataEvent(deUpdateRecord);
    if (modified_) {
      Post();
    } else {
      Cancel();
    }
  }
}

// Deleting while inserting only abandons the new record. Otherwise the cursor keeps its index and
// so shows the row that followed; after the last row is removed it steps back to the new last one,
// or to -1 when none is left.
void TDataSet::Delete() {
  if (!Active()) DatabaseError("Cannot perform this operation on a closed dataset");
  if (state_ == dsInsert) {
    Cancel();
    return;
  }
  if (rows_.empty()) DatabaseError("Cannot perform this operation on an empty dataset");
  if (state_ == dsEdit) Cancel();
  rows_.erase(rows_.begin() + cursor_);
  if (cursor_ >= RecordCount()) cursor_ = RecordCount() - 1;
  eof_ = rows_.empty();
  bof_ = rows_.empty();
  DataEvent(deDataSetChange);
}

// Searches from the first row, whatever the cursor's position, and moves only on a match; a failed
// search leaves the cursor where it was. An unknown field name throws through FieldByName.
bool TDataSet::Locate(std::string_view KeyFields, const Variant& KeyValues, TLocateOptions Options) {
  CheckBrowseMode();
  const std::vector<std::string> names = SplitNames(KeyFields);
  if (names.empty()) return false;
  std::vector<int> columns;
  std::vector<Variant> keys;
  for (size_t k = 0; k < names.size(); ++k) {
    TField* f = FieldByName(names[k]);
    columns.push_back(f->Index());
    Variant key = KeyValues;
    // With an array, key k belongs to field name k, counted from the array's own lower bound. A
    // single value is compared with every named field.
    if (KeyValues.IsArray()) key = KeyValues.GetElement({VarArrayLowBound(KeyValues, 1) + static_cast<int>(k)});
    keys.push_back(key);
  }
  const bool caseless = Options.Contains(loCaseInsensitive);
  const bool partial = Options.Contains(loPartialKey);
  for (int r = 0; r < RecordCount(); ++r) {
    bool all = true;
    for (size_t k = 0; k < columns.size() && all; ++k) {
      TField* f = fields_.Fields(columns[k]);
      const Variant& have = rows_[static_cast<size_t>(r)][static_cast<size_t>(columns[k])];
      const Variant& want = keys[k];
      // A blank key finds only blank cells, and a blank cell matches no other key. Deciding this
      // first also keeps blanks out of the conversions below.
      if (Blank(want) || Blank(have)) {
        all = Blank(want) && Blank(have);
        continue;
      }
      if (dynamic_cast<TStringField*>(f) || dynamic_cast<TBlobField*>(f)) {
        AnsiString a = have.AsAnsiString();
        AnsiString b = want.AsAnsiString();
        // Cuts the stored text to the key's length: the key "Smi" finds "Smith", but "Smithson"
        // does not find "Smith", because a shorter cell is left uncut.
        if (partial && a.size() > b.size()) a.resize(b.size());
        all = caseless ? SameText(a, b) : a == b;
      } else {
        // The key is brought to the field's own type first, so the text "12" finds the integer 12.
        // Text that cannot be converted throws instead of just not matching.
        all = have == f->Convert(want);
      }
    }
    if (all) {
      MoveCursorTo(r);
      return true;
    }
  }
  return false;
}

// ---- TDataSource -------------------------------------------------------------------------

KQ_IMPLEMENT_CLASS(TDataSource, [](TClassBuilder<TDataSource>& c) {
  c.Property("AutoEdit", &TDataSource::AutoEdit, &TDataSource::SetAutoEdit);
  c.Property("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet);
  c.Property("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled);
  c.Property("OnDataChange", &TDataSource::OnDataChange);
  c.Property("OnStateChange", &TDataSource::OnStateChange);
  c.Property("OnUpdateData", &TDataSource::OnUpdateData);
})

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource() {
  // Goes first, while the links are still connected, so that they are told the data is gone.
  // Clearing their pointers afterwards keeps a link that outlives this source from using its list.
  SetDataSet(nullptr);
  for (TDataLink* l : std::vector<TDataLink*>(links_)) l->dataSource_ = nullptr;
}

void TDataSource::SetDataSet(TDataSet* v) {
  if (v == dataSet_) return;
  if (dataSet_) {
    std::erase(dataSet_->sources_, this);
    dataSet_->RemoveFreeNotification(this);
  }
  dataSet_ = v;
  if (v) {
    v->sources_.push_back(this);
    v->FreeNotification(this);
  }
  // Brought up to date here because the links are notified directly below; OnStateChange and
  // OnDataChange do not fire for a change of data set. All links learn the new state before any of
  // them reloads.
  lastState_ = State();
  for (TDataLink* l : std::vector<TDataLink*>(links_)) l->DataEvent(deUpdateState, nullptr);
  for (TDataLink* l : std::vector<TDataLink*>(links_)) l->DataEvent(deDataSetChange, nullptr);
}

void TDataSource::SetEnabled(bool v) {
  if (enabled_ == v) return;
  enabled_ = v;
  for (TDataLink* l : std::vector<TDataLink*>(links_)) l->DataEvent(deUpdateState, nullptr);
}

// A disabled source looks closed to its links, which is how SetEnabled blanks and refills the
// controls.
TDataSetState TDataSource::State() const { return dataSet_ && enabled_ ? dataSet_->State() : dsInactive; }

void TDataSource::Edit() {
  // Does nothing without AutoEdit or outside browse state, so callers check the state afterwards,
  // as TDataLink::Edit does.
  if (autoEdit_ && dataSet_ && State() == dsBrowse) dataSet_->Edit();
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == dataSet_) {
    dataSet_ = nullptr;
    for (TDataLink* l : std::vector<TDataLink*>(links_)) l->DataEvent(deUpdateState, nullptr);
  }
}

void TDataSource::DataEvent(TDataEvent Event, TField* Field) {
  if (!enabled_) return;
  if (Event == deUpdateState) {
    // The data set's state can change without this source's visible state changing; such repeats
    // stop here and reach neither the links nor OnStateChange.
    if (State() == lastState_) return;
    lastState_ = State();
  }
  // Links come before the source's own events, so an OnUpdateData handler already finds the
  // controls' text in the buffer and can adjust it.
  for (TDataLink* l : std::vector<TDataLink*>(links_)) l->DataEvent(Event, Field);
  switch (Event) {
    case deFieldChange:
    case deRecordChange: OnDataChange(this, Field); break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: OnDataChange(this, nullptr); break;
    case deUpdateState: OnStateChange(this); break;
    case deUpdateRecord: OnUpdateData(this); break;
  }
}

// ---- TDataLink ---------------------------------------------------------------------------

TDataLink::TDataLink() = default;
// By now any derived part is gone, so the notifications this causes end in TDataLink's own
// ActiveChanged and EditingChanged, not in an override.
TDataLink::~TDataLink() { SetDataSource(nullptr); }

void TDataLink::SetDataSource(TDataSource* v) {
  if (v == dataSource_) return;
  if (dataSource_) std::erase(dataSource_->links_, this);
  dataSource_ = v;
  if (v) v->links_.push_back(this);
  DataEvent(deUpdateState, nullptr);
  // Going from one open data set to another leaves active_ true, so ActiveChanged is not called;
  // this event makes the link reload all the same.
  if (active_) DataEvent(deDataSetChange, nullptr);
}

TDataSet* TDataLink::DataSet() const { return dataSource_ ? dataSource_->DataSet() : nullptr; }

bool TDataLink::Active() const { return dataSource_ && dataSource_->State() != dsInactive; }

bool TDataLink::Editing() const {
  return dataSource_ && (dataSource_->State() == dsEdit || dataSource_->State() == dsInsert);
}

bool TDataLink::Edit() {
  if (!readOnly_ && dataSource_) dataSource_->Edit();
  // The result tells whether editing really began: false for a read-only link, a missing source or
  // one without AutoEdit that is not being edited already.
  return Editing();
}

void TDataLink::UpdateRecord() { UpdateData(); }

void TDataLink::DataEvent(TDataEvent Event, TField* Field) {
  // Handled before the active_ test, since an inactive link learns only through this event that it
  // has become active. Comparing with the remembered flags turns repeated state events into one
  // call for each actual change.
  if (Event == deUpdateState) {
    const bool active = Active();
    if (active != active_) {
      active_ = active;
      ActiveChanged();
    }
    const bool editing = Editing();
    if (editing != editing_) {
      editing_ = editing;
      EditingChanged();
    }
    return;
  }
  if (!active_) return;
  switch (Event) {
    case deFieldChange:
    case deRecordChange: RecordChanged(Field); break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: DataSetChanged(); break;
    case deUpdateRecord: UpdateRecord(); break;
    default: break;
  }
}

// ---- TFieldDataLink ---------------------------------------------------------------------

void TFieldDataLink::SetFieldName(const AnsiString& v) {
  if (fieldName_ == v) return;
  fieldName_ = v;
  UpdateField();
}

void TFieldDataLink::UpdateField() {
  TDataSet* ds = DataSet();
  // An inactive link or an unknown name gives no field, and OnDataChange still runs so that the
  // control can clear itself.
  field_ = (Active() && ds && !fieldName_.empty()) ? ds->FindField(fieldName_) : nullptr;
  if (OnDataChange) OnDataChange();
  // Comes after the handler: filling the control may mark the link as modified, and that must not
  // count as user input.
  modified_ = false;
}

bool TFieldDataLink::CanModify() const { return !ReadOnly() && field_ && field_->CanModify(); }

void TFieldDataLink::Reset() { RecordChanged(nullptr); }

void TFieldDataLink::ActiveChanged() {
  UpdateField();
  if (OnActiveChange) OnActiveChange();
}

void TFieldDataLink::DataSetChanged() {
  // The field may not have been found when the link became active, so the lookup is tried again.
  // UpdateField already calls OnDataChange, hence the early return.
  if (!field_ && Active()) {
    UpdateField();
    return;
  }
  RecordChanged(nullptr);
}

void TFieldDataLink::RecordChanged(TField* Field) {
  // No field means that the whole record changed; otherwise only news about this link's own field
  // matters.
  if (!Field || Field == field_) {
    if (OnDataChange) OnDataChange();
    modified_ = false;
  }
}

void TFieldDataLink::EditingChanged() {
  if (OnEditingChange) OnEditingChange();
}

void TFieldDataLink::UpdateData() {
  // Only text changed by the user is written, so the update request sent before each Post leaves
  // untouched fields alone. If the handler throws, modified_ stays set and the text is still
  // pending.
  if (!modified_) return;
  if (field_ && OnUpdateData) OnUpdateData();
  modified_ = false;
}

} // namespace kq
