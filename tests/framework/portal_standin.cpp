// kqtest_portal REPLY: the portal's web service on a free loopback port for
// kqhost runs (check_portal.sh). Prints its address on the first line,
// then answers the user-list method with the canned REPLY (two-users,
// service-error, no-status, not-xml, empty-list) until its standard input
// ends or it is stopped.
#include <cstdio>
#include <cstring>

#include "tests/support/PortalStandIn.h"

int main(int argc, char** argv) {
  using kq::test::PortalReply;
  const PortalReply replies[] = {PortalReply::TwoUsers, PortalReply::ServiceError, PortalReply::NoStatus,
                                 PortalReply::NotXml, PortalReply::EmptyList};
  if (argc == 2)
    for (PortalReply reply : replies)
      if (std::strcmp(argv[1], kq::test::PortalReplyName(reply)) == 0) {
        kq::test::PortalStandIn portal(reply);
        std::printf("%s\n", portal.url().c_str());
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
        return 0;
      }
  std::fputs("usage: kqtest_portal two-users|service-error|no-status|not-xml|empty-list\n", stderr);
  return 1;
}
