// The client data set filled from a provider of an automation object:
// fields, the cursor, the index order with FindKey, Locate, editing and
// posting, field text hooks, control notifications, persistent fields and
// the data-aware controls bound to it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/CodePage.h"
#include "platform/base/DateTime.h"
#include "platform/com/Automation.h"
#include "platform/vcl/DBClient.h"
#include "platform/vcl/DBCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/UserDriver.h"
#include "platform/vcl/wwControls.h"
#include "tests/support/Fixture.h"

namespace kq {
namespace {

// A server with one provider: a header row of field names, then the rows.
class FakeServer : public AutomationObject {
public:
  std::vector<std::string> names;
  // Each row needs a value for every name: the server reads it by column number and does not check
  // its length.
  std::vector<std::vector<Variant>> rows;
  int calls = 0;
  std::string askedFor;
  // Names and rows are read when the method is called, not here, so a test may replace them at any
  // time before it opens the data set.
  FakeServer() {
    RegisterMethod(
        "GetProviderData",
        [this](std::span<VariantArg> args) {
          ++calls;
          // Noted before the check, so a refused request can be seen as well.
          askedFor = args[0].Value().AsAnsiString();
          if (askedFor != "pvdConSave") throw Exception("Provider not found: " + askedFor);
          const int cols = static_cast<int>(names.size());
          // The bounds are pairs of lowest and highest index, both included. Row 0 holds the
          // names, so the last row is rows.size(), not one less: four records of six fields give 0
          // to 4 and 0 to 5.
          Variant data = VarArrayCreate({0, static_cast<int>(rows.size()), 0, cols - 1});
          for (int c = 0; c < cols; ++c) data.PutElement({0, c}, Variant(names[static_cast<size_t>(c)]));
          for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < cols; ++c) data.PutElement({static_cast<int>(r) + 1, c}, rows[r][static_cast<size_t>(c)]);
          return data;
        },
        1);
  }
};

class TDataLog : public TComponent {
  KQ_CLASS(TDataLog, TComponent)
public:
  using TComponent::TComponent;
  int dataChanges = 0;
  std::vector<std::string> log;
  void DataChange(TObject*, TField*) { ++dataChanges; }
  // The display form of a text in brackets; the stored form upper-cased.
  void GetText(TField* f, AnsiString& text, bool display) {
    log.push_back(std::string("get ") + (display ? "display" : "edit") + " from '" + text + "'");
    text = display ? "[" + f->AsString() + "]" : f->AsString();
  }
  // Stores through SetAsString, which bypasses this hook, so the call does not come back here.
  void SetText(TField* f, const AnsiString& text) {
    log.push_back("set " + text);
    f->SetAsString(UpperCase(text));
  }
};
KQ_IMPLEMENT_CLASS(TDataLog)

class DataSetTest : public ::testing::Test {
protected:
  void SetUp() override {
    server = std::make_shared<FakeServer>();
    server->names = {"NCONDITION", "CREATOR", "PROGRAMME", "SEQ", "AMOUNT", "DONE"};
    // Two records share "alpha" and differ in CREATOR, so an order by one field cannot tell them
    // apart. SEQ arrives as 4, 1, 3, 2, which makes any sorting visible, and the last AMOUNT is
    // null.
    server->rows = {
        {Variant("delta"), Variant("u1"), Variant("P"), Variant(4), Variant(1.5), Variant(true)},
        {Variant("alpha"), Variant("u2"), Variant("P"), Variant(1), Variant(2.25), Variant(false)},
        {Variant("charlie"), Variant("u1"), Variant("P"), Variant(3), Variant(0.5), Variant(true)},
        {Variant("alpha"), Variant("u1"), Variant("P"), Variant(2), Null(), Variant(false)},
    };
    // Owns the remote server, the data set and the log, which the fixture holds as plain pointers;
    // all are freed with it.
    owner.reset(new TComponent(nullptr));
    remote = new TCustomRemoteServer(owner.get());
    remote->SetAppServer(Variant(DispatchPtr(server)));
    ds = new TwwClientDataSet(owner.get());
    ds->SetRemoteServer(remote);
    ds->SetProviderName("pvdConSave");
    log = new TDataLog(owner.get());
  }
  // Walks the whole data set and leaves the cursor on the last record with Eof set, so a test that
  // needs another place must move afterwards.
  std::string Column(const char* field) {
    std::string out;
    for (ds->First(); !ds->Eof(); ds->Next()) out += (out.empty() ? "" : ",") + ds->FieldByName(field)->AsString();
    return out;
  }

  test::PlatformFixture fixture;
  std::shared_ptr<FakeServer> server;
  TOwned<TComponent> owner;
  TCustomRemoteServer* remote = nullptr;
  TwwClientDataSet* ds = nullptr;
  TDataLog* log = nullptr;
};

TEST_F(DataSetTest, OpeningAsksTheProviderAndMakesFieldsFromTheColumns) {
  ds->Open();
  EXPECT_EQ(server->calls, 1);
  EXPECT_EQ(server->askedFor, "pvdConSave");
  ASSERT_EQ(ds->FieldCount(), 6);
  struct Case {
    const char* name;
    TFieldType type;
    TClass cls;
  };
  // The spellings differ from the server's in case, which the lookup must ignore.
  const Case cases[] = {{"ncondition", ftString, TStringField::StaticClass()},
                        {"SEQ", ftInteger, TIntegerField::StaticClass()},
                        {"Amount", ftFloat, TFloatField::StaticClass()},
                        {"DONE", ftBoolean, TBooleanField::StaticClass()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TField* f = ds->FieldByName(c.name);
    EXPECT_EQ(f->DataType(), c.type);
    EXPECT_EQ(f->ClassType(), c.cls);
    EXPECT_EQ(f->DataSet(), ds);
  }
  EXPECT_EQ(ds->Fields().Fields(1)->FieldName(), "CREATOR");
  EXPECT_EQ(ds->FindField("nothing"), nullptr);
  // FindField answers null for an unknown name where FieldByName throws, so only the first suits a
  // test for existence.
  EXPECT_THROW(ds->FieldByName("nothing"), EDatabaseError);
  EXPECT_EQ(ds->RecordCount(), 4);
  EXPECT_TRUE(ds->Bof());
  EXPECT_FALSE(ds->Eof());
  EXPECT_EQ(Column("NCONDITION"), "delta,alpha,charlie,alpha");
  EXPECT_TRUE(ds->Eof());
  // The walk in Column ends on record 4, and stepping back from there reaches record 3, whose
  // AMOUNT is 0.5.
  EXPECT_EQ(ds->RecNo(), 4);
  ds->Prior();
  EXPECT_FALSE(ds->Eof());
  EXPECT_EQ(ds->FieldByName("AMOUNT")->AsString(), "0.5");
  ds->Next();
  EXPECT_TRUE(ds->FieldByName("AMOUNT")->IsNull());
  // A null reads as zero, so only IsNull can tell it from a stored 0.
  EXPECT_EQ(ds->FieldByName("AMOUNT")->AsFloat(), 0.0);
  EXPECT_EQ(ds->FieldByName("SEQ")->AsString(), "2");
  ds->Close();
  EXPECT_EQ(ds->FieldCount(), 0);  // its own fields go with the data
  ds->SetProviderName("other");
  // The server's refusal reaches the caller of Open, and the data set stays closed.
  EXPECT_THROW(ds->Open(), Exception);
  EXPECT_FALSE(ds->Active());
}

TEST_F(DataSetTest, TheIndexOrdersTheRecordsAndFindKeyLooksThemUp) {
  ds->SetIndexFieldNames("NCONDITION;CREATOR;PROGRAMME");
  ds->Open();
  EXPECT_EQ(Column("NCONDITION"), "alpha,alpha,charlie,delta");
  // The second index field decides between the two alphas: u1 comes before u2, the reverse of how
  // they arrived.
  EXPECT_EQ(Column("CREATOR"), "u1,u2,u1,u1");
  EXPECT_TRUE(ds->FindKey({Variant("alpha"), Variant("u2"), Variant("P")}));
  EXPECT_EQ(ds->FieldByName("SEQ")->AsInteger(), 1);
  EXPECT_FALSE(ds->FindKey({Variant("alpha"), Variant("u9"), Variant("P")}));
  EXPECT_EQ(ds->FieldByName("SEQ")->AsInteger(), 1);  // the cursor stays
  // Fewer values than index fields match on the leading fields alone. In index order charlie comes
  // after both alphas, hence record 3.
  EXPECT_TRUE(ds->FindKey({Variant("charlie")}));
  EXPECT_EQ(ds->RecNo(), 3);
  // A new index sorts the open data set at once, with no further call to the server.
  ds->SetIndexFieldNames("SEQ");
  EXPECT_EQ(Column("SEQ"), "1,2,3,4");
  ds->SetIndexFieldNames("");
  // Without an index there is no key to compare with, so the call throws and does not merely
  // answer false.
  EXPECT_THROW(ds->FindKey({Variant(1)}), EDatabaseError);
}

TEST_F(DataSetTest, LocateMatchesFieldsByValue) {
  ds->Open();
  struct Case {
    const char* fields;
    Variant values;
    TLocateOptions options;
    int recNo;  // 0: not found
  };
  // A lone value serves one field, an array several. With "alpha" and u1 the match is record 4,
  // because record 2 is the alpha of u2. A null finds the record whose AMOUNT is null.
  const Case cases[] = {
      {"NCONDITION", Variant("CHARLIE"), {}, 0},
      {"NCONDITION", Variant("CHARLIE"), {loCaseInsensitive}, 3},
      {"NCONDITION", Variant("ch"), {loPartialKey}, 3},
      {"NCONDITION;CREATOR", VarArrayOf({Variant("alpha"), Variant("u1")}), {}, 4},
      {"SEQ", Variant("2"), {}, 4},  // converted to the field's kind
      {"AMOUNT", Null(), {}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    // Each search starts from record 1, so a failed one can be recognised by the cursor still
    // being there.
    ds->First();
    EXPECT_EQ(ds->Locate(c.fields, c.values, c.options), c.recNo != 0);
    EXPECT_EQ(ds->RecNo(), c.recNo != 0 ? c.recNo : 1);
  }
}

TEST_F(DataSetTest, EditingPostingAndCancelling) {
  ds->SetIndexFieldNames("NCONDITION;CREATOR;PROGRAMME");
  ds->Open();
  ASSERT_TRUE(ds->FindKey({Variant("charlie"), Variant("u1"), Variant("P")}));
  EXPECT_THROW(ds->FieldByName("NCONDITION")->SetAsString("x"), EDatabaseError);  // browse state
  ds->Edit();
  EXPECT_EQ(ds->State(), dsEdit);
  ds->FieldByName("NCONDITION")->SetAsString("aardvark");
  EXPECT_TRUE(ds->Modified());
  ds->Post();
  EXPECT_EQ(ds->State(), dsBrowse);
  EXPECT_EQ(ds->RecNo(), 1);  // sorted to the front, the cursor with it
  EXPECT_EQ(ds->FieldByName("SEQ")->AsInteger(), 3);
  ds->Edit();
  // Cancel must bring back the 3, although the field has already taken the 99.
  ds->FieldByName("SEQ")->SetAsInteger(99);
  ds->Cancel();
  EXPECT_EQ(ds->FieldByName("SEQ")->AsInteger(), 3);
  ds->Append();
  ds->FieldByName("NCONDITION")->SetAsString("beta");
  // The text is converted to the field's integer, which is why Locate can find the record by the
  // number 7 below.
  ds->FieldByName("SEQ")->SetAsString("7");
  ds->Next();  // moving posts a modified record
  EXPECT_EQ(ds->RecordCount(), 5);
  // Charlie has become aardvark, and the new beta is sorted in between alpha and delta even though
  // it was appended.
  EXPECT_EQ(Column("NCONDITION"), "aardvark,alpha,alpha,beta,delta");
  ASSERT_TRUE(ds->Locate("SEQ", Variant(7), {}));
  ds->Delete();
  EXPECT_EQ(ds->RecordCount(), 4);
  EXPECT_EQ(ds->FieldByName("NCONDITION")->AsString(), "delta");  // the next record is current
  ds->Edit();
  // The conversion fails at the assignment, not at Post. The record is still being edited then, so
  // Cancel is needed to leave that state.
  EXPECT_THROW(ds->FieldByName("SEQ")->SetAsString("x"), EConvertError);
  ds->Cancel();
}

TEST_F(DataSetTest, TextHooksReplaceTheTextBothWays) {
  ds->Open();
  TField* name = ds->FieldByName("NCONDITION");
  EXPECT_EQ(name->DisplayLabel(), "NCONDITION");
  name->SetDisplayLabel("Scheme");
  EXPECT_EQ(name->DisplayLabel(), "Scheme");
  name->OnGetText = TFieldGetTextEvent::Of<&TDataLog::GetText>(log);
  name->OnSetText = TFieldSetTextEvent::Of<&TDataLog::SetText>(log);
  // DisplayText calls the hook with display true and gets the brackets; Text calls it with false
  // and gets the plain value.
  EXPECT_EQ(name->DisplayText(), "[delta]");
  EXPECT_EQ(name->Text(), "delta");
  EXPECT_EQ(name->AsString(), "delta");  // the value itself is untouched
  ds->Edit();
  name->SetText("epsilon");
  EXPECT_EQ(name->Value(), Variant("EPSILON"));
  ds->Post();
  // Only the two readings and the one writing through the text properties are logged. AsString,
  // Value and Post add nothing.
  EXPECT_EQ(log->log, (std::vector<std::string>{"get display from ''", "get edit from ''", "set epsilon"}));
}

TEST_F(DataSetTest, DisabledControlsHearOneChangeWhenEnabled) {
  auto* source = new TDataSource(owner.get());
  source->SetDataSet(ds);
  source->OnDataChange = TDataChangeEvent::Of<&TDataLog::DataChange>(log);
  ds->Open();
  // Opening may already have told the source of changes, so the count starts here.
  log->dataChanges = 0;
  ds->Next();
  EXPECT_EQ(log->dataChanges, 1);
  // The calls nest: after two of them the first EnableControls leaves the controls disabled, and
  // the two moves made meanwhile are told as one change by the second.
  ds->DisableControls();
  ds->DisableControls();
  ds->Next();
  ds->Last();
  ds->EnableControls();
  EXPECT_TRUE(ds->ControlsDisabled());
  EXPECT_EQ(log->dataChanges, 1);
  ds->EnableControls();
  EXPECT_EQ(log->dataChanges, 2);
  ds->DisableControls();
  ds->EnableControls();  // nothing happened meanwhile
  EXPECT_EQ(log->dataChanges, 2);
}

TEST_F(DataSetTest, PersistentFieldsTakeTheirColumnsAndStay) {
  // The two fields exist before opening, so only they are filled although the server sends six
  // columns. They keep the order in which they joined the data set, SEQ first, not that of the
  // columns.
  auto* seq = new TIntegerField(owner.get());
  seq->SetFieldName("SEQ");
  seq->SetDataSet(ds);
  auto* name = new TStringField(owner.get());
  name->SetFieldName("NCONDITION");
  name->SetDataSet(ds);
  ds->Open();
  ASSERT_EQ(ds->FieldCount(), 2);
  EXPECT_EQ(ds->Fields().Fields(0), seq);
  EXPECT_EQ(name->AsString(), "delta");
  EXPECT_EQ(seq->AsInteger(), 4);
  EXPECT_THROW(seq->SetDataSet(nullptr), EDatabaseError);  // not while open
  ds->Close();
  // Fields made by the program outlast the closing, while those the data set makes for itself are
  // gone after it.
  EXPECT_EQ(ds->FieldCount(), 2);
  auto* missing = new TStringField(owner.get());
  missing->SetFieldName("NOT_THERE");
  missing->SetDataSet(ds);
  EXPECT_THROW(ds->Open(), EDatabaseError);
  // Freeing the field takes it out of the data set, which would otherwise fail on every further
  // opening.
  missing->Free();
  EXPECT_EQ(ds->FieldCount(), 2);
}

TEST_F(DataSetTest, TextsFromTheServerComeBackAsTheirBytes) {
  server->names = {"NCONDITION"};
  // The text travels as wide characters, as automation strings do, and the field must turn it back
  // into the same code page bytes.
  server->rows = {{Variant(AnsiToWide(GB("方案一")))}};
  ds->Open();
  EXPECT_EQ(ds->FieldByName("NCONDITION")->AsString(), GB("方案一"));
}

TEST_F(DataSetTest, DatesReadAsTheProcessWritesThem) {
  ScopedFormatSettings restore;
  processFormatSettings().SetShortDateFormat("yyyy/mm/dd");
  processFormatSettings().SetDateSeparator('/');
  server->names = {"CREATE_DATE"};
  server->rows = {{VarFromDateTime(EncodeDate(2004, 5, 6))}};
  ds->Open();
  TField* f = ds->FieldByName("CREATE_DATE");
  EXPECT_EQ(f->DataType(), ftDateTime);
  // Only the ten characters of the date are compared; whether a time follows is left open.
  EXPECT_EQ(f->AsString().substr(0, 10), "2004/05/06");
  EXPECT_DOUBLE_EQ(f->AsDateTime(), EncodeDate(2004, 5, 6));
}

TEST_F(DataSetTest, ADataAwareEditShowsAndWritesItsField) {
  TOwned<TForm> form(Create<TForm>(nullptr, 0));
  form->SetBounds(0, 0, 300, 200);
  auto* source = new TDataSource(form.get());
  source->SetDataSet(ds);
  auto* ed = new TDBEdit(form.get());
  ed->SetParent(form.get());
  ed->SetDataSource(source);
  ed->SetDataField("NCONDITION");
  // Gives the focus somewhere to go, since leaving the data-aware edit is what writes its text.
  auto* other = new TEdit(form.get());
  other->SetParent(form.get());
  other->SetTop(50);
  ds->Open();
  EXPECT_EQ(ed->Field(), ds->FieldByName("NCONDITION"));
  EXPECT_EQ(ed->Text(), "delta");
  // The edit follows the cursor with no call to it: the data source passes the move on.
  ds->Next();
  EXPECT_EQ(ed->Text(), "alpha");
  form->Show();
  ed->SetFocus();
  // With "alpha" selected the typing replaces it; otherwise "omega" would be added to the old
  // text.
  ed->SelectAll();
  TUserDriver::TypeText(form.get(), "omega");
  // Typing alone puts the data set into the edit state, with no call of Edit.
  EXPECT_EQ(ds->State(), dsEdit);
  EXPECT_EQ(ds->FieldByName("NCONDITION")->AsString(), "alpha");  // written when the edit is left
  other->SetFocus();
  EXPECT_EQ(ds->FieldByName("NCONDITION")->AsString(), "omega");
  ds->Post();
  ds->First();
  EXPECT_EQ(ed->Text(), "delta");
}

TEST_F(DataSetTest, ADataAwareComboBoxShowsTheItemOfTheValue) {
  TOwned<TForm> form(Create<TForm>(nullptr, 0));
  auto* source = new TDataSource(form.get());
  source->SetDataSet(ds);
  auto* combo = new TwwDBComboBox(form.get());
  combo->SetParent(form.get());
  // Each line is the shown text, a tab and the stored value. A CREATOR of u1 therefore selects
  // item 0, "first", and u2 item 1.
  combo->Items()->SetText("first\tu1\r\nsecond\tu2\r\n");
  combo->SetMapList(true);
  combo->SetDataSource(source);
  combo->SetDataField("CREATOR");
  ds->Open();
  EXPECT_EQ(combo->ItemIndex(), 0);
  ds->Next();
  EXPECT_EQ(combo->ItemIndex(), 1);
  EXPECT_EQ(combo->ItemValue(1), "u2");
}

TEST(DatabaseFields, TheTwentySixClassesThePlatformRegisters) {
  const std::vector<TClass> classes = DatabaseFieldClasses();
  ASSERT_EQ(classes.size(), 26u);
  EXPECT_EQ(classes.front()->Name, "TADTField");
  EXPECT_EQ(classes.back()->Name, "TWordField");
  TOwned<TComponent> owner(new TComponent(nullptr));
  for (TClass c : classes) {
    SCOPED_TRACE(c->Name);
    EXPECT_TRUE(c->InheritsFrom(TField::StaticClass()));
    ASSERT_TRUE(c->CanCreate());
    // Create must give a real instance of a field class, and the cast proves it. The owner frees
    // all of them at the end.
    auto* f = dynamic_cast<TField*>(c->Create(owner.get()));
    ASSERT_NE(f, nullptr);
    // A new field belongs to no data set, and asking it for a value must still answer null.
    EXPECT_TRUE(f->IsNull());
    EXPECT_NE(f->ClassType()->FindProp("DisplayLabel"), nullptr);
  }
  EXPECT_TRUE(TSmallintField::StaticClass()->InheritsFrom(TIntegerField::StaticClass()));
  EXPECT_TRUE(TReferenceField::StaticClass()->InheritsFrom(TDataSetField::StaticClass()));
  EXPECT_TRUE(TMemoField::StaticClass()->InheritsFrom(TBlobField::StaticClass()));
  // Registered only for the lookup by name, which ignores case, and taken out again so that the
  // global register is left without them.
  RegisterClasses({TStringField::StaticClass(), TMemoField::StaticClass()});
  EXPECT_EQ(GetClass("tstringfield"), TStringField::StaticClass());
  UnRegisterClass(TStringField::StaticClass());
  UnRegisterClass(TMemoField::StaticClass());
}

} // namespace
} // namespace kq
