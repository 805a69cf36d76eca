#pragma once
// The portal's web service as the notify dialog meets it: a loopback HTTP
// server that answers the user-list method ("PORTAL.getAllUser" in the
// SOAPAction header) with one of a few canned replies, and anything else
// with HTTP 500. Replies travel as UTF-8.
#include <string>

#include "tests/support/LoopbackHttpServer.h"

namespace kq::test {

enum class PortalReply {
  TwoUsers,     // status 0, users P001 "李四" and P002 "Wang Wu"
  ServiceError, // status 1, Description "timeout"
  NoStatus,     // the two users without a Status element
  NotXml,       // a plain text
  EmptyList,    // status 0 and no record
};

inline std::string PortalReplyBody(PortalReply reply) {
  const std::string records =
      "<Record><Field name=\"Id\" value=\"P001\"/><Field name=\"Name\" value=\"\xE6\x9D\x8E\xE5\x9B\x9B\"/></Record>"
      "<Record><Field name=\"Id\" value=\"P002\"/><Field name=\"Name\" value=\"Wang Wu\"/></Record>";
  const std::string prolog = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  switch (reply) {
    case PortalReply::TwoUsers:
      return prolog + "<Response><Status code=\"0\" Description=\"\"/><Data>" + records + "</Data></Response>";
    case PortalReply::ServiceError:
      return prolog + "<Response><Status code=\"1\" Description=\"timeout\"/><Data/></Response>";
    case PortalReply::NoStatus: return prolog + "<Response><Data>" + records + "</Data></Response>";
    case PortalReply::NotXml: return "Service temporarily unavailable";
    case PortalReply::EmptyList: return prolog + "<Response><Status code=\"0\"/><Data/></Response>";
  }
  return {};
}

inline const char* PortalReplyName(PortalReply reply) {
  switch (reply) {
    case PortalReply::TwoUsers: return "two-users";
    case PortalReply::ServiceError: return "service-error";
    case PortalReply::NoStatus: return "no-status";
    case PortalReply::NotXml: return "not-xml";
    case PortalReply::EmptyList: return "empty-list";
  }
  return "";
}

class PortalStandIn {
public:
  explicit PortalStandIn(PortalReply reply)
      : server_([reply](const HttpRequest& request) {
          auto action = request.headers.find("soapaction");
          if (request.method != "POST" || action == request.headers.end() ||
              action->second != "\"PORTAL.getAllUser\"")
            return HttpAnswer{500, "text/plain", "unknown method"};
          return HttpAnswer{200, "text/xml; charset=utf-8", PortalReplyBody(reply)};
        }) {}

  std::string url() const { return server_.url("/portal/ws"); }
  std::vector<HttpRequest> requests() const { return server_.requests(); }

private:
  LoopbackHttpServer server_;
};

} // namespace kq::test
