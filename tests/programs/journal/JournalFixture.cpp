/*
 * Sets up what the journal form needs to run inside a test and takes it down again. The COM
 * factories registered here hand out the same server and tree objects that the test holds, so
 * whatever the form sends can be read back from them. Start points the session at a database,
 * creates the form through NewForm, initializes and shows it; Collect then has it build its
 * request. Messages and Render turn the outcome into texts that can be compared.
 */
#include "JournalFixture.h"

#include "platform/base/Exceptions.h"
#include "tests/framework/SchemeServer.h"
#include "platform/vcl/Forms.h"

namespace kqtest {

RecordingServer::RecordingServer() {
  RegisterMethod("SQLType", [](std::span<kq::VariantArg>) { return Variant(0); }, 0);
  RegisterMethod("GetPower", [](std::span<kq::VariantArg>) {
    return kq::VarArrayOf({Variant(""), Variant("Y,Y,Y,YYYYYYYY,,"), Variant(""), Variant(""), Variant(""),
                           kq::VarArrayOf({Variant(0)})});
  }, 1);
  RegisterMethod("Request", [this](std::span<kq::VariantArg> a) {
    // Stored before the answer is made, so the first request is numbered 1, between the fixed
    // prefix and 0001.
    requests.push_back(a[0].Value());
    return Variant(AnsiString("2024050100") + kq::IntToStr(static_cast<int>(requests.size())) + "0001");
  }, 1);
  RegisterMethod("ErrorDescript", [](std::span<kq::VariantArg>) { return Variant(""); }, 0);
  AddEmptySchemes(*this);
}

RecordingTree::RecordingTree() {
  RegisterMethod("ShowTree", [this](std::span<kq::VariantArg> a) {
    calls.push_back(a[0].Value());
    // Read at the time of the call, so a test can change the answer between calls.
    return Variant(answer);
  }, 1);
}

JournalTest::JournalTest()
    : dialog(std::make_shared<kq::test::RecordingPickDialog>()),
      server(std::make_shared<RecordingServer>()),
      tree(std::make_shared<RecordingTree>()) {
  host.CreateDemoDatabase("DEMO01");
  host.CreateDemoDatabase("DEMO02");
  host.context->dialog = dialog;
  host.platform.writeCorvaneRegistry();
  host.platform.writeFile("client/CorvaneC.ini", "[Server Information]\r\nComputerName=127.0.0.1\r\n");
  kq::RegisterComFactory("MortekS.dmMortek", [this] { return kq::DispatchPtr(server); });
  kq::RegisterComFactory("SelkorC.Class1", [this] { return kq::DispatchPtr(tree); });
}

JournalTest::~JournalTest() {
  // Forms are remembered by window handle, not by pointer: for a form the test has already freed
  // no control is found, and it is skipped.
  for (kq::HWND h : forms_)
    if (auto* f = dynamic_cast<kq::TCustomForm*>(kq::FindControl(h))) f->Free();
  kq::Application()->ClearMessages();
  // The factories capture this fixture and must not stay registered after it is gone.
  kq::UnregisterComFactory("SelkorC.Class1");
  kq::UnregisterComFactory("MortekS.dmMortek");
}

TfrmQopr52* JournalTest::NewForm() {
  auto* form = kq::Create<TfrmQopr52>(nullptr);
  forms_.push_back(form->Handle());
  form->FHostObj = host.Host();
  form->SetModuleFileName("/opt/kqr/QOPR52C.so");
  return form;
}

TfrmQopr52* JournalTest::Start(const std::string& database) {
  // A demo database is its own company (a test's copies of DEMO01 keep its rows).
  const AnsiString company = database == "DEMO02" ? "DEMO02" : "DEMO01";
  // The session is set before the form exists, so that it agrees with the start values passed
  // below.
  host.context->session.company = company;
  host.context->session.database = database;
  TfrmQopr52* form = NewForm();
  Variant start = kq::VarArrayOf(
      {Variant("DEMO"), Variant(company), Variant(AnsiString(database)), Variant(0), Variant(AnsiString())});
  // The function returns a value, which rules out a fatal assertion; a failed start is recorded
  // with the form's messages and the form is still returned.
  EXPECT_TRUE(form->Initialize(start)) << form->FMsgTexts;
  form->Show();
  return form;
}

Variant JournalTest::Collect(TfrmQopr52* form) {
  EXPECT_TRUE(form->BuildJobParams()) << form->FMsgCodes << form->FMsgTexts;
  return form->FRequest;
}

std::vector<AnsiString> JournalTest::Messages() const {
  std::vector<AnsiString> texts;
  for (const auto& r : modal.Shown())
    if (r.IsMessageDialog) texts.push_back(r.Message);
  return texts;
}

// Arrays are rendered recursively, so 1, the text a and Null give [1, 'a', Null]. The quotes keep
// the text '1' apart from the number 1.
std::string Render(const Variant& v) {
  if (v.IsArray()) {
    std::string s = "[";
    for (int i = kq::VarArrayLowBound(v, 1); i <= kq::VarArrayHighBound(v, 1); ++i) {
      if (i > kq::VarArrayLowBound(v, 1)) s += ", ";
      s += Render(v[i]);
    }
    return s + "]";
  }
  if (kq::VarIsEmpty(v)) return "Empty";
  if (kq::VarIsNull(v)) return "Null";
  if (v.Type() == kq::varBoolean) return v.AsBoolean() ? "True" : "False";
  if (v.Type() == kq::varString || v.Type() == kq::varOleStr) {
    std::string s = "'";
    const std::string text = v.Type() == kq::varOleStr ? kq::WideToUtf8(v.AsWideString()) : kq::BytesToUtf8(936, kq::VarToStr(v));
    // The cast keeps UTF-8 bytes from 80 up from counting as negative and so as control
    // characters; CR LF becomes #13#10.
    for (char c : text)
      s += static_cast<unsigned char>(c) < 32 ? "#" + std::to_string(static_cast<int>(c)) : std::string(1, c);
    return s + "'";
  }
  return kq::VarToStr(v);
}

} // namespace kqtest
