#pragma once
// Form descriptions: the stand-in for the platform's form files. A
// description is a text in the platform's form-file text syntax, kept in the
// form class's .cpp and attached with TClassBuilder::Resource:
//
//   object frmDemo: TfrmDemo
//     Caption = 'Demo'            // strings: '...' ('' inside), #13 bytes
//     ClientWidth = 300           // numbers, $hex, floats with "."
//     Color = clBtnFace           // identifiers: enum values, colours, True/False
//     Font.Style = [fsBold]       // sets; dotted paths into class properties
//     OnCreate = FormCreate       // events: published methods of the form
//     ActiveControl = edName      // references: resolved at the end
//     object edName: TEdit        // nested objects: created, parented here
//       Items.Strings = ('a' 'b') // string lists
//     end
//   end
//
// A descendant form's description starts with "inherited" and names the
// components it changes with "inherited Name: TClass"; new ones with
// "object". Quoted texts are UTF-8 in the source and become code page 936
// bytes (the built-in texts are GB). "//" starts a comment.
//
// Loading order, per description of the class chain (ancestor first): the
// root and every component read get csLoading and, while read, csReading;
// a new component is created with the root as owner, named, attached to its
// parent (SetParentComponent), then gets its plain properties in listed
// order, then its events, then its nested objects; component references
// are resolved at the end, then every component read gets Loaded in the
// order read.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Api.h"
#include "platform/vcl/Classes.h"

namespace kq {

struct TDescProperty;

struct KQ_API TDescValue {
  enum Kind { vInteger, vFloat, vString, vIdent, vSet, vList, vCollection };
  Kind kind = vIdent;
  std::string text;                 // the number's text, the string's bytes, the identifier
  std::vector<std::string> items;   // set elements
  std::vector<TDescValue> list;     // list values
  std::vector<std::vector<TDescProperty>> collection;  // collection items
};

struct KQ_API TDescProperty {
  std::string name;  // a dotted path
  TDescValue value;
  int line = 0;
};

struct KQ_API TDescObject {
  bool inherited = false;
  std::string name;
  std::string className;
  std::vector<TDescProperty> properties;
  std::vector<TDescObject> children;
  int line = 0;
};

class KQ_API TFormResource {
public:
  // Raises EParserError (an EReadError) with the line for a malformed text.
  static std::shared_ptr<const TFormResource> Parse(std::string_view text);
  const TDescObject& Root() const { return root_; }

private:
  TDescObject root_;
};

KQ_EXCEPTION_CLASS(EParserError, EReadError)

// Applies the descriptions of the classes between RootAncestor (excluded)
// and the instance's class, the most basic first. False when none of them
// has a description.
KQ_API bool InitInheritedComponent(TComponent* Instance, TClass RootAncestor);
// Applies one description to an existing root.
KQ_API void ReadComponentResource(TComponent* Root, const TFormResource& Resource);

} // namespace kq
