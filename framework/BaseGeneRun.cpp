// TfrmBaseGene: the report generated in-process by the program's server
// library (framework/DLLSvrCtrller.h), and the code-page hooks on the
// fields of the form's client data sets.
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <vector>

#include "framework/BaseGene.h"
#include "framework/DLLSvrCtrller.h"
#include "platform/base/CodePage.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Format.h"
#include "platform/base/Module.h"
#include "platform/com/Automation.h"
#include "runtime/LibStrs.h"
#include "runtime/download/KQDownLoadNewFileU.h"
#include "runtime/ini/CorvaneINI.h"

namespace kqr {
namespace {

// The library's file name for a program code: "QOPR52S.DLL" as loading
// maps it ("QOPR52S.so").
AnsiString ServerDllName(const AnsiString& ProgramCode) { return kq::MapModuleName(ProgramCode + "S.DLL"); }

// Whether group or others may write the file or its folder (or the file is
// a link): such a library could have been swapped by someone else.
bool WritableByOthers(const AnsiString& nativePath) {
  // lstat does not follow a link, so a link fails the regular-file test. A file or folder that
  // cannot be examined counts as writable too, and the caller then refuses to load it.
  struct stat file {};
  if (::lstat(nativePath.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) return true;
  struct stat folder {};
  // For a file directly in the root, cutting the trailing separator leaves an empty text, which
  // stands for "/" here.
  const AnsiString dir = kq::ExcludeTrailingBackslash(kq::ExtractFilePath(nativePath));
  if (::stat(dir.empty() ? "/" : dir.c_str(), &folder) != 0) return true;
  // Either mode is enough to refuse. File 0644 in folder 0755 passes, while the same file in
  // folder 0775 does not, because of the group's write bit.
  return ((file.st_mode | folder.st_mode) & (S_IWGRP | S_IWOTH)) != 0;
}

// A loaded library, unloaded when it goes.
class LoadedLibrary {
public:
  // The handle may be null after a failed load; the destructor then frees nothing. Copying is
  // ruled out because two owners would free the same handle twice.
  explicit LoadedLibrary(kq::HMODULE handle) : handle_(handle) {}
  ~LoadedLibrary() {
    if (handle_) kq::FreeLibrary(handle_);
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;
  kq::HMODULE get() const { return handle_; }

private:
  kq::HMODULE handle_;
};

// The run parameters: 7 elements for the program kind "B", 12 otherwise.
Variant RunParams(const AnsiString& JobNo, const AnsiString& ExtName, const AnsiString& CompanyID,
                  const AnsiString& UserID, const AnsiString& ProgramKind, const AnsiString& DBName,
                  const Variant& Values, int RunNumber, const AnsiString& MainJobNo, int ProductID, bool QueryRun,
                  const AnsiString& UICodePage) {
  // The two layouts differ in order as well as in length: Values is element 3 here but element 5
  // in the longer one. The library gets no names, only positions, so an element must not be moved.
  if (kq::UpperCase(ProgramKind) == "B")
    return kq::VarArrayOf({Variant(JobNo), Variant(CompanyID), Variant(UserID), Values, Variant(DBName),
                           Variant(MainJobNo), Variant(ProductID)});
  return kq::VarArrayOf({Variant(JobNo), Variant(ExtName), Variant(CompanyID), Variant(UserID), Variant(DBName),
                         Values, Variant(RunNumber), Variant(kq::UpperCase(ProgramKind)), Variant(MainJobNo),
                         Variant(ProductID), Variant(QueryRun ? 1 : 0), Variant(UICodePage)});
}

} // namespace

// Tries the folders in order and takes the first that has the file and whose refresh succeeds; a
// failed refresh moves on to the next. If none serves, the file is fetched into the first folder
// with "S_PKG" in its name, or else into the first folder of all. Folder and file name are simply
// joined, so each folder must end with its separator. Path may be set even when the result is
// false.
bool TfrmBaseGene::FindServerDll(const AnsiString& ProgramCode, const std::vector<AnsiString>& Folders,
                                 AnsiString& Path) {
  const AnsiString fileName = ServerDllName(ProgramCode);
  // The host's information on its copy, then the refresh (or the fetch).
  const auto refreshed = [&](const AnsiString& path) {
    AnsiString info;
    if (FHostObj.IsDispatch())
      info = kq::VarToStr(kq::CallMethod(FHostObj, "GetFileList", kq::VarArrayOf({Variant(kq::LowerCase(fileName))})));
    AnsiString error;
    return DownLoadNewFileByInfo(info, path, error, true);
  };
  std::optional<AnsiString> packageFolder;
  for (const AnsiString& folder : Folders) {
    const AnsiString path = folder + fileName;
    if (kq::FileExists(path) && refreshed(path)) {
      Path = path;
      return true;
    }
    if (!packageFolder && kq::Pos("S_PKG", kq::UpperCase(folder)) > 0) packageFolder = folder;
  }
  // Without this, front() below would be called on an empty vector.
  if (Folders.empty()) return false;
  Path = packageFolder.value_or(Folders.front()) + fileName;
  return refreshed(Path);
}

bool TfrmBaseGene::RunServerJob(const AnsiString& JobNo, const AnsiString& ProgramCode, const AnsiString& ExtName,
                                const AnsiString& CompanyID, const AnsiString& UserID, const AnsiString&,
                                const AnsiString& ProgramKind, const AnsiString& DBName, const Variant& Values,
                                int RunNumber, const AnsiString& MainJobNo) {
  // RunJob is called directly on this thread, so queued messages wait until it returns; they are
  // handled before and after the job.
  kq::Application()->ProcessMessages();
  // Whatever escapes is carried out as the plug-in's own exception: the
  // object raised may belong to the library, which is gone by then.
  std::optional<kq::Exception> escaped;
  bool ran = false;
  // The controller is deleted before the library goes, whatever happens.
  const auto run = [&](std::unique_ptr<LoadedLibrary>& library, std::unique_ptr<TDLLSvrController>& controller) {
    std::vector<AnsiString> folders;
    TCorvaneIniS().GetWorkDLLPaths(folders);
    AnsiString path;
    if (!FindServerDll(ProgramCode, folders, path)) return;
    const AnsiString native = kq::FindNativePath(path);
    if (native.empty() || !kq::FileExists(native)) return;
    // Must stay ahead of LoadLibrary, since loading can already run the library's own start-up
    // code.
    if (WritableByOthers(native)) {
      AddErrorText(kq::Format("The report library %s is not loaded: group or others may write it or its folder",
                              {native}));
      return;
    }
    library = std::make_unique<LoadedLibrary>(kq::LoadLibrary(native));
    if (!library->get()) return;
    const auto getController =
        reinterpret_cast<TGetSvrControllerProc>(kq::GetProcAddress(library->get(), "GetSvrController"));
    if (!getController) return;
    controller.reset(getController());
    if (!controller) return;
    const Variant params = kqr::VarAnsiToWideCP(RunParams(JobNo, ExtName, CompanyID, UserID, ProgramKind, DBName,
                                                          Values, RunNumber, MainJobNo, FProductID, FQueryRun,
                                                          GetUICodePage()),
                                                kq::GetACP());
    // Caught here rather than further out, so the controller's result text is still read after a
    // failed job. Only a RunJob that returns normally sets ran.
    try {
      controller->RunJob(params);
      ran = true;
    } catch (const std::exception& e) {
      AddErrorText(e.what());
    } catch (...) {
      AddErrorText("The report library raised an unknown exception");
    }
    AddErrorText(kq::WideToAnsi(controller->GetResultText()));
  };
  {
    // Declared before the controller because locals are destroyed in reverse order: the
    // controller's code lies in the library and must still be loaded while it is deleted.
    std::unique_ptr<LoadedLibrary> library;
    std::unique_ptr<TDLLSvrController> controller;
    // The handlers sit inside the block that owns the library, so the text is copied and the
    // caught object destroyed while the library is still loaded. The rethrow comes after the
    // block.
    try {
      run(library, controller);
    } catch (const std::exception& e) {
      escaped.emplace(e.what());
    } catch (...) {
      escaped.emplace("The report library raised an unknown exception");
    }
    controller.reset();
  }
  kq::Application()->ProcessMessages();
  if (escaped) throw *escaped;
  return ran;
}

#if KQ_GEN >= 9
// Meant to run once for a data set's fields: the labels are converted in place, so a second call
// would convert them again. Only data sets among the form's own components are reached.
void TfrmBaseGene::HookDataSetFields() {
  const auto toUI = [this](const AnsiString& text) {
    return KqConverter ? kq::VarToStr(KqConverter->ConvertToUI(Variant(text))) : text;
  };
  for (int i = 0; i < ComponentCount(); ++i) {
    auto* dataSet = dynamic_cast<kq::TwwClientDataSet*>(Components(i));
    if (!dataSet) continue;
    // Keeps the bound controls from updating for each changed label; it must be paired with the
    // EnableControls below, or they stay detached.
    dataSet->DisableControls();
    for (int f = 0; f < dataSet->FieldCount(); ++f) {
      kq::TField* field = dataSet->Fields()[f];
      field->SetDisplayLabel(toUI(field->DisplayLabel()));
      if (!dynamic_cast<kq::TStringField*>(field) && !dynamic_cast<kq::TMemoField*>(field)) continue;
      // A handler already set is kept, and such a field then gets no conversion from here.
      if (!field->OnGetText) field->OnGetText = kq::TFieldGetTextEvent::Of<&TfrmBaseGene::DataSetFieldGetText>(this);
      if (!field->OnSetText) field->OnSetText = kq::TFieldSetTextEvent::Of<&TfrmBaseGene::DataSetFieldSetText>(this);
    }
    dataSet->EnableControls();
  }
}

// What the handler puts into Text is what gets displayed, so the value must be assigned even when
// there is no converter.
void TfrmBaseGene::DataSetFieldGetText(kq::TField* Sender, AnsiString& Text, bool) {
  Text = Sender->AsString();
  if (KqConverter) Text = kq::VarToStr(KqConverter->ConvertToUI(Variant(Text)));
}

// The reverse of DataSetFieldGetText: edited text goes back to the data set's code page before it
// is stored, so the two must change together.
void TfrmBaseGene::DataSetFieldSetText(kq::TField* Sender, const AnsiString& Text) {
  Sender->SetAsString(KqConverter ? kq::VarToStr(KqConverter->ConvertFromUI(Variant(Text))) : Text);
}
#endif

} // namespace kqr
