#pragma once
// Data sets, fields, data sources and data links: the in-memory model the
// client data set fills and data-aware controls show.
//
// A data set holds rows of values, one per field, and a cursor. Reading a
// field reads the current row (in edit or insert state, the record being
// edited); writing needs edit or insert state. Moving the cursor first
// posts a modified record (cancels an unmodified one). Data sources tell
// their controls and OnDataChange about scrolls and changes, unless the
// data set's controls are disabled; enabling them again tells one change.
//
// Fields: the data set's own fields, made when it opens, or persistent
// fields (components that name the data set in DataSet), which stay.
// OnGetText and OnSetText replace the field's text in both directions.
#include <functional>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/base/Api.h"
#include "platform/base/Variant.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/StdCtrls.h"

namespace kq {

class TDataSet;
class TDataSource;
class TDataLink;

KQ_EXCEPTION_CLASS(EDatabaseError, Exception)

enum TFieldType {
  ftUnknown,
  ftString,
  ftSmallint,
  ftInteger,
  ftWord,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftBCD,
  ftDate,
  ftTime,
  ftDateTime,
  ftBytes,
  ftVarBytes,
  ftAutoInc,
  ftBlob,
  ftMemo,
  ftGraphic,
  ftFmtMemo,
  ftParadoxOle,
  ftDBaseOle,
  ftTypedBinary,
  ftCursor,
  ftFixedChar,
  ftWideString,
  ftLargeint,
  ftADT,
  ftArray,
  ftReference,
  ftDataSet
};
KQ_DECLARE_ENUM_TYPE(KQ_API, TFieldType)

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };
KQ_DECLARE_ENUM_TYPE(KQ_API, TDataSetState)

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };
KQ_DECLARE_ENUM_TYPE(KQ_API, TFieldKind)

enum TLocateOption { loCaseInsensitive, loPartialKey };
using TLocateOptions = TSet<TLocateOption>;
KQ_DECLARE_ENUM_TYPE(KQ_API, TLocateOption)
KQ_DECLARE_SET_TYPE(KQ_API, TLocateOptions)

enum TDataEvent {
  deFieldChange,
  deRecordChange,
  deDataSetChange,
  deDataSetScroll,
  deLayoutChange,
  deUpdateRecord,
  deUpdateState
};

class TField;
KQ_EVENT_TYPE(TFieldGetTextEvent, TField*, AnsiString&, bool)
KQ_EVENT_TYPE(TFieldSetTextEvent, TField*, const AnsiString&)
KQ_EVENT_TYPE(TFieldNotifyEvent, TField*)
KQ_EVENT_TYPE(TDataChangeEvent, TObject*, TField*)

class KQ_API TField : public TComponent {
  KQ_CLASS(TField, TComponent)
public:
  explicit TField(TComponent* AOwner);
  ~TField() override;

  const AnsiString& FieldName() const { return fieldName_; }
  void SetFieldName(const AnsiString& v);
  // The field's name when none is set.
  AnsiString DisplayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
  void SetDisplayLabel(const AnsiString& v) { displayLabel_ = v; }
  AnsiString DisplayName() const { return DisplayLabel(); }
  int DisplayWidth() const { return displayWidth_ > 0 ? displayWidth_ : size_ > 0 ? size_ : 10; }
  void SetDisplayWidth(int v) { displayWidth_ = v; }
  TDataSet* DataSet() const { return dataSet_; }
  // Joins the data set's fields (at their end); nullptr leaves them.
  void SetDataSet(TDataSet* v);
  // The position among the data set's fields.
  int Index() const;
  int FieldNo() const { return Index() + 1; }
  TFieldType DataType() const { return dataType_; }
  int Size() const { return size_; }
  void SetSize(int v) { size_ = v; }
  TFieldKind FieldKind() const { return fieldKind_; }
  void SetFieldKind(TFieldKind v) { fieldKind_ = v; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  bool Required() const { return required_; }
  void SetRequired(bool v) { required_ = v; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  const AnsiString& EditMask() const { return editMask_; }
  void SetEditMask(const AnsiString& v) { editMask_ = v; }
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v) { alignment_ = v; }
  bool CanModify() const;

  // The value of the current record (Null for none).
  Variant Value() const;
  // In edit or insert state; converted to the field's kind (EConvertError
  // for a text that is no number of it).
  void SetValue(const Variant& v);
  bool IsNull() const { return Value().IsNull(); }
  void Clear() { SetValue(Null()); }
  virtual AnsiString AsString() const;
  virtual void SetAsString(const AnsiString& v);
  int AsInteger() const;
  void SetAsInteger(int v) { SetValue(Variant(v)); }
  double AsFloat() const;
  void SetAsFloat(double v) { SetValue(Variant(v)); }
  double AsDateTime() const;
  void SetAsDateTime(double v) { SetValue(VarFromDateTime(v)); }
  bool AsBoolean() const;
  void SetAsBoolean(bool v) { SetValue(Variant(v)); }
  Variant AsVariant() const { return Value(); }
  void SetAsVariant(const Variant& v) { SetValue(v); }

  // The text for editing and for display: OnGetText when assigned (it
  // starts from ""), else the value as text.
  AnsiString Text() const;
  AnsiString DisplayText() const;
  // OnSetText when assigned, else AsString.
  void SetText(const AnsiString& v);
  // May the user type c into a control showing the field?
  virtual bool IsValidChar(char c) const;

  void Notification(TComponent* AComponent, TOperation Operation) override;

  TFieldGetTextEvent OnGetText;
  TFieldSetTextEvent OnSetText;
  TFieldNotifyEvent OnChange;

protected:
  // The kind and default size of the class (set by each field class).
  void SetDataType(TFieldType t) { dataType_ = t; }
  // v as the field keeps it; Null and Empty stay Null.
  virtual Variant Convert(const Variant& v) const;
  virtual void GetText(AnsiString& Text, bool DisplayText) const;

private:
  friend class TDataSet;
  AnsiString fieldName_;
  AnsiString displayLabel_;
  int displayWidth_ = 0;
  TDataSet* dataSet_ = nullptr;
  TFieldType dataType_ = ftUnknown;
  int size_ = 0;
  TFieldKind fieldKind_ = fkData;
  bool readOnly_ = false;
  bool required_ = false;
  bool visible_ = true;
  AnsiString editMask_;
  TAlignment alignment_ = taLeftJustify;
  bool dynamic_ = false;
};

#define KQ_FIELD_CLASS(Name, Parent)       \
  class KQ_API Name : public Parent {      \
    KQ_CLASS(Name, Parent)                 \
  public:                                  \
    explicit Name(TComponent* AOwner);     \
    ~Name() override;                      \
                                           \
  protected:                               \
    Variant Convert(const Variant& v) const override; \
  };

// Texts (bytes).
KQ_FIELD_CLASS(TStringField, TField)
// Numbers: the common base.
class KQ_API TNumericField : public TField {
  KQ_CLASS(TNumericField, TField)
public:
  explicit TNumericField(TComponent* AOwner);
  ~TNumericField() override;
  bool IsValidChar(char c) const override;
};
KQ_FIELD_CLASS(TIntegerField, TNumericField)
KQ_FIELD_CLASS(TSmallintField, TIntegerField)
KQ_FIELD_CLASS(TWordField, TIntegerField)
KQ_FIELD_CLASS(TAutoIncField, TIntegerField)
KQ_FIELD_CLASS(TLargeintField, TNumericField)
KQ_FIELD_CLASS(TFloatField, TNumericField)
KQ_FIELD_CLASS(TCurrencyField, TFloatField)
KQ_FIELD_CLASS(TBCDField, TNumericField)
// True and False.
KQ_FIELD_CLASS(TBooleanField, TField)
// Dates and times: text as DateTimeToStr, DateToStr and TimeToStr write it.
class KQ_API TDateTimeField : public TField {
  KQ_CLASS(TDateTimeField, TField)
public:
  explicit TDateTimeField(TComponent* AOwner);
  ~TDateTimeField() override;

protected:
  Variant Convert(const Variant& v) const override;
  void GetText(AnsiString& Text, bool DisplayText) const override;
};
KQ_FIELD_CLASS(TDateField, TDateTimeField)
KQ_FIELD_CLASS(TTimeField, TDateTimeField)
// Bytes and blobs: the bytes as they are.
KQ_FIELD_CLASS(TBinaryField, TField)
KQ_FIELD_CLASS(TBytesField, TBinaryField)
KQ_FIELD_CLASS(TVarBytesField, TBytesField)
KQ_FIELD_CLASS(TBlobField, TField)
KQ_FIELD_CLASS(TMemoField, TBlobField)
KQ_FIELD_CLASS(TGraphicField, TBlobField)
// Structured fields hold no value of their own here: reading gives Null,
// writing raises EDatabaseError.
KQ_FIELD_CLASS(TObjectField, TField)
KQ_FIELD_CLASS(TADTField, TObjectField)
KQ_FIELD_CLASS(TArrayField, TObjectField)
KQ_FIELD_CLASS(TDataSetField, TObjectField)
KQ_FIELD_CLASS(TReferenceField, TDataSetField)
// Aggregates are computed by the data set; here they stay Null.
KQ_FIELD_CLASS(TAggregateField, TField)

#undef KQ_FIELD_CLASS

// The 26 field classes form descriptions may hold, in the order the
// platform lists them.
KQ_API std::vector<TClass> DatabaseFieldClasses();

class KQ_API TFields {
public:
  int Count() const { return static_cast<int>(list_.size()); }
  // Raises EListError outside 0..Count-1.
  TField* Fields(int Index) const;
  TField* operator[](int Index) const { return Fields(Index); }
  // Case-blind; nullptr for none.
  TField* FindField(std::string_view FieldName) const;
  int IndexOf(const TField* Field) const;

private:
  friend class TDataSet;
  friend class TField;
  std::vector<TField*> list_;
};

class KQ_API TDataSet : public TComponent {
  KQ_CLASS(TDataSet, TComponent)
public:
  explicit TDataSet(TComponent* AOwner);
  ~TDataSet() override;

  bool Active() const { return state_ != dsInactive; }
  void SetActive(bool v);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TDataSetState State() const { return state_; }

  const TFields& Fields() const { return fields_; }
  int FieldCount() const { return fields_.Count(); }
  // Raises EDatabaseError "Field 'X' not found".
  TField* FieldByName(std::string_view FieldName) const;
  TField* FindField(std::string_view FieldName) const { return fields_.FindField(FieldName); }

  void First();
  void Last();
  void Next();
  void Prior();
  int MoveBy(int Distance);
  bool Eof() const { return eof_; }
  bool Bof() const { return bof_; }
  bool IsEmpty() const { return rows_.empty(); }
  int RecordCount() const { return static_cast<int>(rows_.size()); }
  // 1-based; -1 without a current record.
  int RecNo() const;
  void SetRecNo(int v);

  // Edit state for the current record (insert state on an empty set).
  void Edit();
  // Insert state for a new record, added at the end or before the current
  // one when posted.
  void Append();
  void Insert();
  void Post();
  void Cancel();
  // Removes the current record; raises EDatabaseError on an empty set.
  void Delete();
  // Posts a modified record, cancels an unmodified one.
  void CheckBrowseMode();
  bool Modified() const { return modified_; }

  // The first record (from the start) whose fields, named "A;B", hold the
  // values (one value, or an array with one per field); texts compare
  // without regard to case and by their start when the options say so.
  // The cursor moves there; false (cursor unchanged) when none matches.
  bool Locate(std::string_view KeyFields, const Variant& KeyValues, TLocateOptions Options);

  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }

  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
  // Fill rows_ and make the fields (a data set without persistent fields
  // makes its own); raise EDatabaseError when it cannot.
  virtual void InternalOpen() = 0;
  virtual void InternalClose() {}
  // After a record was written to rows_ at index (posting): the set may
  // reorder its rows; answers where the record is now.
  virtual int RecordPosted(int Index) { return Index; }
  // Tells the data sources (not while controls are disabled).
  void DataEvent(TDataEvent Event, TField* Field = nullptr);
  // A field made by the data set itself, freed when it closes.
  TField* CreateDynamicField(TClass FieldClass, const AnsiString& Name);
  bool HasPersistentFields() const;
  // Makes Index the current record (a scroll).
  void MoveCursorTo(int Index);
  // v as Field keeps it.
  static Variant ConvertValue(const TField* Field, const Variant& v) { return Field->Convert(v); }

  using Row = std::vector<Variant>;
  std::vector<Row> rows_;
  int cursor_ = -1;

private:
  friend class TField;
  friend class TDataSource;
  Variant FieldValue(const TField* Field) const;
  void SetFieldValue(TField* Field, const Variant& Value);
  void AttachField(TField* Field);
  void DetachField(TField* Field);
  void SetState(TDataSetState s);
  void Scrolled(int oldCursor);
  // A blank record to fill; append: it goes after the last one when posted.
  void StartInsert(bool append);

  TFields fields_;
  TDataSetState state_ = dsInactive;
  bool eof_ = true;
  bool bof_ = true;
  Row buffer_;
  bool modified_ = false;
  bool insertAppend_ = false;
  int disableCount_ = 0;
  bool eventWhileDisabled_ = false;
  bool streamedActive_ = false;
  std::vector<TDataSource*> sources_;
};

class KQ_API TDataSource : public TComponent {
  KQ_CLASS(TDataSource, TComponent)
public:
  explicit TDataSource(TComponent* AOwner);
  ~TDataSource() override;

  TDataSet* DataSet() const { return dataSet_; }
  void SetDataSet(TDataSet* v);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  // Typing into a data-aware control puts the data set into edit state.
  bool AutoEdit() const { return autoEdit_; }
  void SetAutoEdit(bool v) { autoEdit_ = v; }
  TDataSetState State() const;
  // Edit state when AutoEdit allows it.
  void Edit();

  void Notification(TComponent* AComponent, TOperation Operation) override;

  TDataChangeEvent OnDataChange;
  TNotifyEvent OnStateChange;
  TNotifyEvent OnUpdateData;

private:
  friend class TDataSet;
  friend class TDataLink;
  void DataEvent(TDataEvent Event, TField* Field);
  TDataSet* dataSet_ = nullptr;
  bool enabled_ = true;
  bool autoEdit_ = true;
  std::vector<TDataLink*> links_;
  TDataSetState lastState_ = dsInactive;
};

// What a data-aware control keeps of its data source.
class KQ_API TDataLink {
public:
  TDataLink();
  virtual ~TDataLink();
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;

  TDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(TDataSource* v);
  TDataSet* DataSet() const;
  bool Active() const;
  bool Editing() const;
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool v) { readOnly_ = v; }
  // Edit state through the data source; true when editing.
  bool Edit();
  // Lets the control write what it holds (UpdateData).
  void UpdateRecord();

protected:
  virtual void ActiveChanged() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void RecordChanged(TField*) {}
  virtual void EditingChanged() {}
  virtual void UpdateData() {}

private:
  friend class TDataSource;
  void DataEvent(TDataEvent Event, TField* Field);
  TDataSource* dataSource_ = nullptr;
  bool readOnly_ = false;
  bool active_ = false;
  bool editing_ = false;
};

// The link of a control that shows one field.
class KQ_API TFieldDataLink : public TDataLink {
public:
  const AnsiString& FieldName() const { return fieldName_; }
  void SetFieldName(const AnsiString& v);
  // The field of that name, while the data set is open.
  TField* Field() const { return field_; }
  bool CanModify() const;
  // The control changed what it shows.
  void Modified() { modified_ = true; }
  bool IsModified() const { return modified_; }
  // Shows the field again, forgetting the change.
  void Reset();

  std::function<void()> OnDataChange;
  std::function<void()> OnEditingChange;
  std::function<void()> OnUpdateData;
  std::function<void()> OnActiveChange;

protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void RecordChanged(TField* Field) override;
  void EditingChanged() override;
  void UpdateData() override;

private:
  void UpdateField();
  AnsiString fieldName_;
  TField* field_ = nullptr;
  bool modified_ = false;
};

} // namespace kq
