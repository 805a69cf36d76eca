#pragma once
// Token files: one line per session user, "USERID:SECRET" (a line without
// ':' is a secret alone, with no user). The file must belong to a single
// reader: a link, a file of another user or one that group or others may
// read is refused.
#include <string>
#include <vector>

namespace kq::wire {

struct TokenEntry {
  std::string user;
  std::string secret;
};

// Raises kq::Exception when the file cannot be read, is a link, belongs to
// another user than the effective one, is open to group or others, or
// holds no entry. Blank lines are skipped; a trailing CR and
// surrounding blanks are trimmed.
std::vector<TokenEntry> ReadTokenFile(const std::string& path);

// The server's file: as ReadTokenFile, and also refused when an entry has
// no user or no secret, or two entries share a secret.
std::vector<TokenEntry> ReadServerTokenFile(const std::string& path);

// Compares in time that does not depend on where the texts differ.
bool SameSecret(const std::string& a, const std::string& b);

} // namespace kq::wire
